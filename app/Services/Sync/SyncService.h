#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches.
#ifndef Q_MOC_RUN
#include "app/Model/DelayedProgress.h"
#include "app/Model/OffMain.h"
#include "app/Services/Backup/BackupSyncPartner.h"
#include "app/Services/Sync/SyncBackup.h"
#include "app/Services/Sync/SyncDrawer.h"
#include "app/Services/Sync/SyncEventLog.h"
#include "app/Services/Sync/SyncServiceErrors.h"
#include "app/Services/SyncServiceRestoreNotice.h"

#include "core/Model/BackupError.h"
#include "core/Platform/Keychain.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/ScopeExit.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Platform/Volumes.h"
#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncReads.h"
#include "core/Vault/KeyManager.h"
#endif

namespace pelk {

class Strings;

class DefaultsStore;
class SessionEvents;
struct WorkTurn;

// The application side of sync: holds this computer's sync record, decides
// when a round runs, runs rounds and interactive jobs one at a time on the
// queue "pelk.sync", and publishes what they found. Main thread only; the
// worker queue touches only the stop flag, the session's cancellation and
// what the drawer lent it.
class SyncService final : public QObject, public BackupSyncPartner {
    Q_OBJECT

public:
    struct State {
        enum class Kind { failed, off, idle, syncing, disconnected };
        Kind kind = Kind::off;
        // failed: the catalogue key of what the user is shown
        // ("syncFolderMissing", ...), or empty and the error's own
        // description. Kept unworded, so a language chosen since the failure
        // speaks it.
        std::string reason;
        QString description;
        static State failed(std::string reason) { return {Kind::failed, std::move(reason), {}}; }
        static State failedDescribed(QString description) { return {Kind::failed, {}, std::move(description)}; }
        static State of(Kind kind) { return {kind, {}, {}}; }
        QString failureText(const Strings& strings) const;
        friend bool operator==(const State&, const State&) = default;
    };

    // This computer's membership: which group, in which folder. Present
    // exactly while sync is on.
    struct Record {
        Uuid groupId;
        QByteArray bookmark; // a FolderBookmark record of the chosen folder
        QString path;
        QString volumePath;
        friend bool operator==(const Record&, const Record&) = default;
    };
    using RestoreNotice = SyncServiceRestoreNotice;

    // Every dialog and hook, each with a real default, so the logic runs in
    // tests without dialogs.
    struct Callbacks {
        std::function<std::optional<std::filesystem::path>()> selectFolder;
        std::function<std::optional<std::string>(const QString& title, const QString& message)> askPassword;
        std::function<std::optional<std::string>(const QString& title, const QString& message)> askNewPassword;
        std::function<bool(const QString& title, const QString& message, const QString& button)> confirm;
        std::function<void(const QString& title, const QString& message)> tell;
        // When set, replaces the backup taken before merging or restoring.
        std::function<void(std::function<void(bool)>)> backUpFirst;
        SyncEngine::Checkpoint engineCheckpoint;
        std::function<std::pair<std::vector<Uuid>, std::set<Uuid>>()> samples;
        std::function<void()> onJoined;
        std::function<void()> whileWriting;
        std::function<void(const QString& report)> showDiagnostics;
        // Runs a job that reads a chosen folder while the user waits and
        // hands its result to `then` on the main thread; the backup flows'
        // waiting sheet stands here in the application. None: the job runs
        // off the main thread without a sheet.
        std::function<void(const std::filesystem::path& folder, std::function<Status()> job,
                           std::function<void(Status)> then)>
            reading;
        // Makes the sheet shown while set-up writes to the folder, without
        // Cancel; the backup flows' progress sheet stands here in the
        // application. None shows nothing.
        std::function<std::shared_ptr<DelayedProgress>(const QString& title, const QString& detail)> setUpSheet;
    };
    // The desktop's dialogs.
    static Callbacks defaultCallbacks(const Strings& strings);

