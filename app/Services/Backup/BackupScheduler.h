#pragma once

#include "app/Model/VaultSession.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "app/Services/Backup/BackupPolicy.h"
#include "app/Services/Backup/BackupSchedule.h"
#include "core/Archive/VaultArchive.h"
#include "core/Backup/BackupOutcome.h"
#include "core/Backup/BackupSource.h"
#include "core/Backup/FailedBackups.h"
#include "core/Backup/VerificationLedger.h"
#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/WorkerPool.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pelk {

// The backup keys in force: the current generation and the older ones
// snapshots may still be sealed with.
struct BackupKeys {
    VaultArchive::BackupKey current;
    std::vector<VaultArchive::BackupKey> older;
};

// Keeps the drawer backed up to every destination without being asked: once
// a minute it starts at most one job per destination (a backup, a slice of
// verification or a re-seal under a new key), serves requests to back up
// now, notices jobs that outlive the unlocked stretch they began in and
// reports a status per destination. Its state lives on the main thread;
// jobs run on the worker pool and hand their results back through the main
// queue. Results that arrive after it is gone are dropped.
class BackupScheduler {
public:
    using IsCancelled = std::function<bool()>;

    // What the scheduler uses of one backup folder.
    class Destination {
    public:
        virtual ~Destination() = default;
        // The folder's path: the destination's key in every table.
        virtual std::string path() const = 0;
        // Cheap, from any thread; polled by running jobs.
        virtual bool isAvailable() const = 0;
        // The verification ledger as stored, or an empty one.
        virtual VerificationLedger ledger() const = 0;
        [[nodiscard]] virtual Result<BackupOutcome> backUp(const BackupSource& source, const BackupKeys& keys,
                                                           std::optional<VaultArchive::SnapshotReason> reason,
                                                           const IsCancelled& isCancelled) = 0;
        // Runs `body` on the destination's own queue.
        [[nodiscard]] virtual pelk::Status serially(const std::function<pelk::Status()>& body) = 0;
        virtual std::int64_t unverifiedBytes() = 0;
        [[nodiscard]] virtual pelk::Status verify(const BackupSource& source,
                                                  const std::vector<VaultArchive::BackupKey>& keys,
                                                  std::int64_t byteBudget, const IsCancelled& isCancelled) = 0;
        [[nodiscard]] virtual pelk::Status adopt(const VaultArchive::BackupKey& key,
                                                 const std::optional<VaultArchive::BackupKey>& replacing) = 0;
        [[nodiscard]] virtual Result<bool> rewrap(const VaultArchive::BackupKey& from,
                                                  const VaultArchive::BackupKey& to,
                                                  const IsCancelled& isCancelled) = 0;
        virtual void forgetRecordedRevision() = 0;
        // Answers on the main thread whether the last snapshot was gone.
        virtual void forgetBackupIfSnapshotGone(std::function<void(bool)> then) = 0;

        // What automatic backup reads and asks besides.
        virtual std::filesystem::path ledgerURL() const = 0;
        virtual std::int64_t copiedBytes() const = 0;
        virtual std::int64_t unverifiedBytesNow() const = 0;
        virtual int cloudOnlyCount() const = 0;
        [[nodiscard]] virtual Result<bool> canRetire(const std::set<std::int64_t>& generations,
                                                     const VaultArchive::BackupKey& current) = 0;
        [[nodiscard]] virtual pelk::Status retire(const std::set<std::int64_t>& generations) = 0;
    };
    using Destinations = std::function<std::vector<std::shared_ptr<Destination>>()>;
    using Keys = std::function<std::optional<BackupKeys>()>;

    // What the scheduler reads of the vault session.
    class Session {
    public:
        virtual ~Session() = default;
        virtual std::optional<VaultSession::BackupLending> backupSource() const = 0;
        virtual bool isUnlocked() const = 0;
        virtual std::int64_t generation() const = 0;
        // None while no repository is open; else its revision or the error.
        virtual std::optional<Result<std::int64_t>> revision() const = 0;
    };

    // A repeating timer of about a minute that also fires inside modal
    // dialogs' nested loops.
    class Ticker {
    public:
        virtual ~Ticker() = default;
        virtual void start(std::function<void()> action) = 0;
        virtual void stop() = 0;
    };

