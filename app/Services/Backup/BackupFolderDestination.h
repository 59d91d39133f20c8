/*
 * Implements the scheduler's destination interface for one folder by holding a shared destination
 * and the jobs built on it. Both members refer to the same folder, so what the jobs do and what
 * the ledger and availability report concern one place. The scheduler shares ownership of this
 * object with each job it posts, so a job can still use it after the scheduler has gone.
 */
#pragma once

#include "app/Services/Backup/BackupScheduler.h"
#include "core/Backup/BackupDestination.h"
#include "core/Backup/BackupJobs.h"

#include <memory>

namespace pelk {

// A backup folder as the scheduler drives it: the destination's queue,
// ledger and availability, and the jobs of the folder.
class BackupFolderDestination final : public BackupScheduler::Destination {
public:
    BackupFolderDestination(std::shared_ptr<BackupDestination> destination, BackupJobs::Services services);

    // A reference into this object; copy the pointer to keep the destination for longer.
    const std::shared_ptr<BackupDestination>& destination() const { return m_destination; }

    std::string path() const override;
    bool isAvailable() const override;
    VerificationLedger ledger() const override;
    Result<BackupOutcome> backUp(const BackupSource& source, const BackupKeys& keys,
                                 std::optional<VaultArchive::SnapshotReason> reason,
                                 const BackupScheduler::IsCancelled& isCancelled) override;
    pelk::Status serially(const std::function<pelk::Status()>& body) override;
    std::int64_t unverifiedBytes() override;
    pelk::Status verify(const BackupSource& source, const std::vector<VaultArchive::BackupKey>& keys,
                        std::int64_t byteBudget, const BackupScheduler::IsCancelled& isCancelled) override;
    pelk::Status adopt(const VaultArchive::BackupKey& key,
                       const std::optional<VaultArchive::BackupKey>& replacing) override;
    Result<bool> rewrap(const VaultArchive::BackupKey& from, const VaultArchive::BackupKey& to,
                        const BackupScheduler::IsCancelled& isCancelled) override;
    void forgetRecordedRevision() override;
    void forgetBackupIfSnapshotGone(std::function<void(bool)> then) override;
    // The same file that `ledger` loads.
    std::filesystem::path ledgerURL() const override { return m_destination->ledgerURL(); }
    std::int64_t copiedBytes() const override { return m_destination->copiedBytes(); }
    std::int64_t unverifiedBytesNow() const override { return m_jobs.unverifiedBytesNow(); }
    int cloudOnlyCount() const override { return m_destination->cloudOnlyCount(); }
    Result<bool> canRetire(const std::set<std::int64_t>& generations, const VaultArchive::BackupKey& current) override
    {
        return m_jobs.canRetire(generations, current);
    }
    pelk::Status retire(const std::set<std::int64_t>& generations) override { return m_jobs.retire(generations); }

private:
    // Must stay declared before `m_jobs`. Members are initialised in this order, and the
    // constructor copies the pointer here before moving it into the jobs; the other way round,
    // this would copy an already emptied pointer.
    std::shared_ptr<BackupDestination> m_destination;
    BackupJobs m_jobs;
};

} // namespace pelk
