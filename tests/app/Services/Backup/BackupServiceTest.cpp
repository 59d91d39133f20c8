/*
 * Runs the interactive flows of BackupService: turning automatic backup on and off, changing its
 * password, exporting, restoring, and choosing or removing an offsite folder. A test queues the
 * answers of the dialogs, the app lock and the sync side, calls one flow, and then compares the
 * recorded alerts, sheets and calls. The vault session and the automatic backup are real, while
 * the destination backed up to and the session the scheduler looks at are scripted. The flows go
 * on through Qt's global thread pool, the scheduler's own pool and a manual main queue, so a test
 * has to drain the right ones, with settle, finishWaits or drainUntil, before it looks at the
 * outcome.
 */
#include "app/Services/Backup/BackupService.h"

#include "app/Design/Strings.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "app/Services/Backup/ProgressWait.h"

#include "core/Vault/VaultError.h"
#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/SystemError.h"

#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/app/Services/Backup/SnapshotFiles.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/ScriptedBackupDialogs.h"

#include <QThreadPool>

#include <chrono>
#include <deque>
#include <fstream>
#include <thread>

namespace pelk::test::backupServiceTest {
namespace {

namespace fs = std::filesystem;

// The app lock as the flows see it, answering from a script.
class ScriptedLock final : public BackupService::Lock {
public:
    explicit ScriptedLock(VaultSession& session) : m_session(session) { }
    bool isLocked() const override { return locked; }
    // Answers within the call and leaves `locked` as it is, so a test that set it stays locked
    // after a successful unlock, and the next flow that needs the drawer asks again.
    void unlock(std::function<void(bool)> completion) override
    {
        ++unlocks;
        completion(opens);
    }
    void restore(const std::shared_ptr<StagedRestore>&, const VaultRestore::PrepareStaged& prepare,
                 LockSession::Committed then) override
    {
        // Records whether the flow passed a step to run on the staged drawer. A restore of every
        // computer passes one, an ordinary restore does not. The length of the list is also the
        // number of commits tried.
        prepares.push_back(static_cast<bool>(prepare));
        // Each commit uses up one answer, so a test queues as many as it expects: front() on an
        // empty deque is undefined. The answer is taken off before `then` runs, because a
        // postponed commit may lead to another call that needs the next one.
        auto next = answers.front();
        answers.pop_front();
        then(next);
    }
    VaultSession& session() override { return m_session; }

    bool locked = false;
    bool opens = true;
    int unlocks = 0;
    // Either a report, which ends the restore well, or an error such as restorePostponed.
    std::deque<Result<RestoreReport>> answers;
    std::vector<bool> prepares;

private:
    VaultSession& m_session;
};

// The sync side, scripted and recorded; at first a drawer without a sync
// group.
class ScriptedSync final : public BackupSyncPartner {
public:
    bool isEnabled() const override { return enabled; }
    bool canTakeNewPassword() override { return canTake; }
    void takeNewPassword(const std::string& password, std::function<void(Result<bool>)> then) override
    {
        // The password is recorded first and onTake runs before the answer, so a test can change
        // the state between the sync side taking the password and the flow going on.
        taken.push_back(password);
        if (onTake)
            onTake();
        then(rewraps);
    }
    bool canRestoreAll() override { return canRestore; }
    void backUpBeforeRestoring(std::function<void(bool)> then) override
    {
        // Counted whether or not the answer is held back, so `backUps` says how often the flow
        // asked.
        ++backUps;
        if (holdBackUp)
            held = std::move(then);
        else
            then(backUpAnswer);
    }
    void beginRestoreAll(std::function<void(Result<SyncStamp>)> then) override
    {
        ++begun;
        then(SyncStamp{});
    }
    void restoreAllEnded() override { ++ended; }
    void tell(const std::string& title, const std::string& message) override { told.emplace_back(title, message); }
    bool confirm(const std::string& title, const std::string& message, const std::string&) override
    {
        // Recorded before answering, so a question that was declined shows up as well. The title
        // of the confirming button is not kept.
        confirmed.emplace_back(title, message);
        return confirmAnswer;
    }