    struct Status {
        enum class Kind { backedUp, failed, idle, running, unresponsive };
        Kind kind = Kind::idle;
        Date at;               // backedUp: when the result arrived
        bool degraded = false; // backedUp
        // failed: what failed, worded when shown, in the language of then.
        BackupFailureKind failure;
        static Status backedUp(Date at, bool degraded) { return {Kind::backedUp, at, degraded, {}}; }
        static Status failed(BackupFailureKind failure) { return {Kind::failed, {}, false, std::move(failure)}; }
        static Status idle() { return {}; }
        static Status running() { return {Kind::running, {}, false, {}}; }
        static Status unresponsive() { return {Kind::unresponsive, {}, false, {}}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Services {
        Session& session;
        const Clock& clock;
        MainQueue& mainQueue;
        WorkerPool& pool;
        Ticker& ticker;
        // Where the last backups at quit run, apart from the routine jobs
        // queued on `pool` (tests may pass `pool` itself).
        WorkerPool& quitPool;
        // The file on pelk's side that keeps the failed backups
        // (`FailedBackups`) across restarts; none keeps them for this run.
        std::filesystem::path failedBackups = {};
    };

    BackupScheduler(Services services, Destinations destinations, Keys keys, BackupPolicy policy);
    ~BackupScheduler();
    BackupScheduler(const BackupScheduler&) = delete;
    BackupScheduler& operator=(const BackupScheduler&) = delete;

    void start();
    void stop();
    void tick();
    void backUpNow(std::optional<VaultArchive::SnapshotReason> reason);
    void backUpNow(std::optional<VaultArchive::SnapshotReason> reason, std::function<void(bool)> then);
    bool hasRewrapped(const Destination& destination) const;
    // Whether a job (a backup, a verification, a key change) is writing to
    // or reading a folder now.
    bool isWorking() const { return !m_jobs.empty(); }
    // `then` runs on the main queue once no job runs: a restore reads the
    // folders only after the backup that writes and thins them has ended.
    void whenIdle(std::function<void()> then);
    void drawerWasRestored();
    // The machine woke from sleep: the wall clock jumped over the sleep, in
    // which stale jobs were frozen too, so their grace starts again.
    void machineWoke();
    // The last backups while quitting: blocks for at most the quit budget
    // plus half a second per destination backed up.
    void finishBeforeQuit();

    const BackupPolicy& policy() const { return m_policy; }
    const std::map<std::string, Status>& statuses() const { return m_statuses; }
    // The last backup's failure by path, until a backup there succeeds.
    const std::map<std::string, BackupFailureKind>& backupFailures() const { return m_backupFailures; }
    // The failed backups kept across restarts, by path, each until a backup
    // there succeeds.
    const FailedBackups& keptFailures() const { return m_keptFailures; }

    // Set by the automatic backup.
    std::function<bool(const Destination&)> requiresRewrapFirst = [](const Destination&) { return false; };
    std::function<void()> onChange;
    std::function<void()> onAvailabilityChange;
    std::function<void()> onClockTick;
    std::function<void(const std::shared_ptr<Destination>&)> onInventoryChange;
    std::function<void()> onStart;
    std::function<void()> onRewrapFinished;

private:
    struct Job {
        std::int64_t generation = 0;
        Date startedAt;
        std::optional<Date> noticedStaleAt;
    };
    struct Kind {
        enum class Type { backUp, verify, rewrap } type = Type::backUp;
        std::optional<VaultArchive::SnapshotReason> reason;
        int runsLeft = 0;
        std::optional<VaultArchive::BackupKey> from;
        static Kind backUp(std::optional<VaultArchive::SnapshotReason> reason)
        {
            return {Type::backUp, reason, 0, std::nullopt};
        }
        static Kind verify(int runsLeft) { return {Type::verify, std::nullopt, runsLeft, std::nullopt}; }
        static Kind rewrap(const VaultArchive::BackupKey& from) { return {Type::rewrap, std::nullopt, 0, from}; }
    };
    struct JobResult {
        bool ok = false;
        std::optional<BackupOutcome> outcome;
        std::optional<Error> error;
    };
    struct Tick {
        VaultSession::BackupLending lending;
        BackupKeys keys;
        Date now;
    };

    // The lent drawer, the keys and the revision, when all are there: what
    // both a tick and the last backups need before they look at anything.
    struct Ready {
        VaultSession::BackupLending lending;
        BackupKeys keys;
        std::int64_t revision = 0;
    };
    std::optional<Ready> ready() const;
    void startJob(const std::shared_ptr<Destination>& destination, Kind kind, const Tick& tick);
    void finish(const std::shared_ptr<Destination>& destination, std::int64_t generation, const Kind& kind,
                const JobResult& result, bool connected);
    // Writes the failed backups to their file off the main thread, so that
    // they are shown after a restart too.
    void saveKeptFailures();
    BackupState stateFor(const Destination& destination, std::int64_t revision, const std::string& path) const;
    bool needsRewrap(const Destination& destination, const BackupKeys& keys, const std::string& path) const;

    Services m_services;
    Destinations m_destinations;
    Keys m_keys;
    BackupPolicy m_policy;

    std::optional<std::int64_t> m_observedRevision;
    std::optional<Date> m_lastWriteAt;
    std::map<std::string, Job> m_jobs;
    std::set<std::string> m_lookingForSnapshot;
    std::set<std::string> m_snapshotGone;
    std::set<std::string> m_owed;
    std::map<std::string, Date> m_lastVerificationRunAt;
    std::map<std::string, Status> m_statuses;
    std::map<std::string, BackupFailureKind> m_backupFailures;
    FailedBackups m_keptFailures;
    // The newest of them, which every save writes: saves on the pool in any
    // order leave the file as the last change left it.
    struct KeptFailuresFile {
        std::mutex mutex;
        FailedBackups latest;
    };
    std::shared_ptr<KeptFailuresFile> m_keptFailuresFile = std::make_shared<KeptFailuresFile>();
    std::vector<std::function<void()>> m_idleWaiters;
    bool m_ticking = false;
    std::set<std::string> m_forced;
    std::map<std::string, VaultArchive::SnapshotReason> m_reasons;
    std::set<std::string> m_rewrapped;
    std::optional<std::int64_t> m_keyGeneration;
    std::map<std::string, bool> m_lastAvailability;
    std::map<std::string, std::vector<std::function<void(bool)>>> m_asked;
    std::map<std::string, std::vector<std::function<void(bool)>>> m_bound;

    // Held weakly by everything that comes back later.
    std::shared_ptr<BackupScheduler*> m_self;
};

// The session as the scheduler reads it.
class VaultSessionBackupSource final : public BackupScheduler::Session {
public:
    explicit VaultSessionBackupSource(VaultSession& session) : m_session(session) { }
    std::optional<VaultSession::BackupLending> backupSource() const override { return m_session.backupSource(); }
    bool isUnlocked() const override { return m_session.isUnlocked(); }
    std::int64_t generation() const override { return m_session.generation(); }
    std::optional<Result<std::int64_t>> revision() const override;

private:
    VaultSession& m_session;
};

} // namespace pelk
