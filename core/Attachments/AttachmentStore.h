#pragma once

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Attachments/AttachmentLease.h"
#include "core/Attachments/AttachmentWork.h"
#include "core/Model/ContentType.h"
#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

// Called synchronously with the running count of plaintext bytes.
using AttachmentProgress = std::function<void(std::int64_t bytes)>;

// The attachment bytes of the open drawer, as the application sees them:
// taking files and bytes in, decrypted copies, in-memory reads, deletion,
// reconciliation with the database, holds and purges. Every call may come
// from any thread.
//
// Errors beside AttachmentStoreError: BackupError::cancelled for cancelled
// or refused work, ChunkedBlobError, PortableError::invalid for an unsafe
// file name, TransferSpaceError, VaultArchiveError::cannotWrite, the
// platform's crypto errors and the file system's own errors.
class AttachmentStore {
public:
    virtual ~AttachmentStore() = default;

    // Seals bytes already in memory as a new attachment.
    [[nodiscard]] virtual Result<KeptAttachment> keep(ByteView data, const std::string& fileName,
                                                      const ContentType& contentType, const std::string& title) = 0;
    // Prepares and publishes a chosen file in one call.
    [[nodiscard]] virtual Result<KeptAttachment> keep(const PendingAttachment& pending, const std::string& title) = 0;
    // Admits a piece of work; AttachmentStoreError::closed once closed,
    // BackupError::cancelled while a restore drains the drawer.
    [[nodiscard]] virtual Result<std::shared_ptr<AttachmentWork>> beginWork(AttachmentWork::Kind kind) = 0;
    // Seals a chosen file under a temporary name, inside `work`.
    [[nodiscard]] virtual Result<PreparedAttachment> prepare(const PendingAttachment& pending, const std::string& title,
                                                             AttachmentWork& work,
                                                             const AttachmentProgress& progress) = 0;
    // Moves a prepared blob to its final name. Does not finish the work.
    [[nodiscard]] virtual Result<KeptAttachment> publish(const PreparedAttachment& prepared) = 0;
    // A decrypted copy, made inside a plaintext work.
    [[nodiscard]] virtual Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment,
                                                                         AttachmentPurpose purpose,
                                                                         AttachmentWork& work,
                                                                         const AttachmentProgress& progress) = 0;
    // A decrypted copy, made inside a plaintext work of its own.
    [[nodiscard]] virtual Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment,
                                                                         AttachmentPurpose purpose) = 0;
    // The whole plaintext of an attachment of at most 32 MiB.
    [[nodiscard]] virtual Result<Bytes> decryptedData(const StashAttachment& attachment) = 0;
    // Deletes a blob, or defers the deletion while a hold covers it. Never
    // fails.
    virtual void forget(const Uuid& attachmentID) = 0;
    // Removes blob files no row names and records rows without a file.
    virtual AttachmentReconciliation reconcile(const std::set<Uuid>& knownIDs) = 0;
    // Records and returns the rows without a blob file; removes nothing.
    virtual std::vector<Uuid> refreshMissing(const std::set<Uuid>& knownIDs) = 0;
    virtual bool isMissing(const Uuid& attachmentID) = 0;
    // A new hold covering every blob.
    virtual std::shared_ptr<AttachmentHold> holdAll() = 0;
    // The SHA-256 of a blob's sealed file after opening every chunk.
    [[nodiscard]] virtual Result<Digest> verifiedBlobDigest(const Uuid& attachmentID) = 0;
    // Ends every lease and every plaintext work.
    virtual void purgePlaintext() = 0;
    // Ends every lease and every work; the store stays open.
    virtual void purge() = 0;
    // Drops the wrapping key, holds and deferred deletions, then purges.
    virtual void close() = 0;
};

// How the sync engine reaches sealed blobs: it uploads them as they are and
// installs received ones byte for byte, never opening them.
class SyncBlobs {
public:
    using CancellationPoll = std::function<bool()>;

    virtual ~SyncBlobs() = default;

    // The sealed blob file of an attachment, or none when there is none.
    virtual std::optional<std::filesystem::path> sealedBlob(const Uuid& attachmentID) = 0;
    [[nodiscard]] virtual Result<Digest> verifiedBlobDigest(const Uuid& attachmentID) = 0;
    // Copies a received sealed blob into place when its SHA-256 equals
    // `digest`; does nothing when the attachment already has a blob.
    [[nodiscard]] virtual Status installSealedBlob(const std::filesystem::path& source, const Uuid& attachmentID,
                                                   ByteView digest, const CancellationPoll& isCancelled) = 0;
    virtual void forget(const Uuid& attachmentID) = 0;
};

} // namespace pelk