    bool enabled = false;
    bool canTake = true;
    // What takeNewPassword answers on success.
    bool rewraps = false;
    bool canRestore = false;
    bool backUpAnswer = true;
    // The backup answers when the test calls `held`.
    bool holdBackUp = false;
    std::function<void(bool)> held;
    bool confirmAnswer = false;
    std::function<void()> onTake;
    std::vector<std::string> taken;
    int backUps = 0;
    int begun = 0;
    int ended = 0;
    std::vector<std::pair<std::string, std::string>> told;
    std::vector<std::pair<std::string, std::string>> confirmed;
};

// Questions that ask whatever `to` holds when they are asked.
BackupService::Questions forwardingTo(BackupService::Questions& to)
{
    // Holding `to` by reference lets a test replace a question after the service was built, where
    // a copy would keep the callbacks of that moment. `to` therefore has to outlive the result:
    // the fixture declares `questions` before `service`.
    return {
        .askBackupPassword = [&to](const QString& title, const QString& message,
                                   bool confirming) { return to.askBackupPassword(title, message, confirming); },
        .confirm = [&to](const QString& title, const QString& message,
                         const QString& confirmTitle) { return to.confirm(title, message, confirmTitle); },
        .waitForBackup =
            [&to](bool allComputers, const BackupService::Start& start, std::function<void(std::optional<bool>)> then) {
                to.waitForBackup(allComputers, start, std::move(then));
            },
        .selectOffsiteFolder = [&to] { return to.selectOffsiteFolder(); }};
}

// Builds the pair that ScriptedSync records in `told` and `confirmed` from two string keys. Those
// are std::string, unlike the QString titles of the dialogs.
std::pair<std::string, std::string> said(const char* title, const char* message)
{
    // In English whatever the fixture uses, so comparisons hold as long as the service speaks
    // English too.
    const Strings strings{AppLanguage::english};
    return {strings.say(title).toStdString(), strings.say(message).toStdString()};
}

// There are two sessions here. The flows and the lock work on the fixture's real `session`, while
// automatic backup looks at `schedulerSession`, so a test that needs both open unlocks each.
// Members stand in the order in which they depend on each other, with the service after all it
// refers to.
class BackupServiceTest : public VaultSessionFixture {
protected:
    void SetUp() override
    {
        VaultSessionFixture::SetUp();
        ASSERT_OK(folder.prepare());
        // One snapshot in a prepared folder, which scriptRestore hands out as the file chosen in
        // the open panel.
        snapshot = writeSnapshot(folder, 1'700'000'300'000, 1);
        // Only the password question is scripted for every test. It takes one entry from
        // backupPasswords per question, with nullopt for a cancelled one, so a test has to queue
        // as many as will be asked. The other questions go to the scripted dialogs.
        questions.askBackupPassword = [this](const QString& title, const QString&, bool confirming) {
            asked.push_back({title, confirming});
            auto next = backupPasswords.front();
            backupPasswords.pop_front();
            return next;
        };
    }
    void TearDown() override
    {
        // A backup left on hold would keep the pool busy and settle waiting.
        a->hold(false);
        settle();
    }

    void settle()
    {
        // Drains the scheduler's pool and the main queue in turn, since an answer can start
        // another job. It does not wait for Qt's global pool, which finishWaits does, and it must
        // not be called while a is on hold.
        for (int round = 0; round < 6; ++round) {
            pool.waitUntilIdle();
            mainQueue.runUntilIdle();
        }
    }

    // Runs every wait to its end: the jobs on the pool and what they post
    // on the main queue.
    void finishWaits()
    {
        // Runs until both are empty at once, because something posted on the main queue may start
        // a job that posts again. Asking for zero seconds leaves out what is due later, so a
        // pending time limit does not keep the loop going.
        do {
            QThreadPool::globalInstance()->waitForDone();
            mainQueue.runUntilIdle();
        } while (QThreadPool::globalInstance()->activeThreadCount() > 0
                 || mainQueue.waitingWithin(MainQueue::Seconds(0)) > 0);
    }
    bool checksEnded()
    {
        // False when the check has not ended by the time drainUntil gives up.
        return drainUntil(mainQueue, [this] { return !progressWait.isWaiting(); });
    }
    // The sheet of the wait for the backup before a restore, once there.
    std::shared_ptr<ScriptedBackupDialogs::SheetRecord> backingUpSheet() const
    {
        // Takes the first sheet with this title, dismissed or not. A test that runs a second flow
        // therefore clears dialogs.sheets beforehand, or it would get the old sheet.
        for (const auto& sheet : dialogs.sheets)
            if (sheet->title == strings.say("restoreAllBackingUpTitle"))
                return sheet;
        return nullptr;
    }
    // Runs the flow until it waits under the backing-up sheet.
    std::shared_ptr<ScriptedBackupDialogs::SheetRecord> waitingSheet()
    {
        // A null result means the sheet did not appear, so callers check it before use.
        if (!drainUntil(mainQueue, [this] { return backingUpSheet() != nullptr; }))
            return nullptr;
        return backingUpSheet();
    }

