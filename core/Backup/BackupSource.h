#pragma once

#include "core/Attachments/AttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Vault/Vault.h"

#include <filesystem>
#include <memory>

namespace pelk {

class Clock;
class JobConnection;

// What a snapshot or an export reads: the open drawer's folder, its root key
// and its attachment store. Valid for the unlocked stretch it was made in;
// its borrower checks that stretch before keeping a result.
struct BackupSource {
    std::filesystem::path directory;
    SecretBytes rootKey;
    std::shared_ptr<AttachmentStore> attachments;

    // `VaultError::notOpen` when the drawer's root key is not loaded.
    static Result<BackupSource> make(const OpenedVault& vault, std::shared_ptr<AttachmentStore> attachments);

    // A connection of the job's own, admitted through `connections` (the
    // drawer's registry). DatabaseCopyError::restoring while the drawer is
    // closed for a restore; the database's and migration's errors otherwise.
    // A failure leaves no admission counted, unless a freshly opened queue
    // could not be closed again.
    [[nodiscard]] Result<std::unique_ptr<JobConnection>> connect(const SourceConnections::Registry& connections,
                                                                 const Clock& clock) const;
};

} // namespace pelk
