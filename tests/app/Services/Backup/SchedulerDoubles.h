/*
 * Hand-driven doubles for testing the backup scheduler without real vaults, timers or disks. The
 * session lends a cancellation flag that locking cancels; the destination records each job, can
 * hold it, and on a successful backup writes the session's revision and the clock's time into a
 * ledger in memory. Jobs may run on pool threads while the test thread scripts and inspects them,
 * so the destination's ledger, calls, failure and hold flag are guarded by one mutex, and its
 * condition variable signals both new calls and released holds.
 */
#pragma once

#include "app/Services/Backup/BackupScheduler.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "core/Model/BackupError.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace pelk::test {

// The session as a test scripts it: unlocked or not, its generation and
// revision. Locking cancels the lent flag and moves the generation on, as
// the real session does.
class ScriptedSession final : public BackupScheduler::Session {
public:
    // Hands out the shared flag itself, not a copy of its state, so a later lock() reaches a job
    // that already holds the lending.
    std::optional<VaultSession::BackupLending> backupSource() const override
    {
        if (!unlocked)
            return std::nullopt;
        return VaultSession::BackupLending{
            .source = BackupSource{}, .generation = generation_, .cancellation = cancellation};
    }
    bool isUnlocked() const override { return unlocked; }
    std::int64_t generation() const override { return generation_; }
    std::optional<Result<std::int64_t>> revision() const override { return Result<std::int64_t>(revision_.load()); }

    void lock()
    {
        cancellation->cancel();
        unlocked = false;
        ++generation_;
    }
    // A new flag is needed because the old one stays cancelled: jobs lent before the lock must
    // remain cancelled after unlocking. Starting at generation 1, a lock gives 2 and an unlock 3,
    // so a session that was reopened can be told from the earlier one.
    void unlock()
    {
        cancellation = std::make_shared<SessionCancellation>();
        unlocked = true;
        ++generation_;
    }

    bool unlocked = true;
    std::int64_t generation_ = 1;
    // Atomic because a backup reads it on the job's thread while the test may change it.
    std::atomic<std::int64_t> revision_{10};
    std::shared_ptr<SessionCancellation> cancellation = std::make_shared<SessionCancellation>();
};

// Keeps the tick for the test to call, so no time has to pass. stop() clears the running flag but
// leaves the action in place.
class ManualTicker final : public BackupScheduler::Ticker {
public:
    void start(std::function<void()> tick) override
    {
        running = true;
        action = std::move(tick);
    }
    void stop() override { running = false; }
    bool running = false;
    std::function<void()> action;
};

// One backup folder as a test scripts it: reachable or not, a ledger in
// memory, jobs that succeed (a backup records the session's revision) or
// fail as told, and that can be held until the test lets them go.
class ScriptedDestination final : public BackupScheduler::Destination {
public:
    // Keeps references to the session and the clock, so both must outlive the destination.
    ScriptedDestination(std::string path, const ScriptedSession& session, const Clock& clock)
        : m_path(std::move(path)), m_session(session), m_clock(clock)
    {
    }

    // One recorded job. kind can also be "canRetire" or "retire"; reason is filled by backups and
    // budget by verifications, and cancelledAtStart stays false for jobs that receive no
    // cancellation check.
    struct Call {
        std::string kind; // "backUp", "verify", "adopt", "rewrap"
        std::optional<VaultArchive::SnapshotReason> reason;
        std::int64_t budget = 0;
        bool cancelledAtStart = false;
    };