    struct Environment {
        SyncDrawer& drawer;
        MainQueue& mainQueue;
        const Clock& clock;
        // The texts of its messages and dialogs.
        const Strings& strings;
        Keychain& keychain;
        DefaultsStore& defaults;
        const Volumes& volumes;
        SyncReads& reads;
        SyncBackup& backup; // outlives the service
        // Wake, the session back and the screen unlocked each start a round
        // once the service has started.
        SessionEvents& sessionEvents;
        std::string keysAccount;
        std::filesystem::path scratch;   // where received blobs land first
        std::filesystem::path container; // the application's data folder
        std::string deviceName;          // empty: named with the word for a computer
        Callbacks callbacks = defaultCallbacks(strings);
        SyncEngine::Timings timings = {};
        QStringList homes = SyncEventLog::userHomes();
        std::string keychainService = std::string(KeyManager::defaultService);
    };

    static constexpr double tickInterval = 1.0;
    static constexpr double quietAfterChange = 2.0;
    static constexpr double roundInterval = 60.0;
    static constexpr double workStartLimit = 60.0;
    static constexpr double eventSlice = 0.02;

    explicit SyncService(Environment environment, QObject* parent = nullptr);
    ~SyncService() override;
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // --- Published state
    const std::optional<Record>& record() const { return m_record; }
    const State& state() const { return m_state; }
    const std::optional<Date>& lastSyncedAt() const { return m_lastSyncedAt; }
    // The last round ended before sending, waiting on another computer's
    // files: this computer's changes were held back.
    bool heldBack() const { return m_heldBack; }
    const std::vector<SyncProblem>& problems() const { return m_problems; }
    std::int64_t pendingDownloads() const { return m_pendingDownloads; }
    // Monotonic time since when downloads wait without their number falling.
    const std::optional<MainQueue::Seconds>& pendingSince() const { return m_pendingSince; }
    const std::map<Uuid, QString>& deviceNames() const { return m_deviceNames; }
    std::int64_t deviceCount() const { return m_deviceCount; }
    bool waitingForBackup() const { return m_waitingForBackup; }
    const std::optional<RestoreNotice>& restoreNotice() const { return m_restoreNotice; }
    const std::optional<QString>& restoreStatus() const { return m_restoreStatus; }
    bool hasEvents() const { return m_hasEvents; }

    SyncEventLog& events() { return m_events; }
    Callbacks& callbacks() { return m_callbacks; }

    // --- Scheduling
    // Starts the once-a-second tick and follows the session's wake, return
    // and unlock; does nothing the second time.
    void start();
    // Starts one round now when the preconditions hold.
    void syncNow();
    // Runs `work` with the drawer open, asking the user to unlock first.
    void withOpenDrawer(std::function<void()> work);
    // The lines the settings' sync rows show.
    QStringList messages() const { return messages(m_strings, m_restoreStatus, m_problems, m_deviceNames); }
    bool needsSupport() const { return needsSupport(m_state, m_problems); }
    static QStringList messages(const Strings& strings, const std::optional<QString>& restoreStatus,
                                const std::vector<SyncProblem>& problems, const std::map<Uuid, QString>& deviceNames);
    // The failed state a round's error is shown as.
    static State failure(const Error& error);
    static bool needsSupport(const State& state, const std::vector<SyncProblem>& problems);
    // The folder a record's bookmark leads to, for the report; no events, no
    // state.
    std::optional<std::filesystem::path> resolveQuietly(const Record& record) const;

    // --- Records
    void save(std::optional<Record> record);
    void setRestoreNotice(std::optional<RestoreNotice> notice);
    [[nodiscard]] Result<std::optional<SecretBytes>> storedKey(const Uuid& group) const;
    [[nodiscard]] Status storeKey(const SecretBytes& key, const Uuid& group);
    // Removes the two defaults entries and the two keyring items of a
    // drawer account; never fails.
    static void forget(const std::string& keysAccount, DefaultsStore& defaults, Keychain& keychain,
                       const std::string& keychainService = std::string(KeyManager::defaultService));
    static std::optional<Record> decodeRecord(const QByteArray& json);
    static QByteArray encodeRecord(const Record& record);
    static std::optional<RestoreNotice> decodeNotice(const QByteArray& json);
    static QByteArray encodeNotice(const RestoreNotice& notice);

    // --- Checks shared with the report
    static bool isMounted(const Volumes& volumes, const QString& volumePath);
    static bool isTimedOut(const Error& error);
    static bool isKeychainClosed(const Error& error);