    std::vector<std::int64_t> storedGenerations()
    {
        std::vector<std::int64_t> generations;
        // A keychain that cannot be read gives an empty list here, the same as one without keys.
        for (const auto& key : automatic.keychain().load().valueOr({}))
            generations.push_back(key.generation);
        return generations;
    }

    // Runs a restore flow from the snapshot to its confirmation and commit.
    void scriptRestore(std::initializer_list<int> buttons)
    {
        // Assigning replaces what an earlier flow in the same test left unused. Each alert takes
        // one button: the first 0 picks the snapshot, the second confirms the restore, and a
        // further one answers the message at the end.
        dialogs.openAnswers = {snapshot};
        dialogs.buttons = buttons;
        dialogs.passwords = {std::string("right")};
    }

    ScriptedBackupDialogs dialogs;
    // The dialogs' own questions until a test scripts one.
    BackupService::Questions questions = BackupService::dialogQuestions(strings, dialogs);
    ScriptedSync sync;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    ProgressWait progressWait{*securityScopes};
    ScriptedLock lock{*session};
    // Separate from `session`: locking one does not lock the other.
    ScriptedSession schedulerSession;
    ManualTicker ticker;
    WorkerPool pool{2, "backup-service-test"};
    std::shared_ptr<ScriptedDestination> a =
        std::make_shared<ScriptedDestination>("/here/pelk Backups/W", schedulerSession, clock);
    MemoryDefaults defaults;
    FakeVolumes volumes;
    BackupDestination::Registry registry{mainQueue};
    // The drawer counts as lying in home/pelk/pelk under the temporary directory. Nothing here
    // creates that folder, so the tests that choose an offsite folder do it themselves.
    OffsiteBackup offsite{
        OffsiteBackup::Services{.defaults = defaults, .volumes = volumes, .registry = registry, .clock = clock},
        strings, "vault-root-key", dir / "home" / "pelk" / "pelk", writerA};
    // Starts switched off. enable() stores a key and leads to a first backup, so tests settle
    // after it before they count or hold backups.
    AutomaticBackup automatic{
        BackupScheduler::Services{.session = schedulerSession,
                                  .clock = clock,
                                  .mainQueue = mainQueue,
                                  .pool = pool,
                                  .ticker = ticker,
                                  .quitPool = pool},
        strings,
        false,
        [](bool) {},
        BackupKeychain(KeyManager(keychain, std::string(KeyManager::defaultService), "vault-root-key.backup-keys")),
        [this] { return std::vector<std::shared_ptr<BackupScheduler::Destination>>{a}; },
        BackupPolicy{},
        offsite};
    fs::path snapshot;
    BackupFolder folder{dir / "Disk", writerA};
    int stagings = 0;
    // The staging step is replaced: it counts its calls and prepares an empty drawer without
    // reading the snapshot or looking at the password. The tests are about the order of the flow,
    // not about what a snapshot contains.
    BackupService service{
        BackupService::Services{
            .strings = strings,
            .sync = sync,
            .questions = forwardingTo(questions),
            .lock = lock,
            .dialogs = dialogs,
            .progressWait = progressWait,
            .securityScopes = *securityScopes,
            .mainQueue = mainQueue,
            .clock = clock,
            .stageSnapshot = [this](Vault& vault, const fs::path&, const std::string&, const VaultSession::IsCancelled&,
                                    const VaultSession::Progress&) -> Result<std::shared_ptr<StagedRestore>> {
                ++stagings;
                return VaultRestore(vault).prepareEmpty();
            },
            .terminate = {}},
        automatic};
    // Used by the question set in SetUp, which runs after all members exist, so they may stand
    // behind the service.
    std::deque<std::optional<std::string>> backupPasswords;
    std::vector<std::pair<QString, bool>> asked;
};

TEST_F(BackupServiceTest, TurningOnAsksForAPasswordOnlyWithoutStoredKeysAndTurningOffNeverUnlocks)
{
    std::vector<bool> states;
    auto record = [&](bool state) { states.push_back(state); };

    // The first attempt is cancelled and has to report false, the second stores the key.
    backupPasswords = {std::nullopt, std::string("first password")};
    service.setAutomaticBackup(true, record); // cancelled
    EXPECT_FALSE(automatic.isEnabled());
    service.setAutomaticBackup(true, record);
    EXPECT_TRUE(automatic.isEnabled());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::pair(strings.say("backupPasswordTitle"), true));
    // A single key of generation 1: the cancelled attempt stored nothing.
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1}));

    lock.locked = true;
    service.setAutomaticBackup(false, record);
    EXPECT_EQ(lock.unlocks, 0);
    EXPECT_FALSE(automatic.isEnabled());

    service.setAutomaticBackup(true, record); // unlocks, then enables with the stored keys
    EXPECT_EQ(lock.unlocks, 1);
    EXPECT_TRUE(automatic.isEnabled());
    // Still two questions, so the stored key was used again.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(states, (std::vector<bool>{false, true, false, true}));

    lock.opens = false;
    // The scripted lock is still locked, so this asks to unlock once more. The refusal is reported
    // as false, which lets a switch in the settings go back.
    service.setAutomaticBackup(true, record);
    EXPECT_EQ(states.back(), false);
}

