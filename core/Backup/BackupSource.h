#pragma once

#include "core/Attachments/AttachmentStore.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Vault/Vault.h"

#include <filesystem>
#include <memory>

namespace pelk {

// What a snapshot or an export reads: the open drawer's folder, its root key
// and its attachment store. Valid for the unlocked stretch it was made in;
// its borrower checks that stretch before keeping a result.
struct BackupSource {
    std::filesystem::path directory;
    SecretBytes rootKey;
    std::shared_ptr<AttachmentStore> attachments;

    // `VaultError::notOpen` when the drawer's root key is not loaded.
    static Result<BackupSource> make(const OpenedVault& vault, std::shared_ptr<AttachmentStore> attachments);
};

} // namespace pelk