    // --- Interactive work
    // Runs `job` on the sync queue after stopping a running round and hands
    // its result to `then` on the main queue; the caller returns at once.
    // Fails with SyncFolderNotResponding when the queue does not start it
    // within 60 s, and with BackupError.cancelled when the drawer refused
    // it. `then` is not called once the service is gone.
    template <class T>
    void onWork(bool showingSetUp, std::function<Result<T>()> job, std::function<void(Result<T>)> then);
    // Notes the failure in the log and tells the user.
    void fail(const QString& title, const Error& error);
    // What the user is told of a folder still arriving or holding a damaged
    // file; nothing for other failures.
    static std::optional<QString> folderText(const Strings& strings, const Error& error);
    // A time as the user is shown it: the local date and minute.
    static QString shownTime(Date date);
    // The same under the sync title, unless the user called the job off.
    void failUnlessCancelled(const Error& error);
    // Turns sync off after the user confirms: marks this device as left,
    // forgets the key, the writer record and the record; keeps the log.
    void disableInteractively();
    // Calls `done` (when given) with whether sync was turned off.
    void turnOff(std::function<void(bool)> done = {});
    // The user gives this computer the password changed on another one.
    void adoptPasswordInteractively();
    // Shows, once, that another computer's restore replaced this drawer.
    void showRestoreNotice();
    // Turns sync on: asks for a folder, then starts a group there or joins
    // the one found.
    void enableInteractively();
    // Fails with SyncLocationError when sync may not keep its folder in
    // `chosen`; leaves no new folder behind.
    [[nodiscard]] static Status checkFolder(const Strings& strings, const std::filesystem::path& chosen,
                                            const std::vector<std::filesystem::path>& forbidden);
    // What a set-up that surveyed `survey` tells and ends with: a folder
    // still arriving, or groups none of which can be joined; nothing when it
    // starts a group or joins the newest readable one.
    static std::optional<QString> surveyRefusal(const Strings& strings, const SyncEngine::GroupSurvey& survey);
    // The join's password prompt, naming apart the groups beside that
    // cannot be joined.
    static QString joinMessage(const Strings& strings, const SyncEngine::GroupSurvey& survey);
    // When the group was restored since this drawer last belonged to it.
    static std::optional<Date> restoredSince(const std::optional<SyncDatabase::Lineage>& lineage, const Uuid& group,
                                             const std::filesystem::path& chosen);
    // The last step of set-up: writes this device's wrap, stores the key and
    // the record, binds the drawer and starts the first round.
    void turnOn(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key, bool founding,
                SyncDatabase::Discarding discarding, std::function<Status(SyncEngine&)> wrap,
                std::function<void(Status)> done);
    // The report for support: states, counts, sizes, dates, short ids and
    // file names; never a password, key or card content. Handed to `then`
    // once the sync queue has read the folder.
    void diagnostics(std::function<void(QString)> then);
    // Unlocks when needed, then shows the report.
    void showDiagnosticsInteractively();
    // The automatic backup's hook: its password changed to `password`.
    void backupPasswordChanged(const std::string& password);

    // --- What the backup flows ask of sync
    bool isEnabled() const override { return m_record.has_value(); }
    bool canTakeNewPassword() override;
    void takeNewPassword(const std::string& password, std::function<void(Result<bool>)> then) override;
    bool canRestoreAll() override;
    void backUpBeforeRestoring(std::function<void(bool)> then) override;
    void beginRestoreAll(std::function<void(Result<SyncStamp>)> then) override;
    void restoreAllEnded() override;
    void tell(const std::string& title, const std::string& message) override;
    bool confirm(const std::string& title, const std::string& message, const std::string& confirmTitle) override;

    // The once-a-second check; public for the tests' manual queue.
    void tick();

Q_SIGNALS:
    void recordChanged();
    void stateChanged();
    void lastSyncedAtChanged();
    void heldBackChanged();
    void problemsChanged();
    void pendingDownloadsChanged();
    void deviceNamesChanged();
    void deviceCountChanged();
    void waitingForBackupChanged();
    void restoreNoticeChanged();
    void restoreStatusChanged();
    void hasEventsChanged();

private:
    // The cancel flag a running round polls; shared with the worker.
    struct Stop {
        std::mutex lock;
        bool value = false;
        void set(bool v)
        {
            std::lock_guard guard(lock);
            value = v;
        }
        bool get()
        {
            std::lock_guard guard(lock);
            return value;
        }
    };
    struct CachedEngine {
        std::shared_ptr<SyncEngine> engine;
        std::int64_t generation = 0;
        std::filesystem::path folder;
    };
    struct Current {
        std::shared_ptr<SyncEngine> engine;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
    };
    struct Outcome {
        Result<SyncRoundReport> result;
        bool stopped = false; // the round's cancellation test stopped it
    };