TEST_F(BackupServiceTest, APasswordChangeFollowsSyncAndSaysWhenBackupsStayBehind)
{
    ASSERT_OK(automatic.enable("old"));
    sync.enabled = true;
    sync.rewraps = true;

    sync.canTake = false;
    service.changeBackupPasswordInteractively();
    // Refused before a password is asked for, so nobody types one that cannot be used.
    EXPECT_TRUE(dialogs.passwordQuestions.empty());
    ASSERT_EQ(sync.told.size(), 1u);
    EXPECT_EQ(sync.told[0], said("changeBackupPasswordTitle", "syncPasswordNeedsFolder"));

    sync.canTake = true;
    dialogs.passwords = {std::string("new")};
    service.changeBackupPasswordInteractively();
    EXPECT_EQ(dialogs.passwordConfirming, (std::vector<bool>{true}));
    EXPECT_EQ(sync.taken, (std::vector<std::string>{"new"}));
    // The new password gets the next generation, and the key of the old one is kept beside it.
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(sync.told.back(), said("syncSection", "syncPasswordChangedNote"));
    settle();

    // The sync key follows, then the backup change is refused.
    sync.onTake = [&] { automatic.disable(); };
    dialogs.passwords = {std::string("newer")};
    // Automatic backup is switched off from within takeNewPassword, so sync already has the new
    // password when the backup side turns it down. The user is told that backups stayed behind,
    // through the sync side and not through an alert.
    service.changeBackupPasswordInteractively();
    EXPECT_EQ(sync.told.back(), said("changeBackupPasswordTitle", "syncBackupPasswordBehind"));
    EXPECT_TRUE(dialogs.alerts.empty());
}

// An export job that leaves three attachments out.
class ThreeMissing final : public PortableExportJob {
public:
    // Nothing to approve, so the export asks no question about failures and only the missing count
    // reaches the closing message.
    std::vector<PortableAttachmentFailure> failures() const override { return {}; }
    Status approveFailures(const std::vector<PortableAttachmentFailure>&) override { return success(); }
    std::int64_t missingCount() const override { return 3; }
    Status write(const fs::path& destination, const std::string&, const IsCancelled&, const Progress&) override
    {
        // Leaves a real file, so the test can see that the export wrote to the chosen path.
        writeFile(destination, "archive");
        return success();
    }
};

TEST_F(BackupServiceTest, AnExportIsNamedByTheDayAndReportsTheAttachmentsLeftOut)
{
    ASSERT_OK(session->unlock(true));
    // The exporter is set on the session the flow uses, so the rest of the export path runs as
    // usual around the scripted job.
    session->setPortableExporter(
        [](const BackupSource&, const PortableExportJob::IsCancelled&) -> Result<std::unique_ptr<PortableExportJob>> {
            return std::unique_ptr<PortableExportJob>(std::make_unique<ThreeMissing>());
        });
    service.exportInteractively(); // the save panel is cancelled
    ASSERT_EQ(dialogs.saves.size(), 1u);
    // The day comes from the manual clock, not from the machine's date.
    EXPECT_EQ(dialogs.saves[0].proposedName, "pelk-backup-" + RestoreFlow::day(clock.now()));
    EXPECT_EQ(dialogs.saves[0].suffix, "pelk");
    EXPECT_TRUE(dialogs.passwordQuestions.empty());
    EXPECT_FALSE(service.isExporting());

    const fs::path target = dir / "out.pelk";
    dialogs.saveAnswers = {target};
    dialogs.passwords = {std::string("export password")};
    service.exportInteractively();
    // The call returns while the job is still running, and the end is reported through the main
    // queue.
    EXPECT_TRUE(service.isExporting());
    ASSERT_TRUE(drainUntil(mainQueue, [this] { return !service.isExporting(); }));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(dialogs.passwordConfirming, (std::vector<bool>{true}));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, strings.say("exportDoneTitle"));
    EXPECT_EQ(dialogs.alerts[0].message, strings.say("exportDoneMessage", "out.pelk") + "\n\n"
                                             + strings.say("portableMissingExport", Strings::Count{3}));
    EXPECT_TRUE(dialogs.sheets.back()->dismissed);
    EXPECT_FALSE(service.isExporting());
}