    std::string path() const override { return m_path; }
    bool isAvailable() const override { return available.load(); }
    VerificationLedger ledger() const override
    {
        std::lock_guard lock(m_mutex);
        return m_ledger;
    }
    Result<BackupOutcome> backUp(const BackupSource&, const BackupKeys&,
                                 std::optional<VaultArchive::SnapshotReason> reason,
                                 const BackupScheduler::IsCancelled& isCancelled) override
    {
        // Recorded before any waiting, so a test can hold the destination, wait for this call and
        // then act while the job is in progress.
        note({"backUp", reason, 0, isCancelled()});
        // Runs without the mutex, so the hook may itself call hold(), fail() or lock the session.
        if (duringBackUp)
            duringBackUp();
        waitWhileHeld();
        // Asked again after the wait, to notice a lock that came while the job was held.
        // Cancellation comes before a scripted failure and leaves the ledger unchanged.
        if (isCancelled())
            return BackupError::cancelled();
        std::lock_guard lock(m_mutex);
        // Stays set until fail() is given nullopt, so repeated backups keep failing. The failure
        // is returned to the caller but not written to the ledger.
        if (m_failure) {
            Error failure = *m_failure;
            return failure;
        }
        m_ledger.lastBackup = VerificationLedger::Status{};
        // Read at the end of the job: if the revision goes from 10 to 11 while the backup is held,
        // 11 is recorded.
        m_ledger.lastBackup->revision = m_session.revision_.load();
        m_ledger.lastBackup->at = m_clock.now().toMillis();
        m_ledger.lastFailure.reset();
        return BackupOutcome{};
    }
    pelk::Status serially(const std::function<pelk::Status()>& body) override { return body(); }
    std::int64_t unverifiedBytes() override { return 8 * 1048576; }
    pelk::Status verify(const BackupSource&, const std::vector<VaultArchive::BackupKey>&, std::int64_t budget,
                        const BackupScheduler::IsCancelled& isCancelled) override
    {
        note({"verify", std::nullopt, budget, isCancelled()});
        // Can be held like a backup, but succeeds afterwards without asking about cancellation
        // again.
        waitWhileHeld();
        return success();
    }
    pelk::Status adopt(const VaultArchive::BackupKey&, const std::optional<VaultArchive::BackupKey>&) override
    {
        note({"adopt", std::nullopt, 0, false});
        return success();
    }
    Result<bool> rewrap(const VaultArchive::BackupKey&, const VaultArchive::BackupKey&,
                        const BackupScheduler::IsCancelled& isCancelled) override
    {
        note({"rewrap", std::nullopt, 0, isCancelled()});
        waitWhileHeld();
        return true;
    }
    void forgetRecordedRevision() override
    {
        std::lock_guard lock(m_mutex);
        // Counts each request, even when there is no backup to forget. The whole lastBackup entry
        // goes, not just its revision.
        ++forgotRevision;
        if (m_ledger.lastBackup)
            m_ledger.lastBackup.reset();
    }
    void forgetBackupIfSnapshotGone(std::function<void(bool)> then) override
    {
        // Keeps the callback unanswered, so the test decides when to call it and with which
        // result.
        snapshotProbes.push_back(std::move(then));
    }
    // Plain joining, so the path must begin with a slash: "/a" gives "/ledgers/a.json".
    std::filesystem::path ledgerURL() const override { return "/ledgers" + m_path + ".json"; }
    std::int64_t copiedBytes() const override { return copied.load(); }
    std::int64_t unverifiedBytesNow() const override { return 8 * 1048576; }
    int cloudOnlyCount() const override { return 0; }
    Result<bool> canRetire(const std::set<std::int64_t>&, const VaultArchive::BackupKey&) override
    {
        note({"canRetire", std::nullopt, 0, false});
        return retirable.load();
    }
    pelk::Status retire(const std::set<std::int64_t>&) override
    {
        note({"retire", std::nullopt, 0, false});
        return success();
    }

    void setLedger(VerificationLedger ledger)
    {
        std::lock_guard lock(m_mutex);
        m_ledger = std::move(ledger);
    }
    void fail(std::optional<Error> failure)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
    }
    void hold(bool held)
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> kinds() const
    {
        // Works on the copy from calls(), which takes the mutex itself; taking it here as well
        // would deadlock.
        std::vector<std::string> names;
        for (const Call& call : calls())
            names.push_back(call.kind);
        return names;
    }
    std::vector<Call> backUps() const
    {
        std::vector<Call> found;
        for (const Call& call : calls())
            if (call.kind == "backUp")
                found.push_back(call);
        return found;
    }
    // Jobs run on the pool's threads, which a loaded machine may start late:
    // a test that moves time on under a job in progress first waits (30 s at
    // most) until the job has begun.
    bool waitForCalls(const std::string& kind, std::size_t count)
    {
        // Counts calls of this kind since the last forgetCalls(), so count is a total and not a
        // number of further calls. Returns false when the time runs out.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& call) { return call.kind == kind; })
                   >= static_cast<std::ptrdiff_t>(count);
        });
    }
    void forgetCalls()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    std::atomic<bool> available{true};
    std::atomic<bool> retirable{true};
    std::atomic<std::int64_t> copied{0};
    int forgotRevision = 0;
    std::vector<std::function<void(bool)>> snapshotProbes;
    // Runs inside a backup before it waits, on the job's thread.
    std::function<void()> duringBackUp;

private:
    void note(Call call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }
    void waitWhileHeld()
    {
        std::unique_lock lock(m_mutex);
        // Returns at once when nothing is held. Cancelling does not end the wait: a held job goes
        // on only after hold(false), so a test must release it.
        m_changed.wait(lock, [&] { return !m_held; });
    }

    std::string m_path;
    const ScriptedSession& m_session;
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    VerificationLedger m_ledger;
    std::optional<Error> m_failure;
    bool m_held = false;
    std::vector<Call> m_calls;
};

// The offsite backup of a computer whose writer id could not be read:
// unavailable, with services of its own that it never uses.
struct UnavailableOffsite {
    explicit UnavailableOffsite(const Strings& strings)
        : offsite(
            OffsiteBackup::Services{.defaults = defaults, .volumes = volumes, .registry = registry, .clock = clock},
            strings, "no-writer", "/nowhere/pelk", std::nullopt)
    {
    }
    // The order matters: offsite is given the members above it and registry is given queue, so
    // they must be built first, and they are destroyed after their users.
    MemoryDefaults defaults;
    FakeVolumes volumes;
    ManualMainQueue queue;
    BackupDestination::Registry registry{queue};
    ManualClock clock;
    OffsiteBackup offsite;
};

} // namespace pelk::test