    void setState(State state);
    void scheduleTick();
    std::optional<Current> currentEngine();
    // An engine of this device over `folder`, holding the approval given.
    Result<std::shared_ptr<SyncEngine>> buildEngine(const std::filesystem::path& folder, const Uuid& group,
                                                    SecretBytes key, const SyncDrawer::Source& source) const;
    std::optional<std::filesystem::path> resolve(const Record& record);
    void finish(Outcome outcome, const std::map<Uuid, SyncDeviceInfo>& names, std::int64_t generation);
    void backUp(const SyncStamp& epoch);
    void hand(const SyncRestoreApproval& approval);
    // The backup before a restore, given up after 600 s.
    void backUpBeforeMerging(VaultArchive::SnapshotReason reason, std::function<void(bool)> then);
    bool backupReady() const { return m_backup.isReady(); }
    // Set-up: tells the user `message` under the sync title and notes it.
    void told(const QString& message);
    // The set-up steps hold `busy` while they run; the last one's release
    // lets a new set-up begin.
    using Busy = std::shared_ptr<void>;
    void setUp(Busy busy);
    void createGroup(const std::filesystem::path& chosen, Busy busy);
    void joinGroup(const std::filesystem::path& chosen, const Uuid& group, const QString& message, Busy busy);
    void survey(const std::filesystem::path& chosen, Busy busy);
    void joinWithKey(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key,
                     const std::string& password, Busy busy);
    void joinFromLineage(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& groupKey,
                         const std::string& password, const std::optional<SyncDatabase::Lineage>& lineage, Busy busy);
    void joinSince(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& groupKey,
                   const std::string& password, const std::optional<Date>& restored, Busy busy);
    // Runs a job that reads the chosen folder through the `reading`
    // callback, or off the main thread when there is none.
    template <class T>
    void readFolder(const std::filesystem::path& folder, std::function<Result<T>()> job,
                    std::function<void(Result<T>)> then);
    // The writer record this device keeps in its keyring item, if any.
    std::optional<SyncWriterRecord> readWriter() const;
    void joinWork(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key,
                  const std::string& password, std::function<void(Status)> done);
    void setWaitingForBackup(bool waiting);
    // A password job: false when the group already opens with it.
    void rewrap(const std::shared_ptr<SyncEngine>& engine, const std::string& password,
                std::function<void(Result<bool>)> then);
    // Sets `flag` and answers the holder that clears it when the last copy
    // goes, unless the service went first.
    Busy hold(bool SyncService::*flag);
    // Turning off once the queue is drained; `closing` is held to the end.
    void turnOffDrained(const Busy& closing, const std::function<void(bool)>& done);
    // Forgets the key, the writer record and the record, and publishes off.
    void forgetMembership();
    // The user's adopted password opened the group: the backups follow it
    // and the engine takes it.
    void adoptOpened(const std::shared_ptr<SyncEngine>& engine, const std::string& password);
    // What the user is told when adopting the password failed.
    void adoptFailed(const Error& error);
    void setRestoreStatus(std::optional<QString> status);
    void note(const QString& text) { m_events.note(text); }
    KeyManager keys(const std::string& suffix) const;
    QString defaultsKey() const;
    QString noticeKey() const;
    void setHasEvents();
    // The set-up sheet, asked to appear after 0.4 s; none when not showing
    // set-up or when no sheet is given.
    std::shared_ptr<DelayedProgress> showSetUpSheet(bool showingSetUp);

