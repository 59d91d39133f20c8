/*
 * Checks when the scheduler starts a backup, a verification or a rewrap, and which status each
 * outcome leaves behind, against scripted destinations instead of real folders. A test sets the
 * revision the scripted session reports and the ledger a destination holds, calls tick or makes a
 * request by hand, and reads back the kinds of job the destination recorded. Jobs run on a real
 * worker pool and their answers come back through a manual main queue, so results count only after
 * settle. Time moves when a test advances the manual clock, apart from one test that brings a
 * clock of its own. A destination on hold keeps its job running, which is how the tests act in the
 * middle of a backup.
 */
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Backup/DatabaseCopyError.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace pelk::test::backupSchedulerTest {
namespace {

using Kind = BackupScheduler::Status::Kind;
using Strings = std::vector<std::string>;

// Only the generation is filled in. The tests tell keys apart by it, and the scripted destinations
// take the place of anything that would encrypt with the key.
VaultArchive::BackupKey keyOf(std::int64_t generation)
{
    VaultArchive::BackupKey key;
    key.generation = generation;
    return key;
}

// A ledger whose last backup covered `revision` at the time `at`. The revision decides whether the
// destination lacks anything, the time whether the hour of spacing is over, so each test picks the
// two separately.
VerificationLedger backedUpAt(std::int64_t revision, Date at)
{
    VerificationLedger ledger;
    // lastBackup is empty at first and has to hold a status before the next lines write through
    // it.
    ledger.lastBackup = VerificationLedger::Status{};
    ledger.lastBackup->revision = revision;
    ledger.lastBackup->at = at.toMillis();
    return ledger;
}

// The order of the members matters. make() uses session and clock, so both stand before a and b,
// and makeScheduler() uses everything above it, so the scheduler is built last and destroyed
// first, while the pool, the queue and the destinations still exist.
class BackupSchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedDestination> make(std::string path)
    {
        return std::make_shared<ScriptedDestination>(std::move(path), session, clock);
    }

    std::unique_ptr<BackupScheduler> makeScheduler() { return makeScheduler(clock); }
    // Takes the clock as a parameter so that a test can run the scheduler on another one than the
    // fixture's. The destinations and keys are handed over as callbacks that read the fixture's
    // members, so a test may replace either after the scheduler was made.
    std::unique_ptr<BackupScheduler> makeScheduler(const Clock& schedulerClock)
    {
        auto made = std::make_unique<BackupScheduler>(
            BackupScheduler::Services{.session = session,
                                      .clock = schedulerClock,
                                      .mainQueue = mainQueue,
                                      .pool = pool,
                                      .ticker = ticker,
                                      .quitPool = pool},
            [this] {
                std::vector<std::shared_ptr<BackupScheduler::Destination>> all;
                // A vector of pointers to the scripted class does not convert to a vector of
                // pointers to its base, so the pointers are converted one by one.
                for (const auto& destination : destinations)
                    all.push_back(destination);
                return all;
            },
            [this] { return keys; }, BackupPolicy{});
        made->onChange = [this] { ++changes; };
        return made;
    }

    // Lets every job end and every answer arrive, including what they start.
    void settle()
    {
        // One pass is not enough: an answer on the main queue can start the next job, as a
        // finished rewrap starts a backup. Four rounds cover the longest chain used here. A held
        // destination has to be released first, or the pool would not become idle.
        for (int round = 0; round < 4; ++round) {
            pool.waitUntilIdle();
            mainQueue.runUntilIdle();
        }
    }

    Kind statusOf(const ScriptedDestination& destination) const
    {
        // at() throws for a destination without a status, so this suits only tests in which the
        // scheduler has already dealt with it. Where no status is expected, the tests look at
        // statuses() itself.
        return scheduler->statuses().at(destination.path()).kind;
    }

    ManualClock clock;
    ManualMainQueue mainQueue;
    ScriptedSession session;
    ManualTicker ticker;
    std::shared_ptr<ScriptedDestination> a = make("/backups/a");
    std::shared_ptr<ScriptedDestination> b = make("/backups/b");
    // The scheduler sees only a until a test puts b on the list as well.
    std::vector<std::shared_ptr<ScriptedDestination>> destinations{a};
    std::optional<BackupKeys> keys = BackupKeys{keyOf(1), {}};
    int changes = 0;
    // Joined first, before anything its jobs touch goes.
    WorkerPool pool{2, "backup-test"};
    std::unique_ptr<BackupScheduler> scheduler = makeScheduler();

    void TearDown() override
    {
        // A test that stopped at a failed assertion may have left a job on hold. Both are released
        // before settle, which would otherwise wait for the pool without end.
        a->hold(false);
        b->hold(false);
        settle();
    }
};

TEST_F(BackupSchedulerTest, FirstTickBacksUpWhatLacksTheRevisionThenWaitsForQuietAndSpacing)
{
    destinations = {a, b};
    // Two hours old, so that the spacing does not hold a back once the edit below has been quiet
    // for long enough. b has an empty ledger and gets its first backup now.
    a->setLedger(backedUpAt(10, clock.now().addingSeconds(-2 * 3600)));
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"verify"})) << "a holds the revision: it is only verified";
    EXPECT_EQ(b->kinds(), (Strings{"backUp"}));
    EXPECT_EQ(statusOf(*b), Kind::backedUp);
    // 8388608 / 28 is about 299593 bytes, so the floor of 1048576 bytes applies.
    EXPECT_EQ(a->calls()[0].budget, 1048576) << "8 MiB over 28 runs is below the floor";
    a->forgetCalls();
    b->forgetCalls();

    // An edit: backed up once the drawer was quiet for five minutes and the
    // last success is an hour old.
    session.revision_ = 11;
    // This tick is the first to see revision 11 and starts the quiet period, so the 299 seconds
    // and the one after them count from here.
    scheduler->tick();
    settle();
    clock.advance(299);
    scheduler->tick();
    settle();
    EXPECT_TRUE(a->backUps().empty());
    // Now 300 seconds have been quiet. The last success of a is 7200 + 300 = 7500 seconds old,
    // that of b only 300.
    clock.advance(1);
    scheduler->tick();
    settle();
    EXPECT_EQ(a->backUps().size(), 1u);
    EXPECT_TRUE(b->backUps().empty()) << "b's success is not an hour old";
    clock.advance(3600);
    scheduler->tick();
    settle();
    EXPECT_EQ(b->backUps().size(), 1u);
}

