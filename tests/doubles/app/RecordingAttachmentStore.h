#pragma once

#include "core/Attachments/AttachmentStore.h"
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "tests/doubles/TestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelk::test {

// An attachment store whose decrypted copies are files it writes itself, and
// which records every lease it makes and every release. Works are admitted
// by a real store over a temporary drawer, so cancelling and finishing them
// behave as in the application. Any thread.
class RecordingAttachmentStore final : public AttachmentStore {
public:
    RecordingAttachmentStore();
    ~RecordingAttachmentStore() override;

    // beginWork answers AttachmentStoreError::closed while set.
    void refuseWork(bool refuse);
    // The next leases of this attachment fail with `error`.
    void failLeases(const Uuid& attachmentID, Error error);
    // Each lease reports these byte counts before it returns.
    void reportProgress(std::vector<std::int64_t> bytes);

    // Attachment ids, in the order leases were asked for / released.
    std::vector<Uuid> leased() const;
    std::vector<Uuid> released() const;
    // The files of the copies made, in order.
    std::vector<std::filesystem::path> copies() const;

    Result<std::shared_ptr<AttachmentWork>> beginWork(AttachmentWork::Kind kind) override;
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment, AttachmentPurpose purpose,
                                                   AttachmentWork& work, const AttachmentProgress& progress) override;
    // The same inside a work of its own, recorded alike.
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment,
                                                   AttachmentPurpose purpose) override;

    // Not used by the activities: each fails or does nothing.
    Result<KeptAttachment> keep(ByteView, const std::string&, const ContentType&, const std::string&) override;
    Result<KeptAttachment> keep(const PendingAttachment&, const std::string&) override;
    Result<PreparedAttachment> prepare(const PendingAttachment&, const std::string&, AttachmentWork&,
                                       const AttachmentProgress&) override;
    Result<KeptAttachment> publish(const PreparedAttachment&) override;
    Result<Bytes> decryptedData(const StashAttachment&) override;
    void forget(const Uuid&) override { }
    AttachmentReconciliation reconcile(const std::set<Uuid>&) override { return {}; }
    std::vector<Uuid> refreshMissing(const std::set<Uuid>&) override { return {}; }
    bool isMissing(const Uuid&) override { return false; }
    std::shared_ptr<AttachmentHold> holdAll() override { return nullptr; }
    Result<Digest> verifiedBlobDigest(const Uuid&) override;
    void purgePlaintext() override { }
    void purge() override { }
    void close() override { }

private:
    TempDir m_temp;
    SourceConnections::Registry m_connections;
    std::shared_ptr<VaultAttachmentStore> m_admitting;
    mutable std::mutex m_mutex;
    bool m_refuse = false;
    std::map<Uuid, Error> m_failures;
    std::vector<std::int64_t> m_progress;
    std::vector<Uuid> m_leased;
    std::vector<std::filesystem::path> m_copies;
    // Shared with the copies, which may outlive the store.
    struct Releases {
        std::mutex mutex;
        std::vector<Uuid> ids;
    };
    std::shared_ptr<Releases> m_released = std::make_shared<Releases>();
};

} // namespace pelk::test