TEST_F(BackupServiceTest, ARestoreOfEveryComputerNeedsTheFolderAndAskWhenNoBackupWasMade)
{
    sync.enabled = true;

    sync.canRestore = false;
    service.importInteractively();
    finishWaits();
    // Without the folder the flow ends before the open panel, with a message from the sync side.
    EXPECT_EQ(sync.told, (std::vector{said("restoreAllTitle", "restoreAllNeedsFolder")}));
    EXPECT_TRUE(dialogs.opens.empty());

    // The backup answers false at once: no waiting alert, straight to the
    // question, and declining it changes nothing.
    sync.canRestore = true;
    sync.backUpAnswer = false;
    // Two buttons are enough, one for picking the snapshot and one for confirming. The question
    // about the unfinished backup goes to sync.confirm, so it is found in sync.confirmed and not
    // among the dialog titles.
    scriptRestore({0, 0});
    service.importInteractively();
    finishWaits();
    EXPECT_EQ(sync.backUps, 1);
    EXPECT_EQ(sync.confirmed, (std::vector{said("syncBackupUnfinishedTitle", "restoreAllBackupUnfinished")}));
    EXPECT_EQ(sync.begun, 0);
    EXPECT_TRUE(lock.prepares.empty());
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("restoreAllTitle")}));

    // Accepted: the restore is marked in the restored drawer and sync is told
    // it ended.
    sync.confirmAnswer = true;
    // One commit is expected, so one answer. The attempt declined above did not reach the lock.
    lock.answers = {RestoreReport{}};
    dialogs.alerts.clear();
    scriptRestore({0, 0, 0});
    service.importInteractively();
    finishWaits();
    EXPECT_EQ(sync.begun, 1);
    // True because a restore of every computer hands the lock a step that marks the staged drawer.
    EXPECT_EQ(lock.prepares, (std::vector<bool>{true}));
    // Sync has to hear of the end once for the one begin.
    EXPECT_EQ(sync.ended, 1);
    EXPECT_EQ(dialogs.alerts.back().title, strings.say("importDoneTitle"));
}

TEST_F(BackupServiceTest, ABackupThatDoesNotAnswerInTenMinutesCountsAsNotMade)
{
    // The backup before the restore is made by the scheduler, which goes by this session.
    schedulerSession.unlocked = true;
    ASSERT_OK(automatic.enable("password"));
    settle(); // the first backup
    a->forgetCalls();
    a->hold(true); // the next never finishes
    std::vector<QString> confirmed;
    // Declines to restore without a backup, so the flow must end there without a commit.
    questions.confirm = [&](const QString& title, const QString&, const QString&) {
        confirmed.push_back(title);
        return false;
    };
    scriptRestore({0, 0});
    service.importInteractively();
    // The restore waits under a sheet while the main queue goes on: the
    // flow has handed the wait its continuation and returned.
    const auto sheet = waitingSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet can be there before the job has begun on its pool thread, so the test waits for
    // the job before it moves the time on.
    ASSERT_TRUE(a->waitForCalls("backUp", 1)) << "the backup before the restore never began";
    EXPECT_EQ(sheet->detail, strings.say("restoreBackingUpMessage"));
    EXPECT_TRUE(sheet->cancellable);
    EXPECT_EQ(sheet->shownAfter, ProgressWait::showDelay);
    // The limit runs on the main queue's time, so no real waiting is needed. One second short of
    // it nothing may have changed, and the next second ends the wait.
    mainQueue.advance(BackupService::backupBeforeRestoreLimit - 1);
    EXPECT_FALSE(sheet->dismissed);
    EXPECT_TRUE(confirmed.empty());
    mainQueue.advance(1);
    // Not settle: a is still on hold, and waiting for the scheduler's pool would not end before
    // TearDown releases it.
    finishWaits();
    EXPECT_TRUE(sheet->dismissed);
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("replaceTitle")}));
    EXPECT_EQ(confirmed, (std::vector<QString>{strings.say("syncBackupUnfinishedTitle")}));
    EXPECT_TRUE(lock.prepares.empty());
    ASSERT_EQ(a->backUps().size(), 1u);
    // The one backup that began is the one for the restore and not a leftover of the first.
    EXPECT_EQ(a->backUps()[0].reason, VaultArchive::SnapshotReason::beforeRestore);
}