TEST_F(BackupSchedulerTest, ALockedDrawerOnlyRefreshesReachability)
{
    int ticks = 0, availabilityChanges = 0;
    scheduler->onClockTick = [&] { ++ticks; };
    scheduler->onAvailabilityChange = [&] { ++availabilityChanges; };
    session.lock();
    scheduler->tick();
    a->available = false;
    scheduler->tick();
    scheduler->tick();
    settle();
    EXPECT_EQ(ticks, 3);
    // The first tick finds a reachable, the second finds it gone, and the third sees nothing new:
    // two changes in three ticks.
    EXPECT_EQ(availabilityChanges, 2);
    EXPECT_TRUE(a->kinds().empty());
    EXPECT_TRUE(scheduler->statuses().empty());
}

TEST_F(BackupSchedulerTest, ForcedRequestsWaitForReachabilityAndKeepTheirReason)
{
    // The ledger holds the current revision as of this moment, so neither a missing revision nor
    // the spacing would lead to a backup. Only the forced request can.
    a->setLedger(backedUpAt(10, clock.now()));
    a->available = false;
    scheduler->backUpNow(VaultArchive::SnapshotReason::beforeRestore);
    // A later request without a reason joins the first and must not wipe its reason. One backup
    // serves both.
    scheduler->backUpNow(std::nullopt);
    settle();
    EXPECT_TRUE(a->kinds().empty());
    EXPECT_EQ(statusOf(*a), Kind::idle);

    a->available = true;
    scheduler->tick();
    settle();
    ASSERT_EQ(a->kinds(), (Strings{"backUp"})) << "served although the spacing is not over";
    EXPECT_EQ(a->calls()[0].reason, VaultArchive::SnapshotReason::beforeRestore);
}

