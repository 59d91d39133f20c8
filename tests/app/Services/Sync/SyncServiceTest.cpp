/*
 * Drives the sync service of simulated devices that share one temporary folder and checks what a
 * round leaves behind: state, event notes, problems, times and cards. Work runs off the main queue
 * and its outcome arrives on a hand-driven queue, so the tests start a round, then drain until the
 * state leaves syncing. Rounds are caught midway by holding a file read, waiting until it blocks,
 * acting, and then releasing it. Locking and unlocking the drawer begins a new session, which
 * builds a new engine. The last test checks two error classifiers without any device.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Design/Strings.h"

#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncFile.h"
#include "core/Vault/VaultKeyError.h"

#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace pelk::syncServiceTest {
namespace {

using namespace test;
using Kind = SyncService::State::Kind;
using Seconds = MainQueue::Seconds;

// Two devices of one group in a shared folder, each with its own service.
class SyncServiceTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};
    void SetUp() override
    {
        // The group has to exist in the folder before either device joins, because both joins take
        // its id and the same key. No round has run when a test begins, so neither device has yet
        // heard of the other.
        key = newGroupKey();
        auto made = SyncEngine::create(chosen.path(), key, a.device.clock.now());
        ASSERT_OK(made);
        group = *made;
        a.join(chosen.path(), group, key);
        b.join(chosen.path(), group, key);
    }

    // Starts one round of `device` and waits for its outcome.
    void roundOf(ServiceDevice& device)
    {
        // The state turns to syncing inside the call, before the queue is drained. That is
        // asserted first because the wait below ends as soon as the state is anything else, and
        // would pass at once if no round had started.
        device.service->syncNow();
        ASSERT_EQ(device.service->state().kind, Kind::syncing);
        // Any end is accepted here, idle or failed, so tests of failing rounds can use this helper
        // too and check the outcome themselves.
        ASSERT_TRUE(drainUntil(queue, [&] { return device.service->state().kind != Kind::syncing; }));
    }

    // Holds the reads of every folder file named `fileName`, after changing
    // their times: a round remembers what it read of files that stood
    // still, and would otherwise not read them again.
    void holdReads(const std::string& fileName)
    {
        // Call this before the round that is meant to block. Tests then drain until the held read
        // reports blocking, act in the middle of the round, and release it.
        held.hold(fileName);
        const auto now = std::filesystem::file_time_type::clock::now();
        // The whole tree is walked since the same file name can occur under more than one device's
        // folder; every match gets the same new time.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(chosen.path())) {
            if (entry.is_regular_file() && entry.path().filename() == fileName)
                std::filesystem::last_write_time(entry.path(), now);
        }
    }

    // The notes come in the order they were made, so the last one belongs to the latest step. A
    // note repeated in a row is folded into one entry with a count, so the length is not the
    // number of notes made.
    QStringList texts(ServiceDevice& device)
    {
        QStringList texts;
        for (const auto& entry : device.service->events().entries())
            texts << entry.text;
        return texts;
    }

    // The order of these members matters: the reads are built from the held cloud, and both
    // devices take references to the queue, volumes, reads and dialogs. Members are destroyed in
    // reverse, so the devices go before what they refer to.
    ManualMainQueue queue;
    FakeVolumes volumes;
    HeldReads held;
    SyncReads reads{held.cloud()};
    Dialogs dialogs;
    TempDir chosen;
    // Both devices run on the one queue, whose time drives ticks and the timing of downloads. Each
    // also has a clock of its own that is advanced separately.
    ServiceDevice a{"Mac A", queue, volumes, reads, dialogs};
    ServiceDevice b{"Mac B", queue, volumes, reads, dialogs};
    SecretBytes key;
    Uuid group;
};

TEST_F(SyncServiceTest, RoundsPublishDevicesAndCards)
{
    // B goes first so that its card and its description are in the folder when A reads it. One
    // round of A is then enough to count two devices and show the card.
    b.device.addCard("from B");
    roundOf(b);
    roundOf(a);
    EXPECT_EQ(a.service->state().kind, Kind::idle);
    EXPECT_EQ(a.service->deviceCount(), 2);
    EXPECT_EQ(a.service->deviceNames().size(), 2u);
    EXPECT_TRUE(a.service->lastSyncedAt().has_value());
    EXPECT_TRUE(a.service->problems().empty());
    auto titles = a.device.titles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "from B"), titles.end());
    EXPECT_GE(a.drawer.reloads, 1);
    EXPECT_TRUE(texts(a).last().startsWith("round: "));
    EXPECT_TRUE(a.service->hasEvents());
    EXPECT_TRUE(a.service->isEnabled());
}

// A computer without a host name is named by this desktop's word for one,
// in its own language, where the others list it.
TEST_F(SyncServiceTest, AComputerWithoutANameJoinsAsComputer)
{
    // B has joined but run no round here, so A's list holds two names: its own and that of the
    // unnamed device.
    ServiceDevice unnamed{"", queue, volumes, reads, dialogs};
    unnamed.join(chosen.path(), group, key);
    roundOf(unnamed);
    roundOf(a);
    QStringList names;
    for (const auto& [device, name] : a.service->deviceNames())
        names << name;
    // The names are listed by device id, which is random, so they are sorted before the
    // comparison.
    names.sort();
    EXPECT_EQ(names, QStringList({"Computer", "Mac A"}));
}

// A keyring read is a bus round trip: a session reads the writer record
// once, and neither a quiet round nor one that sends (and so saves the
// record) reads it again. The next session reads it once more.
TEST_F(SyncServiceTest, RoundsReadTheKeyringOnlyOncePerSession)
{
    using Operation = MemoryKeychain::Operation;
    // B publishes first, which gives A's first round both devices; the count of two names below
    // then also shows that quiet rounds keep them.
    roundOf(b);
    roundOf(a);
    // What the first round needed is the baseline. Later rounds of this session must leave the
    // number of finds exactly here.
    const int afterFirst = a.keychain.calls(Operation::find);
    EXPECT_GT(afterFirst, 0);
    roundOf(a);
    EXPECT_EQ(a.keychain.calls(Operation::find), afterFirst);
    a.device.addCard("sent");
    // The growing number of updates proves that the round with the new card did save the record.
    // Without that check, an unchanged number of finds could merely mean that nothing was sent.
    const int updates = a.keychain.calls(Operation::update);
    roundOf(a);
    EXPECT_GT(a.keychain.calls(Operation::update), updates);
    roundOf(a);
    EXPECT_EQ(a.keychain.calls(Operation::find), afterFirst);
    EXPECT_EQ(a.service->deviceNames().size(), 2u);

    // Locking ends the session and what it had read. The first round after unlocking therefore
    // adds finds, and the one after that adds none.
    a.drawer.lock();
    a.drawer.unlockAgain();
    roundOf(a);
    const int nextSession = a.keychain.calls(Operation::find);
    EXPECT_GT(nextSession, afterFirst);
    roundOf(a);
    EXPECT_EQ(a.keychain.calls(Operation::find), nextSession);
}

TEST_F(SyncServiceTest, TicksFollowEditsAfterTwoSecondsAndOtherwiseEveryMinute)
{
    QSignalSpy changes(a.service.get(), &SyncService::stateChanged);
    // A round is counted when the state enters syncing, not when it ends, so the count can be
    // checked straight after the tick that starts one.
    int rounds = 0;
    QObject::connect(a.service.get(), &SyncService::stateChanged, [&] {
        if (a.service->state().kind == Kind::syncing)
            ++rounds;
    });
    // Each round has to end before time moves on, or the next tick would meet one still running
    // and the count would say nothing about the timing.
    auto settle = [&] { ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; })); };
    a.service->start();
    a.service->start(); // a second start adds no second tick

    queue.advance(Seconds(1)); // the first tick: the last round is long ago
    EXPECT_EQ(rounds, 1);
    settle();

    // Counted from the start of the test: the edit is made at 1 s, the tick at 2 s notices it, the
    // tick at 3 s is one second too early, and the tick at 4 s starts round two.
    a.device.addCard("edit");
    queue.advance(Seconds(1)); // sees the change
    queue.advance(Seconds(1));
    EXPECT_EQ(rounds, 1);
    queue.advance(Seconds(1)); // exactly 2 s after it was seen
    EXPECT_EQ(rounds, 2);
    settle();

    // Without edits: a round exactly 60 s after the last one started.
    auto started = queue.now();
    // Stops 59 s after the last round, where the count must still be two. The advance further down
    // covers whatever is left, here 1 s, so the round has to start at 60 s and not merely near it.
    while ((queue.now() - started).count() < 59)
        queue.advance(Seconds(1));
    EXPECT_EQ(rounds, 2);
    settle();
    queue.advance(started + Seconds(60) - queue.now());
    EXPECT_EQ(rounds, 3);
    settle();

    // After a lock the first tick records the revision and counts no change.
    a.drawer.lock();
    // This tick falls while the drawer is locked, so it cannot take the revision; the first tick
    // after unlocking does, with the new card already in it.
    queue.advance(Seconds(1));
    a.drawer.unlockAgain();
    a.device.addCard("while locked");
    queue.advance(Seconds(1));
    // Three more seconds pass, longer than an edit would have to wait. Only 5 s in all have gone
    // by since round three, so the minute rule cannot start one either, and the count stays at
    // three.
    queue.advance(Seconds(2));
    queue.advance(Seconds(1));
    EXPECT_EQ(rounds, 3);
}

TEST_F(SyncServiceTest, WakeReturnAndUnlockEachStartARound)
{
    // Queue time is never advanced in this test, so no tick can account for a round. The counts
    // are checked right after each event because the round starts within the event's own call.
    int rounds = 0;
    QObject::connect(a.service.get(), &SyncService::stateChanged, [&] {
        if (a.service->state().kind == Kind::syncing)
            ++rounds;
    });
    a.sessionEvents.wake(); // not followed before the start
    EXPECT_EQ(rounds, 0);
    a.service->start();
    a.sessionEvents.wake();
    EXPECT_EQ(rounds, 1);
    // The round is brought to its end before the next event, since an event during a running round
    // would be folded into it and not counted at once.
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; }));
    a.sessionEvents.switchIn();
    EXPECT_EQ(rounds, 2);
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; }));
    a.sessionEvents.unlockScreen();
    EXPECT_EQ(rounds, 3);
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; }));
}

TEST_F(SyncServiceTest, CallsDuringARoundFoldIntoOneMore)
{
    int rounds = 0;
    QObject::connect(a.service.get(), &SyncService::stateChanged, [&] {
        if (a.service->state().kind == Kind::syncing)
            ++rounds;
    });
    holdReads("group.json");
    a.service->syncNow();
    // Waiting for the blocked read makes sure the five calls land in the middle of the round. They
    // must add one round together: 1 running + 1 folded = 2, not 6.
    ASSERT_TRUE(drainUntil(queue, [&] { return held.isBlocking(); }));
    for (int i = 0; i < 5; ++i)
        a.service->syncNow();
    held.releaseAll();
    ASSERT_TRUE(drainUntil(queue, [&] { return rounds == 2 && a.service->state().kind == Kind::idle; }));
    // Runs whatever is still queued once the second round is idle, so that a third round would
    // show in the count.
    queue.runUntilIdle();
    EXPECT_EQ(rounds, 2);
}

TEST_F(SyncServiceTest, AStoppedRoundKeepsWhatTheLastFinishedRoundFound)
{
    // A finished round that found two devices is the state to be kept. It needs B's round first,
    // or A would count itself alone.
    roundOf(b);
    roundOf(a);
    ASSERT_EQ(a.service->deviceCount(), 2);
    auto names = a.service->deviceNames();
    auto syncedAt = a.service->lastSyncedAt();
    // Moves A's clock on, so that a synced time taken by the stopped round would differ from the
    // one saved above.
    a.device.clock.advance(10);

    holdReads("group.json");
    a.service->syncNow();
    ASSERT_TRUE(drainUntil(queue, [&] { return held.isBlocking(); }));
    // A job stops the round blocked on its read; the read is given up.
    bool ran = false;
    // The answer arrives while the read is still held, which shows that the job did not have to
    // wait for the file. The hold is released only after the state is idle.
    ASSERT_OK(workAnswer<void>(queue, *a.service, [&] {
        ran = true;
        return Status();
    }));
    EXPECT_TRUE(ran);
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind == Kind::idle; }));
    held.releaseAll();

    EXPECT_EQ(a.service->deviceCount(), 2);
    EXPECT_EQ(a.service->deviceNames(), names);
    EXPECT_TRUE(a.service->problems().empty());
    EXPECT_EQ(a.service->lastSyncedAt(), syncedAt);
    // A stopped round is an ordinary end: the state is idle and no problem is listed, and this
    // note is the trace it leaves.
    EXPECT_EQ(texts(a).last(), "round stopped early");
}

TEST_F(SyncServiceTest, ARoundOutlivingItsGenerationLeavesTheNextDrawerAlone)
{
    // A's engine exists before B's card does, so the card can reach A only through the round that
    // is held below.
    roundOf(a);
    b.device.addCard("from B");
    roundOf(b);
    holdReads("0000000000000001.pelksync");
    a.service->syncNow();
    ASSERT_TRUE(drainUntil(queue, [&] { return held.isBlocking(); }));
    a.drawer.lock();
    a.drawer.unlockAgain();
    // Taken after the unlock and before the release, so that any further reload comes from the old
    // round reporting back. The state cannot serve as that sign, because a stale outcome leaves it
    // at syncing.
    int reloads = a.drawer.reloads;
    held.releaseAll();
    ASSERT_TRUE(drainUntil(queue, [&] { return a.drawer.reloads > reloads; }));
    auto titles = a.device.titles();
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "from B"), titles.end());
    EXPECT_EQ(a.service->state().kind, Kind::syncing); // a stale outcome changes nothing

    // The new generation builds its own engine and takes the card.
    roundOf(a);
    titles = a.device.titles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "from B"), titles.end());
}

TEST_F(SyncServiceTest, ALockDuringARoundDropsItsOutcome)
{
    holdReads("group.json");
    // This is A's first round, so zero reloads, no synced time and an empty event list below all
    // mean that its outcome was dropped and not that older values were kept.
    a.service->syncNow();
    ASSERT_TRUE(drainUntil(queue, [&] { return held.isBlocking(); }));
    a.drawer.lock();
    held.releaseAll();
    // The round ends by the session's cancellation; a job queued behind it
    // runs once it has, and its outcome is then on the main queue.
    ASSERT_OK(workAnswer<void>(queue, *a.service, [] { return Status(); }));
    queue.runUntilIdle();
    EXPECT_EQ(a.drawer.reloads, 0);
    EXPECT_FALSE(a.service->lastSyncedAt().has_value());
    EXPECT_EQ(a.service->state().kind, Kind::syncing);
    EXPECT_TRUE(a.service->events().entries().empty());
    // A later tick while locked starts nothing.
    a.service->start();
    queue.advance(Seconds(1));
    EXPECT_EQ(a.service->state().kind, Kind::syncing);
}

TEST_F(SyncServiceTest, AnUnmountedVolumeDisconnectsAndFoldsItsNote)
{
    // The folder itself is mounted as a volume and the record is made to name it. With that path
    // the service can tell a volume that is away, which is disconnected, from a folder missing on
    // a mounted one, which is failed.
    volumes.mount(chosen.path(), "ext4", "/dev/sdb1");
    auto record = *a.service->record();
    record.volumePath = QString::fromStdString(chosen.path().string());
    a.service->save(record);
    roundOf(a);
    EXPECT_EQ(a.service->state().kind, Kind::idle);

    volumes.unmount(chosen.path());
    // The folder is checked before any work is queued, so both calls have their result without
    // draining. The same note twice in a row becomes one entry with a count of 2.
    a.service->syncNow();
    a.service->syncNow();
    EXPECT_EQ(a.service->state().kind, Kind::disconnected);
    auto last = a.service->events().entries().back();
    EXPECT_EQ(last.text, "folder: volume not mounted");
    EXPECT_EQ(last.count, 2);

    // A folder that is gone from a mounted volume has failed.
    volumes.mount(chosen.path(), "ext4", "/dev/sdb1");
    std::filesystem::remove_all(chosen.path());
    a.service->syncNow();
    EXPECT_EQ(a.service->state(), SyncService::State::failed("syncFolderMissing"));
}

TEST_F(SyncServiceTest, AStaleBookmarkIsRefreshed)
{
    auto before = *a.service->record();
    auto moved = chosen.path().string() + ".old";
    // The path stays the same but now leads to a new directory, into which the sync data is moved
    // back. The old bookmark refers to the renamed directory, so it is stale while the group is
    // still found at the path.
    std::filesystem::rename(chosen.path(), moved);
    std::filesystem::create_directory(chosen.path());
    std::filesystem::rename(std::filesystem::path(moved) / "pelk Sync", chosen.path() / "pelk Sync");
    roundOf(a);
    auto after = *a.service->record();
    EXPECT_NE(after.bookmark, before.bookmark);
    EXPECT_EQ(after.path, before.path);
    EXPECT_EQ(after.groupId, before.groupId);
    EXPECT_EQ(a.service->state().kind, Kind::idle);
    // Reads the stored bytes as well as the service's own record, so a bookmark refreshed in
    // memory but not saved would fail here.
    auto stored = a.defaults.bytes(QString("vault-root-key.sync"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(SyncService::decodeRecord(*stored), after);
}

TEST_F(SyncServiceTest, AnEditDuringTheRoundStartsAnotherTwoSecondsLater)
{
    int rounds = 0;
    QObject::connect(a.service.get(), &SyncService::stateChanged, [&] {
        if (a.service->state().kind == Kind::syncing)
            ++rounds;
    });
    // An edit after the round sent what it had.
    auto armed = std::make_shared<std::atomic<bool>>(true);
    SyncTestDevice& device = a.device;
    // Set before the first round because an engine takes the hook when it is built. The exchange
    // lets it add one card at most; otherwise the second round would add another and call for a
    // third.
    a.service->callbacks().engineCheckpoint = [armed, &device](std::string_view step) {
        if (step == "round.finishing" && armed->exchange(false))
            device.addCard("during the round");
        return Status();
    };
    roundOf(a);
    ASSERT_FALSE(armed->load());
    EXPECT_EQ(rounds, 1);
    a.service->start();
    // The edit is timed from the round and not from this first tick. Had the tick at 1 s been the
    // first to notice it, the next round would start at 3 s; it has to start at 2 s.
    queue.advance(Seconds(1));
    EXPECT_EQ(rounds, 1);
    queue.advance(Seconds(1));
    EXPECT_EQ(rounds, 2);
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind == Kind::idle; }));
}

TEST_F(SyncServiceTest, AKeyringLockedDuringARoundIsNoFailure)
{
    // The first round builds the engine with the keyring open. The unsent card then gives the next
    // round something to send, and so a record to save once the keyring is locked.
    roundOf(a);
    a.device.addCard("unsent");
    holdReads("group.json");
    a.service->syncNow();
    ASSERT_TRUE(drainUntil(queue, [&] { return held.isBlocking(); }));
    // Locked only after the round is blocked on its read, so the round has begun normally and
    // meets the locked keyring partway.
    a.keychain.setLocked(true);
    held.releaseAll();
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; }));
    EXPECT_EQ(a.service->state().kind, Kind::idle);
    EXPECT_EQ(texts(a).last(), "round: keyring locked");

    // Building an engine with the keyring locked is silent too.
    a.drawer.lock();
    a.drawer.unlockAgain();
    // The new session has no engine, and building one needs the keyring. The call gives up before
    // any work is queued, so the state is idle without draining.
    a.service->syncNow();
    EXPECT_EQ(a.service->state().kind, Kind::idle);
    EXPECT_EQ(texts(a).last(), "round: keyring locked");
}

TEST_F(SyncServiceTest, FailedRoundsSayWhyAndKeepWhatWasFound)
{
    roundOf(b);
    roundOf(a);
    auto syncedAt = a.service->lastSyncedAt();
    // The hook and the test share this value. It is empty until the loop sets it, so no round
    // fails before the first case.
    auto failure = std::make_shared<std::optional<Error>>();
    a.service->callbacks().engineCheckpoint = [failure](std::string_view step) -> Status {
        if (step == "log.recorded" && *failure)
            return **failure;
        return Status();
    };
    a.drawer.lock(); // a new engine takes the hook
    a.drawer.unlockAgain();
    // The second argument of an error is its cause. In the first case the time-out lies below
    // \"write\" and \"middle\", and the state must still name it; an error without a known cause
    // is shown in its own words.
    Error timedOut(PosixError(ETIMEDOUT, "read"));
    struct Case {
        const char* name;
        Error error;
        SyncService::State state;
    } cases[] = {
        {"time-out two causes down", Error(GenericError{"write"}, Error(GenericError{"middle"}, timedOut)),
         SyncService::State::failed("syncFolderTimedOut")},
        {"folder gone", SyncEngineError::folderUnavailable(), SyncService::State::failed("syncFolderMissing")},
        {"other", GenericError{"disk on fire"}, SyncService::State::failedDescribed("disk on fire")},
        // A full disk in the words pelk has for it, not "POSIX error 28".
        {"disk full", Error(GenericError{"write"}, Error(PosixError(ENOSPC, "write"))),
         SyncService::State::failed("fileProblem.full")},
        {"folder refused", PosixError(EACCES, "open"), SyncService::State::failed("fileProblem.denied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *failure = c.error;
        // A new card makes the round write to the log and so reach the step at which the hook
        // fails it.
        a.device.addCard(c.name);
        roundOf(a);
        EXPECT_EQ(a.service->state(), c.state);
        EXPECT_TRUE(texts(a).last().startsWith("round failed: "));
        // The values come from the round before the first case, so none of the five failures may
        // have replaced the time or the number of devices.
        EXPECT_EQ(a.service->lastSyncedAt(), syncedAt);
        EXPECT_EQ(a.service->deviceCount(), 2);
    }
}

TEST_F(SyncServiceTest, PendingDownloadsAreTimedWhileTheirNumberDoesNotFall)
{
    b.device.addCardWithAttachment("first", patternBytes(1000));
    b.device.addCardWithAttachment("second", patternBytes(2000));
    roundOf(b);
    // The blobs have not reached this device's copy of the folder yet.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> away;
    TempDir aside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(chosen.path())) {
        // A blob lies two levels below its folder, as blobs, a subfolder and the file, so the name
        // is looked for in the parent's parent.
        if (entry.is_regular_file() && entry.path().parent_path().parent_path().filename() == "blobs") {
            // The files are kept as \"0\" and \"1\" beside their old paths, so that each can be
            // put back by itself. The entry still gives the old path after the rename.
            auto kept = aside.path() / std::to_string(away.size());
            std::filesystem::rename(entry.path(), kept);
            away.emplace_back(entry.path(), kept);
        }
    }
    ASSERT_EQ(away.size(), 2u);

    roundOf(a);
    ASSERT_EQ(a.service->pendingDownloads(), 2);
    auto since = a.service->pendingSince();
    ASSERT_TRUE(since.has_value());
    // With T as the first time: at T+5 two are still missing and the time stays T; at T+10 one has
    // arrived and the time becomes T+10; once none is missing there is no time at all.
    queue.advance(Seconds(5));
    roundOf(a);
    EXPECT_EQ(a.service->pendingSince(), since); // no progress: still timed from then

    std::filesystem::rename(away[0].second, away[0].first);
    queue.advance(Seconds(5));
    roundOf(a);
    EXPECT_EQ(a.service->pendingDownloads(), 1);
    EXPECT_EQ(a.service->pendingSince(), queue.now()); // progress: timed anew

    std::filesystem::rename(away[1].second, away[1].first);
    roundOf(a);
    EXPECT_EQ(a.service->pendingDownloads(), 0);
    EXPECT_FALSE(a.service->pendingSince().has_value());
}

// A joining device whose round ended before sending, waiting on another
// device's file that arrived and does not open, has not synced: the service
// names the file's computer and the end of the wait, keeps no new synced
// time, and counts no download still arriving.
TEST_F(SyncServiceTest, ARoundThatHeldBackItsChangesIsNotSynced)
{
    ServiceDevice c{"Mac C", queue, volumes, reads, dialogs};
    c.device.addCard("from C");
    c.join(chosen.path(), group, key, "/", false);
    // A random id that no device in the folder describes, so the message has to speak of another
    // device and cannot give a name.
    const Uuid writer = Uuid::random();
    const auto log =
        SyncEngine::deviceFolder(SyncEngine::groupFolder(chosen.path(), group), writer) / "log" / SyncFile::name(1);
    std::filesystem::create_directories(log.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the round reads it.
    std::ofstream(log) << "not yet whole";

    roundOf(c);
    EXPECT_EQ(c.service->state().kind, Kind::idle);
    EXPECT_FALSE(c.service->lastSyncedAt().has_value());
    EXPECT_EQ(c.service->pendingDownloads(), 0);
    EXPECT_TRUE(c.service->heldBack());
    EXPECT_TRUE(texts(c).contains("changes held back: a damaged file of another computer is waited for"));
    ASSERT_EQ(c.service->problems().size(), 1u);
    const SyncProblem& wait = c.service->problems()[0];
    EXPECT_EQ(wait.kind, SyncProblem::Kind::waitingOnDamaged);
    EXPECT_EQ(wait.device, writer);
    // The wait ends one grace period after the damage was seen. The bound is a second lower to
    // leave room for the clock and for rounding.
    EXPECT_GE(wait.until(), c.device.clock.now().addingSeconds(SyncEngine::damageGrace - 1));
    EXPECT_EQ(c.service->messages(),
              QStringList{strings.say("syncWaitingOnDamaged", strings.say("syncDamaged.anotherDevice"),
                                      SyncService::shownTime(wait.until()))});
    EXPECT_FALSE(c.service->needsSupport());

    // With the damaged file gone there is nothing to wait for, so the next round sends the card
    // and counts as synced without the grace period having passed.
    std::filesystem::remove(log);
    roundOf(c);
    EXPECT_TRUE(c.service->lastSyncedAt().has_value());
    EXPECT_EQ(c.service->pendingDownloads(), 0);
    EXPECT_FALSE(c.service->heldBack());
}

TEST_F(SyncServiceTest, AMissingKeyFails)
{
    (void)KeyManager(a.keychain, std::string(KeyManager::defaultService), "vault-root-key.sync-key").deleteRootKey();
    // The key is looked for before any work is queued, so the failed state and its note are there
    // as soon as the call returns.
    a.service->syncNow();
    EXPECT_EQ(a.service->state(), SyncService::State::failed("syncKeyMissing"));
    EXPECT_EQ(texts(a).last(), "sync key missing from the keyring");
}

TEST_F(SyncServiceTest, NothingStartsWhileLockedOrRefused)
{
    auto before = a.service->state();
    a.drawer.lock();
    a.service->syncNow();
    EXPECT_EQ(a.service->state(), before);
    a.drawer.unlockAgain();
    // The drawer is unlocked again first, so that this refusal and not the lock is what stops the
    // round. The state is compared with the one from before either attempt.
    a.drawer.refuseAdmission(true);
    a.service->syncNow();
    EXPECT_EQ(a.service->state(), before);
    // A job the drawer refuses does not run.
    bool ran = false;
    Status job = workAnswer<void>(queue, *a.service, [&] {
        ran = true;
        return Status();
    });
    // The job's caller still gets an answer, a cancelled error, so it is not left waiting. The
    // error is read only if the answer is not a success.
    EXPECT_TRUE(!job.ok() && job.error().is<BackupError>(BackupError::Code::cancelled));
    EXPECT_FALSE(ran);
}

TEST(SyncServiceChecksTest, TimeOutsAndClosedKeyringsAreFoundAlongTheCauses)
{
    Error timedOut(PosixError(ETIMEDOUT, "read"));
    // The outermost error is one of the engine's own and the time-out is its cause's cause, so a
    // check of the top error alone would miss it.
    Error twoDown(SyncEngineError::folderUnavailable(), Error(GenericError{"middle"}, timedOut));
    Error other(PosixError(EIO, "read"));
    Error keyring(VaultKeyError::keychain(KeychainStatus::locked));
    Error keyringBelow(GenericError{"save"}, Error(KeychainError::withStatus(KeychainStatus::locked)));
    struct Case {
        const char* name;
        // The cases refer to the errors declared above, which outlive the table. Both answers are
        // checked for every error, so a time-out must not count as a closed keyring or the other
        // way round.
        const Error& error;
        bool timedOut;
        bool closed;
    } cases[] = {
        {"time-out", timedOut, true, false},          {"two causes down", twoDown, true, false},
        {"other errno", other, false, false},         {"keyring", keyring, false, true},
        {"keyring below", keyringBelow, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncService::isTimedOut(c.error), c.timedOut);
        EXPECT_EQ(SyncService::isKeychainClosed(c.error), c.closed);
    }
}

} // namespace
} // namespace pelk::syncServiceTest