    SyncDrawer& m_drawer;
    MainQueue& m_mainQueue;
    const Clock& m_clock;
    const Strings& m_strings;
    Keychain& m_keychain;
    DefaultsStore& m_defaults;
    const Volumes& m_volumes;
    SyncReads& m_reads;
    SyncBackup& m_backup;
    SessionEvents& m_sessionEvents;
    std::string m_keysAccount;
    std::string m_keychainService;
    std::filesystem::path m_scratch;
    std::filesystem::path m_container;
    std::string m_deviceName;
    SyncEngine::Timings m_timings;
    Callbacks m_callbacks;
    SyncEventLog m_events;

    std::optional<Record> m_record;
    State m_state;
    std::optional<Date> m_lastSyncedAt;
    bool m_heldBack = false;
    std::vector<SyncProblem> m_problems;
    std::int64_t m_pendingDownloads = 0;
    std::optional<MainQueue::Seconds> m_pendingSince;
    std::map<Uuid, QString> m_deviceNames;
    std::int64_t m_deviceCount = 0;
    bool m_waitingForBackup = false;
    std::optional<RestoreNotice> m_restoreNotice;
    std::optional<QString> m_restoreStatus;
    bool m_hasEvents = false;

    std::shared_ptr<Stop> m_stopRound = std::make_shared<Stop>();
    std::optional<CachedEngine> m_engine;
    bool m_running = false;
    bool m_again = false;
    bool m_closing = false;
    bool m_started = false;
    MainQueue::Pending m_tick;
    std::optional<std::int64_t> m_lastRevision;
    bool m_revisionSeen = false;
    std::optional<MainQueue::Seconds> m_changedAt;
    std::optional<MainQueue::Seconds> m_lastRoundAt;
    bool m_restoringAll = false;
    std::optional<SyncRestoreApproval> m_approvedRestore;
    std::optional<SyncStamp> m_backingUpFor;
    bool m_busy = false; // an interactive flow runs; guards re-entry

    // Last: joins the worker before what its jobs touch goes.
    SerialQueue m_work{"pelk.sync"};
};

// One job's turn on the sync queue: the worker starts it or the main thread
// withdraws it, never both.
struct WorkTurn {
    // The worker: true when it may run the job.
    bool start()
    {
        std::lock_guard guard(lock);
        started = !withdrawn;
        return started;
    }
    // The main thread: true when the job will never run.
    bool withdraw()
    {
        std::lock_guard guard(lock);
        withdrawn = !started;
        return withdrawn;
    }

private:
    std::mutex lock;
    bool started = false;
    bool withdrawn = false;
};

template <class T>
void SyncService::onWork(bool showingSetUp, std::function<Result<T>()> job, std::function<void(Result<T>)> then)
{
    m_stopRound->set(true);
    auto admission = m_drawer.admit();
    auto turn = std::make_shared<WorkTurn>();
    // Called once on the main queue: with the job's result, or when the
    // queue did not start the job in time. The sheet goes on either way.
    // Main thread only; emptied by its call, so what `then` holds goes
    // with the answer, not with the withdrawal's timer.
    std::weak_ptr<Stop> alive = m_stopRound;
    auto answer = std::make_shared<std::function<void(Result<T>)>>(
        [sheet = showSetUpSheet(showingSetUp), alive, then = std::move(then)](Result<T> result) {
            if (sheet)
                sheet->dismiss();
            if (alive.lock() && then)
                then(std::move(result));
        });
    MainQueue::Pending limit =
        m_mainQueue.postAfter(MainQueue::Seconds(workStartLimit),
                              [turn, admission, answer, notResponding = SyncFolderNotResponding(m_strings)] {
                                  if (!turn->withdraw())
                                      return;
                                  if (admission)
                                      admission->release();
                                  if (auto call = std::exchange(*answer, {}))
                                      call(notResponding);
                              });
    m_work.async([turn, admission, limit, answer, &main = m_mainQueue, stop = m_stopRound, job = std::move(job)] {
        const bool started = turn->start();
        stop->set(false);
        if (!started)
            return;
        auto result = std::make_shared<Result<T>>(admission ? job() : Result<T>(BackupError::cancelled()));
        if (admission)
            admission->release();
        main.post([answer, result] {
            if (auto call = std::exchange(*answer, {}))
                call(std::move(*result));
        });
        // Only now: until its answer is posted, a turn keeps a live job on
        // the main queue, which tells a test's drain that work is under way.
        limit.cancel();
    });
}

} // namespace pelk