TEST_F(BackupSchedulerTest, AForcedRequestDuringAJobIsServedRightAfterItSucceeds)
{
    a->hold(true);
    scheduler->tick(); // never backed up: a backup starts
    scheduler->backUpNow(std::nullopt);
    EXPECT_EQ(statusOf(*a), Kind::running);
    a->hold(false);
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp", "backUp"})) << "the deferred tick served the request";

    // After a failure the request waits for the next timer tick.
    a->forgetCalls();
    // The first request below starts a backup that fails, and the second arrives while it runs.
    // Serving it straight after the failure would repeat the backup without pause for as long as
    // the destination fails, so it stays pending until a tick.
    a->fail(BackupError::cancelled());
    a->hold(true);
    scheduler->backUpNow(std::nullopt);
    scheduler->backUpNow(std::nullopt);
    a->hold(false);
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"}));
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp", "backUp"}));
}

TEST_F(BackupSchedulerTest, FailuresBecomeStatusesAndOwedMarks)
{
    // `reachable` is what the destination's availability becomes while the backup runs, and
    // `failureText` whether backupFailures() then has an entry for it.
    struct Case {
        const char* name;
        Error error;
        bool reachable;
        Kind status;
        bool failureText;
    };
    const Case cases[] = {
        {"failure", BackupError::notABackupFolder("/x"), true, Kind::failed, true},
        {"cancellation", BackupError::cancelled(), true, Kind::idle, false},
        {"copy cancelled", DatabaseCopyError::cancelled(), true, Kind::idle, false},
        {"drawer restoring", DatabaseCopyError::restoring(), true, Kind::idle, false},
        {"failure while unreachable", BackupError::notABackupFolder("/x"), false, Kind::idle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheduler for each case drops the statuses and owed marks of the one before. The
        // destination is shared, so the end of the loop resets it by hand.
        scheduler = makeScheduler();
        a->fail(c.error);
        // Availability changes inside the job, because a destination that was unreachable
        // beforehand would not be given a backup at all.
        a->duringBackUp = [&] { a->available = c.reachable; };
        scheduler->tick();
        settle();
        EXPECT_EQ(statusOf(*a), c.status);
        EXPECT_EQ(scheduler->backupFailures().count(a->path()), c.failureText ? 1u : 0u);
        if (c.failureText) {
            EXPECT_EQ(scheduler->statuses().at(a->path()).failure, backupFailureKind(c.error));
            EXPECT_EQ(scheduler->backupFailures().at(a->path()), backupFailureKind(c.error));
        }

        // Owed: once quiet, backed up again whatever the spacing.
        a->fail(std::nullopt);
        a->duringBackUp = nullptr;
        a->available = true;
        // Revision 9 is behind the session, but the success is dated now, so the spacing alone
        // would hold the backup back. That it runs anyway shows the owed mark.
        a->setLedger(backedUpAt(9, clock.now()));
        a->forgetCalls();
        scheduler->tick();
        settle();
        EXPECT_EQ(a->kinds(), (Strings{"backUp"}));
        EXPECT_EQ(statusOf(*a), Kind::backedUp);
        EXPECT_EQ(scheduler->backupFailures().count(a->path()), 0u);
        a->forgetCalls();
        // An empty ledger makes the first tick of the next case start a backup again.
        a->setLedger({});
    }
}

TEST_F(BackupSchedulerTest, AJobOutlivingItsUnlockEndsIdleAndOwed)
{
    a->hold(true);
    scheduler->tick();
    // The job belongs to the unlock it started under. Unlocking again does not adopt it, so even
    // its success leaves the status idle instead of backedUp.
    session.lock();
    session.unlock();
    a->hold(false);
    settle();
    EXPECT_EQ(statusOf(*a), Kind::idle);

    // Owed: once quiet, backed up again whatever the spacing.
    a->setLedger(backedUpAt(9, clock.now()));
    a->forgetCalls();
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"}));
}

TEST_F(BackupSchedulerTest, AStaleJobTurnsUnresponsiveOnceAndWakingRestartsItsGrace)
{
    a->hold(true);
    scheduler->tick();
    session.lock();
    session.unlock();
    // Counting starts after the job began, so the one change expected at the end is the turn to
    // unresponsive.
    changes = 0;
    scheduler->tick(); // noticed now
    clock.advance(29);
    scheduler->tick();
    EXPECT_EQ(statusOf(*a), Kind::running);
    // A suspend: the wall clock jumps, the job was frozen too.
    clock.advance(3600);
    // Has to come before the tick: the clock stands 29 + 3600 seconds after the job was noticed,
    // far beyond the grace of 30 seconds. Waking starts the grace anew, and the 30 seconds below
    // use it up.
    scheduler->machineWoke();
    scheduler->tick();
    EXPECT_EQ(statusOf(*a), Kind::running);
    clock.advance(30);
    scheduler->tick();
    EXPECT_EQ(statusOf(*a), Kind::unresponsive);
    clock.advance(60);
    scheduler->tick();
    EXPECT_EQ(changes, 1);
    a->hold(false);
    settle();
    EXPECT_EQ(statusOf(*a), Kind::idle);
    EXPECT_EQ(a->kinds(), (Strings{"backUp"})) << "nothing else started beside the stale job";
}

TEST_F(BackupSchedulerTest, ARewrapComesFirstAndItsSuccessTicksAgain)
{
    keys = BackupKeys{keyOf(2), {keyOf(1)}};
    // The callback goes on answering true after the rewrap, and the backup must still follow.
    scheduler->requiresRewrapFirst = [](const BackupScheduler::Destination&) { return true; };
    int rewraps = 0;
    scheduler->onRewrapFinished = [&] { ++rewraps; };
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"adopt", "rewrap", "backUp"})) << "the nested tick backed up at once";
    EXPECT_TRUE(scheduler->hasRewrapped(*a));
    EXPECT_EQ(rewraps, 1);

    // No tick is needed for the answer to change: hasRewrapped goes by the generation of the keys
    // in use now.
    keys = BackupKeys{keyOf(3), {keyOf(2)}};
    EXPECT_FALSE(scheduler->hasRewrapped(*a)) << "a new key generation";
}

