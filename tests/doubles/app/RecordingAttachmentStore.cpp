/*
 * Hands out leases on small plaintext files and logs what was asked for, copied and released. Work
 * comes from a real store, while leases follow the failures and progress the test has set.
 * Settings and the lease logs share one mutex; releases have their own, in a block that each
 * lease's release callback also holds. The keeping, publishing and decrypting operations answer
 * with the closed error.
 */
#include "tests/doubles/app/RecordingAttachmentStore.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "tests/doubles/MemoryAttachmentKeyring.h"

#include <fstream>

namespace pelk::test {

RecordingAttachmentStore::RecordingAttachmentStore()
{
    std::filesystem::create_directories(m_temp / "pelk");
    m_admitting = VaultAttachmentStore::make(m_temp / "pelk", m_connections, Crypto::randomKey().value(),
                                             std::make_shared<MemoryAttachmentKeyring>(), m_temp / "tmp");
}

RecordingAttachmentStore::~RecordingAttachmentStore() = default;

void RecordingAttachmentStore::refuseWork(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuse = refuse;
}

// A second error for the same attachment replaces the first. Leasing does not use the entry up, so
// each later lease of that attachment fails too.
void RecordingAttachmentStore::failLeases(const Uuid& attachmentID, Error error)
{
    std::lock_guard lock(m_mutex);
    m_failures.insert_or_assign(attachmentID, std::move(error));
}

void RecordingAttachmentStore::reportProgress(std::vector<std::int64_t> bytes)
{
    std::lock_guard lock(m_mutex);
    m_progress = std::move(bytes);
}

std::vector<Uuid> RecordingAttachmentStore::leased() const
{
    std::lock_guard lock(m_mutex);
    return m_leased;
}

std::vector<std::filesystem::path> RecordingAttachmentStore::copies() const
{
    std::lock_guard lock(m_mutex);
    return m_copies;
}

std::vector<Uuid> RecordingAttachmentStore::released() const
{
    std::lock_guard lock(m_released->mutex);
    return m_released->ids;
}

Result<std::shared_ptr<AttachmentWork>> RecordingAttachmentStore::beginWork(AttachmentWork::Kind kind)
{
    {
        // Held only to read the flag; the real store is called after the lock is gone.
        std::lock_guard lock(m_mutex);
        if (m_refuse)
            return AttachmentStoreError::closed();
    }
    return m_admitting->beginWork(kind);
}

Result<std::shared_ptr<AttachmentLease>> RecordingAttachmentStore::lease(const StashAttachment& attachment,
                                                                         AttachmentPurpose purpose, AttachmentWork&,
                                                                         const AttachmentProgress& progress)
{
    // Settings are copied out under the lock so that the progress callback runs without it. The
    // mutex is not recursive, and a callback that asked this store for its records would otherwise
    // deadlock.
    std::vector<std::int64_t> reports;
    std::optional<Error> failure;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the failure is looked up, so `leased` also lists attempts that fail, while
        // `copies` lists only files written.
        m_leased.push_back(attachment.id);
        reports = m_progress;
        if (auto found = m_failures.find(attachment.id); found != m_failures.end())
            failure = found->second;
    }
    // Progress comes before the failure is returned, so a test can have a lease report some bytes
    // and then fail.
    for (std::int64_t bytes : reports)
        if (progress)
            progress(bytes);
    if (failure)
        return *failure;

    // A new random folder for each lease lets the copy keep the attachment's own file name: two
    // leases of one file get separate paths, and releasing one leaves the other in place.
    const auto folder = m_temp / "copies" / Uuid::random().lower();
    std::filesystem::create_directories(folder);
    const auto file = folder / attachment.fileName;
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the path is handed on.
    std::ofstream(file) << "plain";
    {
        std::lock_guard lock(m_mutex);
        m_copies.push_back(file);
    }
    // The callback captures the shared release log and the id, not `this`, so a lease can be
    // released after the store is destroyed.
    return std::make_shared<AttachmentLease>(file, purpose,
                                             [released = m_released, id = attachment.id](AttachmentLease& lease) {
                                                 std::error_code ec;
                                                 // With an error code, a file that is already gone
                                                 // does not throw, and the release is still logged.
                                                 std::filesystem::remove(lease.url(), ec);
                                                 std::lock_guard lock(released->mutex);
                                                 released->ids.push_back(id);
                                             });
}

Result<KeptAttachment> RecordingAttachmentStore::keep(ByteView, const std::string&, const ContentType&,
                                                      const std::string&)
{
    return AttachmentStoreError::closed();
}

Result<KeptAttachment> RecordingAttachmentStore::keep(const PendingAttachment&, const std::string&)
{
    return AttachmentStoreError::closed();
}

Result<PreparedAttachment> RecordingAttachmentStore::prepare(const PendingAttachment&, const std::string&,
                                                             AttachmentWork&, const AttachmentProgress&)
{
    return AttachmentStoreError::closed();
}

Result<KeptAttachment> RecordingAttachmentStore::publish(const PreparedAttachment&)
{
    return AttachmentStoreError::closed();
}

Result<std::shared_ptr<AttachmentLease>> RecordingAttachmentStore::lease(const StashAttachment& attachment,
                                                                         AttachmentPurpose purpose)
{
    // A refused work returns here, before anything is logged as leased.
    PELK_TRY_ASSIGN(auto work, beginWork(AttachmentWork::Kind::plaintext));
    auto leased = lease(attachment, purpose, *work, {});
    // The result is held first so that the work is finished whether the lease succeeded or failed.
    work->finish();
    return leased;
}

Result<Bytes> RecordingAttachmentStore::decryptedData(const StashAttachment&) { return AttachmentStoreError::closed(); }

Result<Digest> RecordingAttachmentStore::verifiedBlobDigest(const Uuid&) { return AttachmentStoreError::closed(); }

} // namespace pelk::test
