#pragma once

#include "core/Attachments/AttachmentLease.h"
#include "core/Backup/BackupSource.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Portable/PortableAttachmentFailure.h"
#include "core/Portable/PortableDocument.h"
#include "core/Vault/VaultTemporary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace pelk {

class Database;

// One export of a drawer into a portable archive, in two phases on one
// object: creation copies the database online into a private work folder,
// captures the document and digests every attachment's plaintext (the
// unreadable ones wait in `failures`); `write` seals the archive, as often
// as asked. Used by one thread at a time.
class PortableExporter {
public:
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // Admits itself to the source drawer (a drawer closing for a restore
    // refuses with BackupError::cancelled), holds its blobs, makes a
    // "pelk-portable-" work folder in `temporaryParent`, copies and captures.
    // Any failure undoes all of it.
    static Result<std::unique_ptr<PortableExporter>>
    create(const BackupSource& source, const SourceConnections::Registry& connections, const Clock& clock,
           const std::filesystem::path& temporaryParent, const IsCancelled& isCancelled = {});
    // Releases the hold, the work folder and the admission, in that order.
    ~PortableExporter();
    PortableExporter(const PortableExporter&) = delete;
    PortableExporter& operator=(const PortableExporter&) = delete;

    const PortableDocument& document() const { return m_document; }
    const std::vector<PortableAttachmentFailure>& failures() const { return m_failures; }
    std::int64_t missingCount() const;
    const std::filesystem::path& workDirectory() const { return m_temporary->directory(); }

    // The listed attachments go without their content; naming one that is
    // not a current failure changes nothing and fails.
    Status approveFailures(const std::vector<PortableAttachmentFailure>& approved);
    // Seals the archive at `destination`. An attachment that has become
    // unreadable is added to `failures` and thrown; nothing is written while
    // a failure is unapproved.
    Status write(const std::filesystem::path& destination, std::string_view password,
                 const IsCancelled& isCancelled = {}, const Progress& progress = {});

private:
    // The document and wrapped content keys of a drawer database, read in
    // one transaction. `now` is asked once the capture is done.
    struct Capture {
        PortableDocument document;
        std::map<Uuid, Bytes> wrappedKeys;
    };
    static Result<Capture> capture(Database& db, const std::function<std::int64_t()>& now);

    PortableExporter(BackupSource source, std::shared_ptr<SourceConnections::Admission> admission,
                     std::shared_ptr<AttachmentHold> hold, VaultTemporary temporary);

    Status readPlaintext(const PortableDocument::Attachment& attachment, const IsCancelled& isCancelled,
                         const std::function<Status(ByteView)>& consume) const;
    Result<std::string> plaintextDigest(const PortableDocument::Attachment& attachment,
                                        const IsCancelled& isCancelled) const;
    // A failure to read `attachment` becomes a PortableAttachmentFailure,
    // unless it is a cancellation or a limit.
    Error classify(const PortableDocument::Attachment& attachment, Error error, const IsCancelled& isCancelled);

    BackupSource m_source;
    std::shared_ptr<SourceConnections::Admission> m_admission;
    std::shared_ptr<AttachmentHold> m_hold;
    std::optional<VaultTemporary> m_temporary;
    PortableDocument m_document;
    std::map<Uuid, Bytes> m_wrappedKeys;
    std::set<Uuid> m_approved;
    std::vector<PortableAttachmentFailure> m_failures;
};

// The drawer's own exports: no approval, so any unreadable attachment fails
// the write with its PortableAttachmentFailure.
namespace PortableExport {

Status exportDrawer(const BackupSource& source, const SourceConnections::Registry& connections, const Clock& clock,
                    const std::filesystem::path& temporaryParent, const std::filesystem::path& destination,
                    std::string_view password, const PortableExporter::IsCancelled& isCancelled = {});
// The open drawer with `attachments` as its store; a closed drawer fails
// with VaultError::notOpen.
Status exportDrawer(const OpenedVault& vault, std::shared_ptr<AttachmentStore> attachments,
                    const SourceConnections::Registry& connections, const Clock& clock,
                    const std::filesystem::path& temporaryParent, const std::filesystem::path& destination,
                    std::string_view password);

} // namespace PortableExport

} // namespace pelk