TEST_F(BackupSchedulerTest, ARestoredDrawerIsBackedUpAtTheNextTick)
{
    a->setLedger(backedUpAt(10, clock.now()));
    scheduler->tick();
    settle();
    a->forgetCalls();
    // A restored drawer can carry a lower revision than the last backup, here 3 after 10, so the
    // numbers say nothing about which is newer.
    session.revision_ = 3;
    scheduler->drawerWasRestored();
    EXPECT_EQ(a->forgotRevision, 1);
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"})) << "no quiet period, no spacing";
}

TEST_F(BackupSchedulerTest, CompletionsAreCalledOnceInOrderWithTheFirstDestinationsResult)
{
    destinations = {a, b};
    std::vector<std::string> heard;
    // The failure of b must not show in the result, which is that of the first destination on the
    // list.
    b->fail(BackupError::notABackupFolder("/b"));
    a->hold(true);
    scheduler->backUpNow(std::nullopt, [&](bool ok) { heard.push_back(ok ? "first ok" : "first failed"); });
    // Asked while a's backup runs: tied to the following backup.
    scheduler->backUpNow(std::nullopt, [&](bool ok) { heard.push_back(ok ? "second ok" : "second failed"); });
    a->hold(false);
    settle();
    EXPECT_EQ(heard, (Strings{"first ok", "second ok"}));
    EXPECT_EQ(a->kinds(), (Strings{"backUp", "backUp"}));

    destinations.clear();
    // Without destinations the completion is called with false during the call itself, so there is
    // nothing to settle.
    scheduler->backUpNow(std::nullopt, [&](bool ok) { heard.push_back(ok ? "none ok" : "none failed"); });
    EXPECT_EQ(heard.back(), "none failed");
}

