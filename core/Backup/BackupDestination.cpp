/*
 * Keeps one live object per backup folder and runs its ledger and index access through that
 * folder's serial queue. The registry looks objects up by standardised path and passes the old
 * queue on when a new ledger path replaces one. Ledger and index reads wait for their turn on the
 * queue, while the forget calls only enqueue work and return. The availability test and byte count
 * sit behind their own locks, so reading them does not wait for queued file work.
 */
#include "core/Backup/BackupDestination.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

BackupDestination::Registry::Registry(MainQueue& mainQueue) : Registry(mainQueue, Cloud{}) { }

BackupDestination::Registry::Registry(MainQueue& mainQueue, Cloud cloud)
    : m_mainQueue(&mainQueue), m_cloud(std::move(cloud))
{
}

std::shared_ptr<BackupDestination> BackupDestination::Registry::forFolder(const BackupFolder& folder,
                                                                          const std::filesystem::path& ledgerURL,
                                                                          bool renewLedger)
{
    const std::string key = FileTree::standardized(folder.directory()).string();
    // Held from the lookup to the insertion, so two threads asking for the same new folder cannot
    // each make a queue.
    std::lock_guard lock(m_lock);
    std::shared_ptr<SerialQueue> queue;
    if (auto found = m_destinations.find(key); found != m_destinations.end()) {
        // Without renewLedger the registered object comes back even if its ledger path differs
        // from the one passed in.
        if (!renewLedger || found->second->ledgerURL() == ledgerURL)
            return found->second;
        // Work on the old and the new object stays on one queue.
        queue = found->second->m_queue;
    } else {
        queue = std::make_shared<SerialQueue>(std::string(queuePrefix) + folder.directory().filename().string());
    }
    // Plain new, because std::make_shared cannot reach the private constructor; the nested
    // Registry can.
    std::shared_ptr<BackupDestination> made(
        new BackupDestination(folder, ledgerURL, std::move(queue), *m_mainQueue, m_cloud));
    // A replacement starts with the always-true availability test and a zero byte count; neither
    // carries over from the old object.
    m_destinations[key] = made;
    return made;
}

std::shared_ptr<BackupDestination> BackupDestination::Registry::existing(const BackupFolder& folder) const
{
    const std::string key = FileTree::standardized(folder.directory()).string();
    std::lock_guard lock(m_lock);
    auto found = m_destinations.find(key);
    return found == m_destinations.end() ? nullptr : found->second;
}

BackupDestination::BackupDestination(BackupFolder folder, std::filesystem::path ledgerURL,
                                     std::shared_ptr<SerialQueue> queue, MainQueue& mainQueue, Cloud cloud)
    : m_folder(std::move(folder))
    , m_ledgerURL(std::move(ledgerURL))
    , m_queue(std::move(queue))
    , m_mainQueue(&mainQueue)
    , m_available([] { return true; })
    , m_cloud(std::move(cloud))
{
}

BackupDestination::Availability BackupDestination::availability() const
{
    std::lock_guard lock(m_availabilityLock);
    return m_available;
}

void BackupDestination::setAvailability(Availability test)
{
    std::lock_guard lock(m_availabilityLock);
    m_available = std::move(test);
}

bool BackupDestination::isAvailable() const
{
    const Availability test = availability();
    // An empty test counts as unavailable instead of throwing when called.
    return test && test();
}

std::int64_t BackupDestination::copiedBytes() const
{
    std::lock_guard lock(m_progressLock);
    return m_progressBytes;
}

void BackupDestination::resetCopiedBytes()
{
    std::lock_guard lock(m_progressLock);
    m_progressBytes = 0;
}

void BackupDestination::addCopiedBytes(std::int64_t bytes)
{
    std::lock_guard lock(m_progressLock);
    m_progressBytes += bytes;
}

int BackupDestination::cloudOnlyCount() const
{
    const IsDataless& test = m_cloud.isDataless;
    int count = 0;
    for (const auto& [id, url] : m_folder.blobFiles())
        count += test(url) ? 1 : 0;
    for (const std::filesystem::path& url : m_folder.snapshotFiles())
        count += test(url) ? 1 : 0;
    return count;
}

VerificationLedger BackupDestination::ledger() const
{
    return m_queue->sync([this] { return VerificationLedger::load(m_ledgerURL); });
}

Result<std::optional<BackupIndex>> BackupDestination::index() const
{
    return m_queue->sync([this] { return BackupIndex::load(m_folder.index()); });
}

void BackupDestination::forgetLedger()
{
    // The job holds a copy of the path, not this, so it does not depend on the destination's
    // lifetime.
    m_queue->async([url = m_ledgerURL] { ::unlink(url.c_str()); });
}

void BackupDestination::forgetRecordedRevision()
{
    m_queue->async([url = m_ledgerURL] {
        VerificationLedger ledger = VerificationLedger::load(url);
        // Only the last-backup record goes; the rest is written back as loaded. Load and save
        // share one job, so no other job on this queue can change the ledger between them.
        ledger.lastBackup.reset();
        (void)ledger.save(url);
    });
}

void BackupDestination::forgetBackupIfSnapshotGone(std::function<void(bool)> then)
{
    // Holding self keeps the destination alive until the job, and the posted answer after it, are
    // done.
    m_queue->async([self = shared_from_this(), then = std::move(then)] {
        VerificationLedger ledger = VerificationLedger::load(self->m_ledgerURL);
        bool forgot = false;
        if (ledger.lastBackup && self->snapshotIsGone(ledger.lastBackup->snapshot)) {
            ledger.lastBackup.reset();
            (void)ledger.save(self->m_ledgerURL);
            forgot = true;
        }
        if (then)
            self->m_mainQueue->post([then, forgot] { then(forgot); });
    });
}

bool BackupDestination::snapshotIsGone(const std::optional<std::string>& name) const
{
    // An unmounted disk leaves its mount point behind, where every path of
    // the folder answers "no such file": only a folder that is really there
    // may say a snapshot is gone.
    if (!isAvailable())
        return false;
    // The parent is tested, not the folder itself: a deleted writer folder still counts as gone, a
    // missing parent does not.
    if (!FileTree::isDirectoryNoFollow(m_folder.directory().parent_path()))
        return false;
    if (name) {
        struct stat status { };
        // lstat does not follow links, so even a dangling link under that name counts as present.
        if (::lstat((m_folder.snapshots() / *name).c_str(), &status) == 0)
            return false;
        return isNoSuchFile(posixError("lstat", (m_folder.snapshots() / *name).string()));
    }
    Result<std::vector<std::filesystem::path>> files = m_folder.checkedSnapshotFiles();
    if (!files)
        return isNoSuchFile(files.error());
    // With no name, a single remaining snapshot file is enough to answer false.
    return files->empty();
}

} // namespace pelk