// What the restore stands on is looked at again when the backup answers:
// a drawer locked meanwhile, even one opened again, ends it without a word.
TEST_F(BackupServiceTest, ADrawerLockedWhileTheBackupRanEndsTheRestore)
{
    // The real session has to be open, since the second case locks and opens it again.
    ASSERT_OK(session->unlock(true));
    schedulerSession.unlocked = true;
    ASSERT_OK(automatic.enable("password"));
    settle();
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    // In the second case the drawer is open when the backup answers, so asking only whether it is
    // locked now would let the restore go on. The flow has to notice that it was locked in
    // between.
    const std::vector<Case> cases = {
        {"locked", [&] { lock.locked = true; }},
        {"locked and opened again",
         [&] {
             session->lock(LockReason::appLock);
             ASSERT_OK(session->unlock(true));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->forgetCalls();
        a->hold(true);
        dialogs.alerts.clear();
        // Without this the second case would be given the dismissed sheet of the first.
        dialogs.sheets.clear();
        scriptRestore({0, 0});
        service.importInteractively();
        const auto sheet = waitingSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(a->waitForCalls("backUp", 1));
        c.meanwhile();
        // The backup succeeds, so what ends the restore is the lock and not a missing backup.
        a->hold(false); // the backup is made
        finishWaits();
        settle();
        EXPECT_TRUE(sheet->dismissed);
        EXPECT_TRUE(lock.prepares.empty()) << "the drawer was replaced";
        // Just the two alerts from before the wait: nothing explains the end.
        EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("replaceTitle")}));
        // ScriptedLock does not reset itself, and the next case has to start unlocked.
        lock.locked = false;
    }
}

// A restore of every computer stops when sync was turned off while the
// backup ran, and Cancel on the sheet ends it without a word.
TEST_F(BackupServiceTest, ARestoreOfEveryComputerStopsOnCancelOrWhenSyncWasTurnedOff)
{
    sync.enabled = true;
    sync.canRestore = true;
    // The backup answers only when the test calls sync.held, which leaves time to press Cancel or
    // to turn sync off.
    sync.holdBackUp = true;

    scriptRestore({0, 0});
    service.importInteractively();
    auto sheet = waitingSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->detail, strings.say("restoreAllBackingUpMessage"));
    sheet->pressCancel();
    EXPECT_TRUE(sheet->dismissed);
    sync.held(true); // too late: the wait has ended
    finishWaits();
    // The late answer says the backup was made, and it still must not start the restore.
    EXPECT_EQ(sync.begun, 0);
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("restoreAllTitle")}));

    dialogs.alerts.clear();
    dialogs.sheets.clear();
    // A third button this time, for the message that sync was turned off.
    scriptRestore({0, 0, 0});
    service.importInteractively();
    sheet = waitingSheet();
    ASSERT_NE(sheet, nullptr);
    sync.enabled = false;
    // Successful, so the restore stops for the changed setting alone.
    sync.held(true);
    finishWaits();
    EXPECT_TRUE(sheet->dismissed);
    EXPECT_EQ(sync.begun, 0);
    EXPECT_TRUE(lock.prepares.empty());
    ASSERT_EQ(dialogs.alerts.size(), 3u);
    EXPECT_EQ(dialogs.alerts[2].message, strings.say("restoreAllSyncOff"));
}