TEST_F(BackupSchedulerTest, OwnTimesAheadOfAClockSetBackAreBroughtBack)
{
    a->setLedger(backedUpAt(10, clock.now().addingSeconds(-7200)));
    scheduler->tick();
    settle();
    session.revision_ = 11;
    clock.advance(86400); // the clock ran a day ahead ...
    scheduler->tick();
    // The edit was noted a day ahead of the corrected time. If that time stayed, the quiet period
    // would last 86400 + 300 seconds from here instead of 300.
    clock.advance(-86400); // ... and is set right
    scheduler->tick();
    settle();
    a->forgetCalls();
    clock.advance(300);
    scheduler->tick();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"})) << "quiet counted from the corrected tick";
}

TEST_F(BackupSchedulerTest, ResultsAfterTheSchedulerIsGoneAreDropped)
{
    a->hold(true);
    scheduler->tick();
    // The job is still running, so its answer reaches the main queue after the scheduler was
    // destroyed and must not touch it.
    scheduler.reset();
    a->hold(false);
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"}));
}

TEST_F(BackupSchedulerTest, StartAndStopDriveTheTicker)
{
    scheduler->start();
    ASSERT_TRUE(ticker.running);
    // The ticker has no timer behind it, so the test calls the stored action itself.
    ticker.action();
    settle();
    EXPECT_EQ(a->kinds(), (Strings{"backUp"}));
    scheduler->stop();
    EXPECT_FALSE(ticker.running);
}

} // namespace
} // namespace pelk::test::backupSchedulerTest

namespace pelk::test::backupSchedulerTest {
namespace {

TEST_F(BackupSchedulerTest, LastBackupsAtQuitSkipWhatHoldsTheRevisionAndKeepToTheBudget)
{
    destinations = {a, b};
    a->setLedger(backedUpAt(10, clock.now()));
    b->setLedger(backedUpAt(10, clock.now()));
    scheduler->start();
    scheduler->finishBeforeQuit();
    EXPECT_FALSE(ticker.running);
    EXPECT_TRUE(a->backUps().empty());
    EXPECT_TRUE(b->backUps().empty());

    // A first destination that never returns uses the whole budget: the
    // second starts already called off, and the scheduler's state stays.
    // Every reading of this clock moves it on two seconds, so the budget is
    // spent by the second destination whatever the machine's pace.
    class SteppingClock final : public Clock {
    public:
        // fetch_add returns the value before the step, so the readings are 1700000000, 1700000002
        // and so on. The counter is mutable because now() is const.
        Date now() const override { return Date{m_seconds.fetch_add(2)}; }
        double uptime() const override { return 0; }

    private:
        mutable std::atomic<double> m_seconds{1'700'000'000.0};
    } stepping;
    scheduler = makeScheduler(stepping);
    session.revision_ = 11;
    a->hold(true);
    // Returns although a is still held: the scheduler gives up on it when the budget is spent and
    // goes on to b.
    scheduler->finishBeforeQuit();
    EXPECT_EQ(a->backUps().size(), 1u);
    ASSERT_EQ(b->backUps().size(), 1u);
    EXPECT_TRUE(b->backUps()[0].cancelledAtStart);
    EXPECT_TRUE(scheduler->statuses().empty());
    a->hold(false);
    settle();
    // `stepping` is a local of this test, while the fixture and its scheduler outlive the test
    // body. The scheduler has to go first, and the jobs have to end before that.
    scheduler.reset();
}

TEST_F(BackupSchedulerTest, LastBackupsAtQuitDoNothingWhileLockedOrWithoutKeys)
{
    keys.reset();
    scheduler->finishBeforeQuit();
    // With the keys back, the lock is the only thing left that can stop the second call.
    keys = BackupKeys{keyOf(1), {}};
    session.lock();
    scheduler->finishBeforeQuit();
    settle();
    EXPECT_TRUE(a->kinds().empty());
}

} // namespace
} // namespace pelk::test::backupSchedulerTest
