#pragma once

#include "core/Attachments/AttachmentStore.h"
#include "core/Attachments/BlobReader.h"
#include "core/Platform/TransferSpace.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

// The attachment store of one unlocked drawer: one sealed blob per
// attachment in the drawer's "attachments" folder, each under a content key
// of its own, wrapped under the drawer's attachment-wrapping key in the
// attachment's row. Decrypted copies live only in this store's plaintext
// folder under the per-user temporary root.
//
// Made at every unlock; `close()` when the drawer closes (there is no
// reopening). Shared by all threads; one lock guards every mutable field and
// is held only for short file-system steps, never while bytes are read,
// sealed, opened or copied. Works, leases and holds refer to the store
// weakly: once the store is gone they end without effect.
class VaultAttachmentStore final : public AttachmentStore,
                                   public SyncBlobs,
                                   public std::enable_shared_from_this<VaultAttachmentStore> {
public:
    // `directory` is the drawer folder, whose admissions `connections` counts;
    // `wrappingKey` its attachment key,
    // `keyring` the way into its database; `temporaryRoot` is the per-user
    // temporary root (a private folder of this user), whose "pelk-<pid>"
    // scratch folder holds the plaintext folder. `capacity` replaces the
    // volume's free-space probe (tests). Never fails: creates the blob
    // folder, sweeps abandoned scratch folders and partial blobs of dead
    // processes.
    static std::shared_ptr<VaultAttachmentStore> make(const std::filesystem::path& directory,
                                                      SourceConnections::Registry connections, SecretBytes wrappingKey,
                                                      std::shared_ptr<AttachmentKeyring> keyring,
                                                      std::filesystem::path temporaryRoot,
                                                      TransferSpace::CapacityProbe capacity = {});
    // Runs `purge()`.
    ~VaultAttachmentStore() override;

    // Removes the "pelk-<pid>" scratch folders under `temporaryRoot` whose
    // process no longer exists. Never fails.
    static void sweepAbandonedMaterializations(const std::filesystem::path& temporaryRoot);

    // Unwraps `wrappedKey` and opens every chunk of the blob at `blob`;
    // returns the SHA-256 of the sealed file. A missing blob fails with the
    // file system's no-such-file error, a damaged one with an authentication
    // failure or ChunkedBlobError.
    static Result<Digest> verifiedDigest(const std::filesystem::path& blob, ByteView wrappedKey, ByteView wrapping,
                                         std::optional<std::int64_t> expectedSize,
                                         const BlobReader::CancellationPoll& isCancelled);

    // The blob folder.
    const std::filesystem::path& root() const { return m_root; }
    // This store's plaintext folder (created by the first lease).
    const std::filesystem::path& materialized() const { return m_materialized; }

    // AttachmentStore
    Result<KeptAttachment> keep(ByteView data, const std::string& fileName, const ContentType& contentType,
                                const std::string& title) override;
    Result<KeptAttachment> keep(const PendingAttachment& pending, const std::string& title) override;
    Result<std::shared_ptr<AttachmentWork>> beginWork(AttachmentWork::Kind kind) override;
    Result<PreparedAttachment> prepare(const PendingAttachment& pending, const std::string& title, AttachmentWork& work,
                                       const AttachmentProgress& progress) override;
    Result<KeptAttachment> publish(const PreparedAttachment& prepared) override;
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment, AttachmentPurpose purpose,
                                                   AttachmentWork& work, const AttachmentProgress& progress) override;
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment,
                                                   AttachmentPurpose purpose) override;
    Result<Bytes> decryptedData(const StashAttachment& attachment) override;
    void forget(const Uuid& attachmentID) override;
    AttachmentReconciliation reconcile(const std::set<Uuid>& knownIDs) override;
    std::vector<Uuid> refreshMissing(const std::set<Uuid>& knownIDs) override;
    bool isMissing(const Uuid& attachmentID) override;
    std::shared_ptr<AttachmentHold> holdAll() override;
    Result<Digest> verifiedBlobDigest(const Uuid& attachmentID) override;
    void purgePlaintext() override;
    void purge() override;
    void close() override;

    // SyncBlobs (forget and verifiedBlobDigest above). Installation admits
    // no work and works on a closed store too.
    std::optional<std::filesystem::path> sealedBlob(const Uuid& attachmentID) override;
    Status installSealedBlob(const std::filesystem::path& source, const Uuid& attachmentID, ByteView digest,
                             const CancellationPoll& isCancelled) override;
    Status installSealedBlob(const std::filesystem::path& source, const Uuid& attachmentID, ByteView digest);

    // Called by AttachmentWork: whether the store still accepts the work,
    // and forgetting a finished work with its temporary paths.
    bool accepts(const AttachmentWork& work);
    void end(const AttachmentWork& work);

private:
    struct Passkey { };

public:
    VaultAttachmentStore(Passkey, const std::filesystem::path& directory, SourceConnections::Registry connections,
                         SecretBytes wrappingKey, std::shared_ptr<AttachmentKeyring> keyring,
                         std::filesystem::path temporaryRoot, TransferSpace::CapacityProbe capacity);

private:
    friend class AttachmentLease;
    friend class AttachmentHold;

    // Runs one step of a work with the store lock held, or refuses it with
    // BackupError::cancelled when the work is no longer accepted.
    Status protect(AttachmentWork& work, const std::function<Status()>& step);
    bool acceptsLocked(const AttachmentWork& work) const;
    Result<SecretBytes> contentKey(AttachmentWork& work, const Uuid& attachmentID);
    std::filesystem::path temporaryBlobPath() const;
    std::filesystem::path blobPath(const Uuid& attachmentID) const;
    Result<KeptAttachment> publishStep(const PreparedAttachment& prepared);
    Result<std::shared_ptr<AttachmentLease>> leaseIn(const StashAttachment& attachment, AttachmentPurpose purpose,
                                                     AttachmentWork& work, const AttachmentProgress& progress);
    Status makeLeaseDirectory(const std::filesystem::path& directory);
    void removePartialsOfDeadProcesses();
    // The blob ids found on disk, a lower-case name of a known id renamed to
    // its proper name first.
    std::set<Uuid> storedBlobs(const std::set<Uuid>& knownIDs, bool removeOrphans, std::vector<Uuid>* orphans);
    void discard(AttachmentLease& lease);
    void update(const AttachmentHold& hold, std::optional<AttachmentHold::Coverage> coverage);

    const std::filesystem::path m_root;
    const SourceConnections::Registry m_connections;
    std::uint64_t m_epoch = 0;
    std::uint64_t m_plaintextEpoch = 0;
    std::map<Uuid, AttachmentWork::Kind> m_workKinds;
    std::map<Uuid, std::set<std::filesystem::path>> m_workPaths;
    const std::filesystem::path m_temporaryRoot;
    const std::filesystem::path m_materialized;
    std::optional<SecretBytes> m_wrappingKey;
    const std::shared_ptr<AttachmentKeyring> m_keyring;
    const TransferSpace::CapacityProbe m_capacity;
    mutable std::mutex m_lock;
    std::set<Uuid> m_missing;
    std::map<const AttachmentLease*, std::shared_ptr<AttachmentLease>> m_leases;
    std::map<Uuid, AttachmentHold::Coverage> m_holds;
    std::set<Uuid> m_deferred;
};

} // namespace pelk