// "Back Up Now" then at once "Restore…": a backup under way writes and thins
// the folder the restore would list and read, so the restore lists nothing
// and reads nothing until it has ended, waiting under a sheet, and then
// restores as if it had been asked for then.
TEST_F(BackupServiceTest, ARestoreAskedForWhileABackupRunsWaitsForItAndThenRestores)
{
    ASSERT_OK(session->unlock(true));
    schedulerSession.unlocked = true;
    ASSERT_OK(automatic.enable("password"));
    settle();
    // Forgets the first backup made by enable(), so that the counts below begin with the one asked
    // for by hand.
    a->forgetCalls();
    a->hold(true);
    automatic.backUpNow();
    // Makes sure the job really runs, and is not just queued, when the restore is asked for.
    ASSERT_TRUE(a->waitForCalls("backUp", 1)) << "the backup never began";

    lock.answers = {RestoreReport{}};
    scriptRestore({0, 0, 0});
    service.importInteractively();
    const auto sheet = waitingSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->cancellable);
    EXPECT_TRUE(dialogs.opens.empty()) << "the folders were listed while the backup wrote them";
    EXPECT_EQ(stagings, 0);
    EXPECT_EQ(a->backUps().size(), 1u);

    a->hold(false);
    // Lets the wait end and the restore take its next steps. They cross several pools, so the loop
    // below goes on until the closing alert is there.
    finishWaits();
    // The restore goes on through the pools and the main queue (its own
    // backup first, then the staging) at whatever pace the machine allows.
    ASSERT_TRUE(drainUntil(mainQueue, [this] {
        // back() needs a list that is not empty, hence the order of the two conditions.
        return !dialogs.alerts.empty() && dialogs.alerts.back().title == strings.say("importDoneTitle");
    })) << "the restore never ended";
    settle();
    EXPECT_TRUE(sheet->dismissed);
    EXPECT_EQ(dialogs.opens.size(), 1u);
    // The snapshot was staged once, after the wait, and not a second time when the flow took up
    // again.
    EXPECT_EQ(stagings, 1);
    EXPECT_EQ(lock.prepares, (std::vector<bool>{false}));
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().title, strings.say("importDoneTitle"));
    // The backup asked for, then the one the restore makes first.
    ASSERT_EQ(a->backUps().size(), 2u);
    EXPECT_EQ(a->backUps()[1].reason, VaultArchive::SnapshotReason::beforeRestore);

    // Cancel on the sheet ends the restore before it began.
    a->forgetCalls();
    a->hold(true);
    dialogs.sheets.clear();
    dialogs.alerts.clear();
    // The number of open panels so far. An unchanged number at the end shows that the cancelled
    // restore did not get as far as choosing a file.
    const auto opened = dialogs.opens.size();
    automatic.backUpNow();
    ASSERT_TRUE(a->waitForCalls("backUp", 1));
    scriptRestore({0, 0, 0});
    service.importInteractively();
    const auto cancelled = waitingSheet();
    ASSERT_NE(cancelled, nullptr);
    // Cancelled before the backup is released, so its end finds nobody waiting and must not start
    // the restore.
    cancelled->pressCancel();
    a->hold(false);
    finishWaits();
    settle();
    EXPECT_EQ(dialogs.opens.size(), opened);
    EXPECT_EQ(stagings, 1);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(BackupServiceTest, APostponedCommitBacksUpOnce)
{
    ASSERT_OK(automatic.enable("password"));
    // The first backup ends before the restore is asked for.
    settle();
    int waits = 0;
    // Answers at once that the backup was made and counts how often the flow asks for one.
    questions.waitForBackup = [&](bool, const auto&, auto then) {
        ++waits;
        then(true);
    };
    // The first commit is postponed and the second succeeds. The flow has to try again with the
    // backup it already has, so there are two commits but one wait.
    lock.answers = {VaultError::restorePostponed(1), RestoreReport{}};
    scriptRestore({0, 0, 0, 0});
    service.importInteractively();
    finishWaits();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(lock.prepares, (std::vector<bool>{false, false}));
    EXPECT_EQ(dialogs.alerts.back().title, strings.say("importDoneTitle"));

    // Cancelling the wait ends the restore without a message.
    questions.waitForBackup = [](bool, const auto&, auto then) { then(std::nullopt); };
    dialogs.alerts.clear();
    scriptRestore({0, 0});
    // No answer is queued for the lock, because a cancelled wait must not reach the commit.
    service.importInteractively();
    finishWaits();
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("replaceTitle")}));
}

TEST_F(BackupServiceTest, AnOffsiteFolderOnTheDrawersDiskCanBeSwappedOrAcceptedAndARefusedOneAsksAgain)
{
    ASSERT_OK(automatic.enable("password"));
    settle();
    const fs::path same = dir / "same";
    fs::create_directories(same);
    fs::create_directories(dir / "home" / "pelk" / "pelk");
    // One entry for each time the panel opens. The final nullopt cancels it, which is what ends a
    // flow that asks again after every refusal.
    std::deque<std::optional<fs::path>> panels = {same, dir / "home" / "pelk", std::nullopt};
    questions.selectOffsiteFolder = [&]() -> std::optional<fs::path> {
        auto next = panels.front();
        panels.pop_front();
        return next;
    };
    // Swap the folder on the drawer's disk; the drawer's own folder is
    // refused; then the panel is cancelled.
    dialogs.buttons = {1, 0};
    // The first folder raises the warning about the shared disk, and button 1 opens the panel
    // again. The second folder is refused, button 0 closes that message, and the third panel is
    // cancelled. Two folders were checked, hence two sheets below.
    service.chooseOffsiteInteractively();
    EXPECT_TRUE(progressWait.isWaiting()) << "the check answers from the main queue, after the call";
    EXPECT_TRUE(dialogs.alerts.empty());
    ASSERT_TRUE(checksEnded());
    EXPECT_TRUE(panels.empty());
    ASSERT_EQ(dialogs.titles(), (QStringList{strings.say("offsiteSameVolume"), strings.say("offsiteRejectedTitle")}))
        << dialogs.titles().join(" | ").toStdString() << " / ";
    EXPECT_FALSE(dialogs.alerts[1].message.isEmpty());
    // The check makes the backup folder inside the chosen one to try it out, so a folder that is
    // not kept has to be cleared again.
    EXPECT_FALSE(fs::exists(same / "pelk Backups")) << "the swapped folder's check left nothing";
    EXPECT_FALSE(offsite.record());
    ASSERT_EQ(dialogs.sheets.size(), 2u);
    EXPECT_EQ(dialogs.sheets[0]->title, strings.say("folderCheckTitle"));

    // Accepted anyway: it becomes the offsite folder and is backed up now.
    panels = {same};
    // Button 0 on the same warning keeps the folder.
    dialogs.buttons = {0};
    dialogs.alerts.clear();
    service.chooseOffsiteInteractively();
    ASSERT_TRUE(checksEnded());
    ASSERT_TRUE(offsite.record());
    // The backup folder of this writer stays this time, since the choice was accepted.
    EXPECT_TRUE(fs::exists(same / "pelk Backups" / writerA.upper()));
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("offsiteSameVolume")}));

    // Removing it asks first.
    dialogs.buttons = {0};
    dialogs.alerts.clear();
    service.removeOffsiteInteractively();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    // The question is the only alert, and the record is gone once it is answered with button 0.
    EXPECT_EQ(dialogs.alerts[0].message, strings.say("offsiteRemoveMessage"));
    EXPECT_FALSE(offsite.record());
}

