/*
 * Makes a last backup of each destination that lacks the current revision, within the policy's
 * quit budget. The ticker stops first, so no routine job starts meanwhile. Destinations are then
 * taken one after another, each posted to the quit pool and waited for, all against one shared
 * deadline.
 */
#include "app/Services/Backup/BackupScheduler.h"

#include <chrono>
#include <semaphore>

namespace pelk {

void BackupScheduler::finishBeforeQuit()
{
    stop();
    const std::optional<Ready> found = ready();
    if (!found)
        return;
    const VaultSession::BackupLending& lending = found->lending;
    const BackupKeys& keys = found->keys;
    const std::int64_t revision = found->revision;

    const Clock* clock = &m_services.clock;
    const Date deadline = clock->now().addingSeconds(m_policy.quitBudget);
    WorkerPool* pool = &m_services.quitPool;
    for (const auto& destination : m_destinations()) {
        const std::string path = destination->path();
        if (m_jobs.count(path) != 0)
            continue; // neither waited for nor cancelled
        if (!destination->isAvailable())
            continue;
        if (needsRewrap(*destination, keys, path))
            continue;
        // A ledger at revision 42 with the drawer at 42 needs nothing, unless the snapshot it
        // records is gone.
        if (m_snapshotGone.count(path) == 0) {
            const VerificationLedger ledger = destination->ledger();
            if (ledger.lastBackup && ledger.lastBackup->revision == revision)
                continue;
        }
        // Shared with the job, which may outlive this wait.
        auto done = std::make_shared<std::binary_semaphore>(0);
        pool->post(
            [destination, source = lending.source, cancellation = lending.cancellation, keys, clock, deadline, done] {
                const IsCancelled isCancelled = [cancellation, clock, deadline] {
                    return (cancellation && cancellation->isCancelled()) || clock->now() >= deadline;
                };
                (void)destination->backUp(source, keys, std::nullopt, isCancelled);
                done->release();
            });
        // With a budget of 3 seconds and 1 used, this waits 2.5: the extra half second lets a job
        // that sees the deadline return.
        const double wait = std::max(0.0, deadline.secondsSince(clock->now())) + 0.5;
        (void)done->try_acquire_for(std::chrono::duration<double>(wait));
    }
}

} // namespace pelk
