/*
 * Passes the scheduler's calls on to two objects over the same folder: the destination for its
 * queue, ledger file and availability, and the jobs for work on snapshots and keys. It keeps no
 * state of its own beyond these two. Calls are not queued here; a caller that needs several steps
 * to run as one wraps them in `serially`.
 */
#include "app/Services/Backup/BackupFolderDestination.h"

namespace pelk {

BackupFolderDestination::BackupFolderDestination(std::shared_ptr<BackupDestination> destination,
                                                 BackupJobs::Services services)
    : m_destination(destination), m_jobs(std::move(destination), std::move(services))
{
}

// The scheduler keys its jobs, statuses and pending requests by this string, so it must stay the
// same for a given folder.
std::string BackupFolderDestination::path() const { return m_destination->folder().directory().string(); }

// Asked from the scheduler's tick and also from a running job's cancellation check, so on more
// than one thread.
bool BackupFolderDestination::isAvailable() const { return m_destination->isAvailable(); }

// Read on the caller's thread: a tick must not wait behind a running job.
VerificationLedger BackupFolderDestination::ledger() const
{
    return VerificationLedger::load(m_destination->ledgerURL());
}

Result<BackupOutcome> BackupFolderDestination::backUp(const BackupSource& source, const BackupKeys& keys,
                                                      std::optional<VaultArchive::SnapshotReason> reason,
                                                      const BackupScheduler::IsCancelled& isCancelled)
{
    return m_jobs.backUp(source, keys.current, keys.older, reason, isCancelled);
}

pelk::Status BackupFolderDestination::serially(const std::function<pelk::Status()>& body)
{
    return m_destination->serially(body);
}

std::int64_t BackupFolderDestination::unverifiedBytes() { return m_jobs.unverifiedBytes(); }

pelk::Status BackupFolderDestination::verify(const BackupSource& source,
                                             const std::vector<VaultArchive::BackupKey>& keys, std::int64_t byteBudget,
                                             const BackupScheduler::IsCancelled& isCancelled)
{
    // Only success or the error goes back; a value from the jobs is dropped.
    PELK_TRY(m_jobs.verify(source, keys, byteBudget, isCancelled));
    return success();
}

pelk::Status BackupFolderDestination::adopt(const VaultArchive::BackupKey& key,
                                            const std::optional<VaultArchive::BackupKey>& replacing)
{
    return m_jobs.adopt(key, replacing);
}

Result<bool> BackupFolderDestination::rewrap(const VaultArchive::BackupKey& from, const VaultArchive::BackupKey& to,
                                             const BackupScheduler::IsCancelled& isCancelled)
{
    return m_jobs.rewrap(from, to, isCancelled);
}

void BackupFolderDestination::forgetRecordedRevision() { m_destination->forgetRecordedRevision(); }

void BackupFolderDestination::forgetBackupIfSnapshotGone(std::function<void(bool)> then)
{
    m_destination->forgetBackupIfSnapshotGone(std::move(then));
}

} // namespace pelk