// A folder the check cannot write into is refused in the words the
// settings use for a failed backup, never as the system's error line
// ("POSIX error 28: No space left on device" for a full disk).
TEST_F(BackupServiceTest, AFolderTheCheckCannotWriteIsRefusedInWords)
{
    ASSERT_OK(automatic.enable("password"));
    settle();
    fs::create_directories(dir / "home" / "pelk" / "pelk");
    // A file where the folder would be: making the backup folder in it fails.
    const fs::path notAFolder = dir / "notes.txt";
    {
        // The temporary stream closes at the end of the statement, so the file is written before
        // the check looks at it.
        std::ofstream(notAFolder) << "x";
    }
    int panels = 0;
    questions.selectOffsiteFolder = [&]() -> std::optional<fs::path> {
        // Gives the file once and cancels afterwards, because a refusal opens the panel again.
        return panels++ == 0 ? std::optional(notAFolder) : std::nullopt;
    };
    dialogs.buttons = {0};
    service.chooseOffsiteInteractively();
    ASSERT_TRUE(checksEnded());
    ASSERT_EQ(dialogs.titles(), (QStringList{strings.say("offsiteRejectedTitle")}));
    // Creating a directory below a regular file fails with ENOTDIR. The expected text is made from
    // the same error, so the test compares the wording and does not repeat it.
    const Error refused = posixError(ENOTDIR, "mkdir", (notAFolder / "pelk Backups").string());
    EXPECT_EQ(dialogs.alerts[0].message, backupFailureText(strings, refused));
    EXPECT_FALSE(dialogs.alerts[0].message.contains(QStringLiteral("POSIX")))
        << dialogs.alerts[0].message.toStdString();
    EXPECT_FALSE(offsite.record());
}

TEST_F(BackupServiceTest, ALockDuringTheFolderCheckEndsItAndRemovesWhatTheCheckMade)
{
    ASSERT_OK(automatic.enable("password"));
    settle();
    ASSERT_OK(session->unlock(true));
    const fs::path chosen = dir / "elsewhere";
    fs::create_directories(chosen);
    fs::create_directories(dir / "home" / "pelk" / "pelk");
    int panels = 0;
    questions.selectOffsiteFolder = [&]() -> std::optional<fs::path> {
        ++panels;
        // Locks after the flow has begun but before the folder is returned, so the check itself
        // starts with the drawer already locked.
        session->lock(LockReason::appLock); // while the panel was open
        return chosen;
    };
    service.chooseOffsiteInteractively();
    ASSERT_TRUE(checksEnded());
    // The wait has ended by now, but the check may still be removing its folder on the global
    // pool. Looking at the disk before that is done could find it there.
    QThreadPool::globalInstance()->waitForDone(); // the late check's undoing
    EXPECT_EQ(panels, 1);
    ASSERT_EQ(dialogs.sheets.size(), 1u) << "the check ran";
    // Neither a refusal nor a warning: a lock ends the flow silently, and the panel is not opened
    // again.
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_FALSE(offsite.record());
    EXPECT_FALSE(fs::exists(chosen / "pelk Backups"));
}

} // namespace
} // namespace pelk::test::backupServiceTest
