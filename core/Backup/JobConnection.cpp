/*
 * Opens and closes a job's database connection so that the drawer's counter knows of it for as
 * long as it is open. connect asks for the admission before it opens the database, then builds the
 * repository on the queue and derives the wrapping key. close works the other way round and gives
 * the admission back only once the queue has closed. The destructor calls close once more and, if
 * the queue still does not close, ties the admission to the queue's lifetime.
 */
#include "core/Backup/JobConnection.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Backup/DatabaseCopyError.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/DrawerFiles.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

namespace pelk {

namespace {

// A clock that outlives the repository's schema plan, which keeps a shared
// one: the caller's clock, borrowed.
std::shared_ptr<const Clock> borrowed(const Clock& clock)
{
    // The empty deleter leaves the clock alone when the last pointer goes, so the caller's clock
    // must outlive whatever holds this pointer.
    return std::shared_ptr<const Clock>(&clock, [](const Clock*) {});
}

} // namespace

Result<std::unique_ptr<JobConnection>> BackupSource::connect(const SourceConnections::Registry& connections,
                                                             const Clock& clock) const
{
    // Asked for before the database is opened, so that no connection exists which the counter does
    // not know. A null admission is reported as a restore under way.
    std::shared_ptr<SourceConnections::Admission> admission = connections.forFolder(directory)->admit();
    if (!admission)
        return DatabaseCopyError::restoring();
    auto queue = Vault::openDatabase(directory / Vault::databaseName, rootKey);
    if (!queue) {
        admission->release();
        return queue.error();
    }
    auto repository = CardRepository::create(*queue, VaultSchema::Plan::current(borrowed(clock)),
                                             VaultMigration::Options{.now = clock.now(), .checkpoint = {}}, clock);
    if (!repository) {
        // Only a queue that closed lets the admission go at once. The caller gets the repository's
        // error either way, not the one from closing.
        if ((*queue)->close().ok())
            admission->release();
        else
            // The connection is still open: it stays counted for as long as
            // its queue lives.
            (*queue)->retainUntilDestroyed(admission);
        return repository.error();
    }
    PELK_TRY_ASSIGN(SecretBytes wrapping, KeyManager::derive(VaultKeyPurpose::attachmentWrapping, rootKey));
    return std::make_unique<JobConnection>(std::move(*repository), std::move(*queue), std::move(admission),
                                           std::move(wrapping), *this);
}

JobConnection::JobConnection(std::shared_ptr<CardRepository> repository, std::shared_ptr<DatabaseQueue> queue,
                             std::shared_ptr<SourceConnections::Admission> admission, SecretBytes wrappingKey,
                             BackupSource source)
    : m_repository(std::move(repository))
    , m_queue(std::move(queue))
    , m_admission(std::move(admission))
    , m_wrappingKey(std::move(wrappingKey))
    , m_source(std::move(source))
{
}

JobConnection::~JobConnection()
{
    // After an earlier successful close this does nothing. After a failed one it is the second
    // try.
    close();
    // Still open after a second failed close: the admission goes with the
    // queue's last user, never before the connection it counts.
    if (m_admission && m_queue)
        m_queue->retainUntilDestroyed(std::move(m_admission));
}

Result<Bytes> JobConnection::verifiedBlobDigest(const Uuid& attachment, const std::function<bool()>& isCancelled) const
{
    PELK_TRY_ASSIGN(std::optional<Bytes> wrapped, m_repository->wrappedKey(attachment));
    if (!wrapped)
        return AttachmentStoreError::missingKey(attachment);
    const std::filesystem::path blob = m_source.directory / DrawerFiles::attachments / attachment.upper();
    // A missing size is no error here: the empty optional is passed on to the reader as it is.
    PELK_TRY_ASSIGN(std::optional<std::int64_t> size, m_repository->attachmentByteSize(attachment));
    PELK_TRY_ASSIGN(Digest digest,
                    VaultAttachmentStore::verifiedDigest(blob, *wrapped, m_wrappingKey.view(), size, isCancelled));
    return Bytes(digest.begin(), digest.end());
}

void JobConnection::close()
{
    // The flag keeps a second call from closing the queue again. A failed close returns with the
    // flag and the admission unchanged, so a later call starts from the same point.
    if (!m_queueClosed) {
        if (!m_queue->close().ok())
            return;
        m_queueClosed = true;
    }
    if (m_admission) {
        m_admission->release();
        // Clearing the pointer makes isAdmitted() false and keeps the destructor from handing the
        // released admission to the queue.
        m_admission.reset();
    }
}

} // namespace pelk
