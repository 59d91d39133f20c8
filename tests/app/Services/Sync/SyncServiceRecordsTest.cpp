/*
 * Checks what the sync service keeps between starts, how it words its problems and how it runs
 * jobs off the main thread. The record tests write through the service or straight into the
 * in-memory stores, then restart it or read the entries back. The message tests call static
 * functions with tables of cases. The job tests hold the worker at a known point, move the manual
 * clock, and drain the main queue to get the answers.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Design/Strings.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <thread>

namespace pelk::syncServiceRecordsTest {
namespace {

using namespace test;
using Kind = SyncService::State::Kind;
using Seconds = MainQueue::Seconds;

// The two groups differ in their first block alone, so a check for the right group has to compare
// the ids themselves.
const Uuid groupG = *Uuid::parse("11111111-2222-4333-8444-555555555555");
const Uuid groupH = *Uuid::parse("66666666-2222-4333-8444-555555555555");
const Uuid deviceA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid deviceB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");

class SyncServiceRecordsTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};
    // Opens a keychain entry of the device directly, by the suffix added to its account name. With
    // it a test can store bytes the service would not write, or look at what is left.
    KeyManager item(const std::string& suffix)
    {
        return KeyManager(a.keychain, std::string(KeyManager::defaultService), "vault-root-key" + suffix);
    }

    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs dialogs;
    // Declared last because it keeps references to the four objects above; it is then destroyed
    // before them.
    ServiceDevice a{"Mac A", queue, volumes, reads, dialogs};
};

TEST_F(SyncServiceRecordsTest, RecordsAndNoticesRoundTrip)
{
    // The bookmark is arbitrary bytes and starts with a zero, so its length is given; without it
    // the array would end at once.
    SyncService::Record record{groupG, QByteArray("\x00\x01bookmark", 10), "/home/ann/Sync", "/"};
    EXPECT_FALSE(a.service->isEnabled());
    a.service->save(record);
    EXPECT_TRUE(a.service->isEnabled());
    auto stored = a.defaults.bytes("vault-root-key.sync");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(SyncService::decodeRecord(*stored), record);
    // The entry is JSON with the group id as plain text, a form that later starts have to be able
    // to read.
    EXPECT_TRUE(stored->contains("\"groupId\":\"11111111-2222-4333-8444-555555555555\""));

    // Read back at the next start.
    a.restart();
    EXPECT_EQ(a.service->record(), record);
    // The service finds the stored record when it is built and starts out idle, where one without
    // a record starts out off.
    EXPECT_EQ(a.service->state().kind, Kind::idle);
    // Saving no record removes the entry itself, so nothing is left to decode at the next start.
    a.service->save(std::nullopt);
    EXPECT_FALSE(a.defaults.isStored("vault-root-key.sync"));

    // The volume path is missing. A record lacking a field is refused as a whole, not filled in
    // with a default.
    EXPECT_FALSE(SyncService::decodeRecord(R"({"groupId":"11111111-2222-4333-8444-555555555555",)"
                                           R"("bookmark":"","path":"/x"})")
                     .has_value());
    EXPECT_FALSE(SyncService::decodeRecord("garbage").has_value());

    // Both fields of a notice are optional. An empty notice is written as {} and reads back as a
    // notice with nothing in it, which is different from no notice.
    EXPECT_EQ(SyncService::encodeNotice({}), QByteArray("{}"));
    auto empty = SyncService::decodeNotice("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->device || empty->backupCreated);
    a.service->setRestoreNotice(SyncService::RestoreNotice{QString("Mac B"), Date::fromReference(100)});
    auto notice = SyncService::decodeNotice(*a.defaults.bytes("vault-root-key.sync.restoreNotice"));
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->device, QString("Mac B"));
    EXPECT_EQ(notice->backupCreated, Date::fromReference(100));
}

TEST_F(SyncServiceRecordsTest, AStoredRecordThatDoesNotDecodeLeavesSyncOff)
{
    // Three ways to fail: a missing volume path, a group id that does not parse, and JSON that is
    // a list where an object is expected.
    for (const char* stored : {R"({"groupId":"11111111-2222-4333-8444-555555555555","bookmark":"","path":"/x"})",
                               R"({"groupId":"x","bookmark":"","path":"/x","volumePath":"/"})", "[]"}) {
        SCOPED_TRACE(stored);
        a.defaults.setBytes("vault-root-key.sync", stored);
        // The record is read when the service is built, so the planted entry takes effect with a
        // restart.
        a.restart();
        EXPECT_EQ(a.service->state().kind, Kind::off);
        EXPECT_FALSE(a.service->record().has_value());
        EXPECT_FALSE(a.service->isEnabled());
        // The entry stays until set-up replaces it.
        EXPECT_TRUE(a.defaults.isStored("vault-root-key.sync"));
    }
}

TEST_F(SyncServiceRecordsTest, OnlyAKeyOfTheGroupAndOf32BytesIsRead)
{
    // Writes the entry past storeKey, which takes a key and a group and so could not produce these
    // texts.
    auto store = [&](const std::string& json) {
        ASSERT_OK(
            item(".sync-key").storeData(ByteView(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
    };
    // Base64 of a key of the given size, to try one byte either side of the 32 that are accepted.
    auto keyOf = [](std::size_t size) {
        return QByteArray(static_cast<qsizetype>(size), 'k').toBase64().toStdString();
    };
    struct Case {
        const char* name;
        std::string json;
        bool found;
    } cases[] = {
        {"32 bytes", R"({"groupId":"11111111-2222-4333-8444-555555555555","key":")" + keyOf(32) + "\"}", true},
        {"31 bytes", R"({"groupId":"11111111-2222-4333-8444-555555555555","key":")" + keyOf(31) + "\"}", false},
        {"33 bytes", R"({"groupId":"11111111-2222-4333-8444-555555555555","key":")" + keyOf(33) + "\"}", false},
        {"other group", R"({"groupId":"66666666-2222-4333-8444-555555555555","key":")" + keyOf(32) + "\"}", false},
        {"garbage", "not json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.json);
        auto key = a.service->storedKey(groupG);
        // An unusable entry is not an error: the call succeeds and holds no key. Errors are kept
        // for a keychain that cannot be read, as at the end of this test.
        ASSERT_OK(key);
        EXPECT_EQ(key->has_value(), c.found);
    }
    SecretBytes key = newGroupKey();
    ASSERT_OK(a.service->storeKey(key, groupH));
    auto read = a.service->storedKey(groupH);
    ASSERT_OK(read);
    ASSERT_TRUE(read->has_value());
    // The outer dereference opens the result and the inner one the optional, so the bytes of the
    // two keys are compared.
    EXPECT_TRUE(**read == key);

    // A locked keychain must not look like a missing key, or the caller could take a key that is
    // merely out of reach for one that was never stored.
    a.keychain.setLocked(true);
    auto locked = a.service->storedKey(groupH);
    ASSERT_FALSE(locked.ok());
    EXPECT_TRUE(SyncService::isKeychainClosed(locked.error()));
}

TEST_F(SyncServiceRecordsTest, ForgetRemovesAllFourAndNeverFails)
{
    // An account with nothing stored is forgotten without complaint.
    SyncService::forget("nobody", a.defaults, a.keychain);
    a.service->save(SyncService::Record{groupG, "b", "/x", "/"});
    a.service->setRestoreNotice(SyncService::RestoreNotice{});
    ASSERT_OK(a.service->storeKey(newGroupKey(), groupG));
    // Put in place by hand because no round runs here to write one. The length 2 covers the two
    // braces without the terminating zero.
    ASSERT_OK(item(".sync-writer").storeData(ByteView(reinterpret_cast<const std::uint8_t*>("{}"), 2)));
    // Makes keychain updates fail during the first call. The two entries in the defaults must go
    // regardless, so trouble in the keychain may not stop the rest of the clean-up.
    a.keychain.failOperation(MemoryKeychain::Operation::update, KeychainStatus::serviceFailed);
    SyncService::forget("vault-root-key", a.defaults, a.keychain);
    EXPECT_FALSE(a.defaults.isStored("vault-root-key.sync"));
    EXPECT_FALSE(a.defaults.isStored("vault-root-key.sync.restoreNotice"));
    a.keychain.failOperation(MemoryKeychain::Operation::update, std::nullopt);
    // Forgetting can be repeated: once the keychain works again, a second call leaves neither of
    // its entries behind.
    SyncService::forget("vault-root-key", a.defaults, a.keychain);
    for (const char* suffix : {".sync-key", ".sync-writer"}) {
        auto data = item(suffix).storedData();
        ASSERT_OK(data);
        EXPECT_FALSE(data->has_value()) << suffix;
    }
}

TEST(SyncServiceMessagesTest, ProblemsBecomeLines)
{
    const Strings strings{AppLanguage::english};
    // Only the first device has a name, so the cases show both the named wording and the one for
    // an unknown device.
    std::map<Uuid, QString> names{{deviceA, "Ann's laptop"}};
    QString separator = strings.say("listSeparator");
    // Expected lines come in the order of the problems, after the status if there is one. A
    // password changed elsewhere gives no line. Refused clocks are given in milliseconds and shown
    // times in seconds, so 1'800'000'000'000 and 1'800'000'000 are the same moment.
    struct Case {
        const char* name;
        std::optional<QString> status;
        std::vector<SyncProblem> problems;
        QStringList lines;
    } cases[] = {
        {"nothing", std::nullopt, {}, {}},
        {"only a password elsewhere", std::nullopt, {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere)}, {}},
        {"status first, then in order",
         QString("status"),
         {SyncProblem::damaged(deviceA, 3), SyncProblem::damaged(deviceB, 4)},
         {"status", strings.syncDamaged(QString("Ann's laptop")), strings.syncDamaged(std::nullopt)}},
        {"clock refused by an unnamed device",
         std::nullopt,
         {SyncProblem::clockRefused(deviceB, 1'800'000'000'000)},
         {strings.syncClockHeld(std::nullopt, SyncService::shownTime(Date{1'800'000'000}))}},
        {"old password",
         std::nullopt,
         {SyncProblem::oldPasswordStillOpens({deviceA, deviceB})},
         {strings.say("syncOldPasswordStillOpens", "Ann's laptop" + separator + strings.say("syncUnknownDevice"))}},
        {"newer groups",
         std::nullopt,
         {SyncProblem::newerGroup(true), SyncProblem::newerGroup(false)},
         {strings.say("syncNewerGroupUpdate"), strings.say("syncNewerGroup")}},
        {"description",
         std::nullopt,
         {SyncProblem::descriptionDamaged(deviceB)},
         {strings.say("syncDescriptionDamaged", strings.say("syncDamaged.anotherDevice"))}},
        {"format",
         std::nullopt,
         {SyncProblem::newerGroupFormat(4)},
         {strings.say("syncNewerFormat", strings.say("syncNewerFormat.anotherDevice"))}},
        {"damaged files waited for",
         std::nullopt,
         {SyncProblem::waitingOnDamaged(deviceA, "snapshot", Date{1'800'000'000}),
          SyncProblem::waitingOnDamaged(deviceB, "description", Date{1'800'000'060})},
         {strings.say("syncWaitingOnDamaged", QString("Ann's laptop"), SyncService::shownTime(Date{1'800'000'000})),
          strings.say("syncWaitingOnDamaged", strings.say("syncDamaged.anotherDevice"),
                      SyncService::shownTime(Date{1'800'000'060}))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncService::messages(strings, c.status, c.problems, names), c.lines);
    }
}

// Whose clock is named: a computer found ahead of the rest by name, this
// computer's own clock when the others agree it is behind, both when it is
// unclear; a refused computer's changes by what waits and until when, since
// its stamps may be a third computer's; and this computer's own changes
// refused elsewhere.
TEST(SyncServiceMessagesTest, ClockLinesNameOnlyTheClockThatIsOff)
{
    const Strings strings{AppLanguage::english};
    // Both devices are named here; the case without a name uses an empty id, which is not in the
    // map.
    const std::map<Uuid, QString> names{{deviceA, "Ann's laptop"}, {deviceB, "Studio"}};
    const Date at{1'800'000'000};
    const QString shown = SyncService::shownTime(at);
    // The sentences are spelled out, not fetched from the string table, so a changed wording fails
    // here. The amounts are rounded: 599,000 ms is 9.98 minutes and reads as 10, and 84,600,000 ms
    // is 23.5 hours and reads as 24.
    struct Case {
        const char* name;
        SyncProblem problem;
        QString line;
    } cases[] = {
        {"ahead of the rest", SyncProblem::clockAhead(deviceA, 600'000),
         "The clock on Ann's laptop is far off. Set the correct time there to keep syncing."},
        {"this clock behind", SyncProblem::clockSlowHere(599'000),
         "This computer's clock seems to be about 10 minutes slow. Set the correct time here to keep syncing."},
        {"unclear which", SyncProblem::clockDiffers(deviceB, 84'600'000),
         "The clock here or on Studio differs by about 24 hours. Set the correct time on the computer that is wrong "
         "to keep syncing."},
        {"unclear which, unnamed", SyncProblem::clockDiffers(Uuid(), 60'000),
         "The clock here or on another device differs by about 1 minute. Set the correct time on the computer that "
         "is wrong to keep syncing."},
        {"refused", SyncProblem::clockRefused(deviceB, at.toMillis()),
         "Changes from Studio are held back until " + shown
             + ": they carry times more than a day ahead of this computer's clock."},
        {"refused elsewhere", SyncProblem::clockRefusedElsewhere(at.toMillis()),
         "Other computers will not accept this computer's changes until " + shown
             + ", because its clock was set ahead."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncService::messages(strings, std::nullopt, {c.problem}, names), QStringList{c.line});
    }
}

TEST(SyncServiceMessagesTest, ClockDifferencesAreSaidInTheNearestUnit)
{
    const Strings english{AppLanguage::english};
    constexpr std::int64_t minute = 60'000;
    constexpr std::int64_t hour = 60 * minute;
    // Halves round up: 5 min 29.999 s stays at 5 minutes and 5 min 30 s becomes 6. A unit changes
    // once the rounded value reaches the next one: 59.5 minutes round to 60 and read as 1 hour,
    // while days begin at 48 hours, so 23.5 hours are 24 hours and 47.5 hours are 2 days. Zero and
    // negative differences read as 1 minute. The largest value shows that rounding does not
    // overflow: adding half a unit to it first would.
    struct Case {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "about 1 minute"},
        {-5 * minute, "about 1 minute"},
        {5 * minute + 29'999, "about 5 minutes"},
        {5 * minute + 30'000, "about 6 minutes"},
        {59 * minute + 29'999, "about 59 minutes"},
        {59 * minute + 30'000, "about 1 hour"},
        {hour + 29 * minute, "about 1 hour"},
        {23 * hour + 30 * minute, "about 24 hours"},
        {47 * hour + 29 * minute, "about 47 hours"},
        {47 * hour + 30 * minute, "about 2 days"},
        {10 * 24 * hour, "about 10 days"},
        {std::numeric_limits<std::int64_t>::max(), "about 106,751,991,167 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(english.syncClockAmount(c.ms), QString::fromUtf8(c.text));
    }
    const Strings japanese{AppLanguage::japanese};
    // The amount is worded in the same language as the sentence around it, so the whole line is
    // compared.
    EXPECT_EQ(japanese.say("syncClockHere", japanese.syncClockAmount(10 * minute)),
              QString::fromUtf8("このコンピュータの時計が約 10 分遅れているようです。"
                                "同期を続けるには、このコンピュータの時刻を正しく設定してください。"));
}

TEST(SyncServiceMessagesTest, SupportIsNeededForFailuresAndDamage)
{
    using State = SyncService::State;
    // A failed state is enough by itself, and so is damage, a restore conflict or missing own
    // files while idle. Being disconnected, a clock that is ahead, a password changed elsewhere or
    // a damaged file still being waited for does not ask for support.
    struct Case {
        State state;
        std::vector<SyncProblem> problems;
        bool needed;
    } cases[] = {
        {State::of(Kind::idle), {}, false},
        {State::failedDescribed("x"), {}, true},
        {State::of(Kind::disconnected), {SyncProblem::clockAhead(deviceA)}, false},
        {State::of(Kind::idle), {SyncProblem::damaged(deviceA, 1)}, true},
        {State::of(Kind::idle), {SyncProblem::of(SyncProblem::Kind::restoreConflict)}, true},
        {State::of(Kind::idle), {SyncProblem::ownFilesMissing("log 1")}, true},
        {State::of(Kind::idle), {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere)}, false},
        {State::of(Kind::idle), {SyncProblem::waitingOnDamaged(deviceA, "log", Date{1'800'000'000})}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The cases have no names, so the index says which one failed.
        SCOPED_TRACE(i);
        EXPECT_EQ(SyncService::needsSupport(cases[i].state, cases[i].problems), cases[i].needed);
    }
}

TEST_F(SyncServiceRecordsTest, FailuresAreNotedAndTold)
{
    // Four of the errors have a message of their own. The last one goes into the general failure
    // text together with its own description.
    struct Case {
        Error error;
        QString message;
    } cases[] = {
        {SyncEngineError::notReady(), strings.say("syncFolderNotReady")},
        {SyncEngineError::groupDamaged(), strings.say("syncGroupFileDamaged")},
        {SyncEngineError::heldByDamage(deviceB, Date{1'800'000'000}),
         strings.say("syncJoinHeldByDamage", strings.say("syncDamaged.anotherDevice"),
                     SyncService::shownTime(Date{1'800'000'000}))},
        {SyncEngineError::newerFormat(), strings.say("syncNewerFormat", strings.say("syncNewerFormat.anotherDevice"))},
        {SyncFolderNotResponding(strings),
         strings.say("syncFailed", QString::fromStdString(SyncFolderNotResponding(strings).description()))},
    };
    for (const Case& c : cases) {
        // Emptied each time, so that a count of one means this failure was told exactly once.
        dialogs.told.clear();
        a.service->fail("Title", c.error);
        ASSERT_EQ(dialogs.told.size(), 1u);
        EXPECT_EQ(dialogs.told[0], std::make_pair(QString("Title"), c.message));
        // The event log gets an entry for the same failure, so it can be found later in the
        // diagnostics report.
        EXPECT_TRUE(a.service->events().entries().back().text.startsWith("told: sync could not continue: "));
    }
}

// The caller of a job goes on at once: nothing waits for the job in its
// frame, so no event is handled there (a handler could start a second
// flow inside the first).
TEST(SyncServiceWorkTest, AJobNeitherWaitsNorHandlesEventsInItsCallersFrame)
{
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs dialogs;
    ServiceDevice a("Mac A", queue, volumes, reads, dialogs);
    bool delivered = false;
    // Fires as soon as Qt events are handled, which makes it a probe for an event loop run inside
    // the call below.
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    std::promise<void> release;
    // The job is stored in a std::function, which needs copyable captures. A plain future can only
    // be moved; a shared one can be copied.
    std::shared_future<void> released = release.get_future().share();
    std::optional<Result<int>> answer;
    a.service->onWork<int>(
        false,
        [released]() -> Result<int> {
            // Keeps the job from ending before the checks below. If onWork waited for its job, the
            // test would hang here, since the release comes after the call.
            released.wait();
            return 5;
        },
        [&answer](Result<int> value) { answer.emplace(std::move(value)); });
    EXPECT_FALSE(delivered) << "an event was handled inside the caller's frame";
    // The answer needs both the release of the job and a drained main queue, and neither has
    // happened yet.
    EXPECT_FALSE(answer.has_value());
    release.set_value();
    ASSERT_TRUE(drainUntil(queue, [&] { return answer.has_value(); }));
    ASSERT_OK(*answer);
    EXPECT_EQ(**answer, 5);
    QCoreApplication::processEvents();
    // Shows that the timer was really pending, so the check above did not pass for want of an
    // event.
    EXPECT_TRUE(delivered);
}

// A round held inside the queue by a step that does not poll its stop flag.
TEST(SyncServiceWorkTest, AJobNotStartedWithinAMinuteIsWithdrawn)
{
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs dialogs;
    ServiceDevice a("Mac A", queue, volumes, reads, dialogs);
    TempDir chosen;
    SecretBytes key = newGroupKey();
    auto group = SyncEngine::create(chosen.path(), key, a.device.clock.now());
    ASSERT_OK(group);
    a.join(chosen.path(), *group, key);

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;
    // Runs on the thread of the round and stops it at one step, letting the others pass. Its
    // captures are locals of this test, so the round must have ended before they go.
    a.service->callbacks().engineCheckpoint = [&](std::string_view step) {
        if (step != "round.finishing")
            return Status();
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        // The mutex is free during the wait, so the test can see holding and later set release.
        changed.wait(lock, [&] { return release; });
        return Status();
    };
    a.service->syncNow();
    {
        std::unique_lock lock(mutex);
        // Waits until the round has reached the step; otherwise the job below might start before
        // the round and would not be held up. The main queue is not drained meanwhile, so the
        // round gets this far without it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return holding; }));
    }
    // The job waits behind the held round, and the caller goes on: its
    // answer comes on the main queue, here the withdrawal a minute on.
    bool ran = false;
    std::optional<Status> job;
    a.service->onWork<void>(
        false,
        [&] {
            ran = true;
            return Status();
        },
        [&job](Status answer) { job = std::move(answer); });
    // 59 seconds are within the limit and bring no answer; two more make 61 and cross it. The
    // clock is the queue's own, so no real minute passes.
    queue.advance(Seconds(59));
    EXPECT_FALSE(job.has_value());
    queue.advance(Seconds(2));
    ASSERT_TRUE(job.has_value());
    ASSERT_FALSE(job->ok());
    // The type matters: it tells the caller that the folder does not respond, not that the job
    // itself failed.
    EXPECT_TRUE(job->error().is<SyncFolderNotResponding>());
    {
        // Set under the mutex, so the change cannot slip in between the round's check of the flag
        // and its wait.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind != Kind::syncing; }));
    // The next job runs after the round; the withdrawn one never does.
    ASSERT_OK(workAnswer<void>(queue, *a.service, [] { return Status(); }));
    // Checked after a later job has been answered. Jobs run one behind the other, so the withdrawn
    // one would have had its turn by now.
    EXPECT_FALSE(ran);

    // A job that starts late is waited for however long it runs.
    release = false;
    // Both flags go back before the next round starts. The earlier round is over, so nothing else
    // reads them at this moment.
    holding = false;
    a.service->syncNow();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return holding; }));
    }
    // Written by the job's thread and polled by this one, hence atomic.
    std::atomic<bool> finished{false};
    std::optional<Result<int>> value;
    a.service->onWork<int>(
        false,
        [&]() -> Result<int> {
            // Five minutes pass while the job runs, far beyond the start limit. The limit covers
            // the wait for the start, so the answer must still be 7.
            queue.advance(Seconds(300));
            finished = true;
            return 7;
        },
        [&value](Result<int> answer) { value.emplace(std::move(answer)); });
    // One second short of the limit while the job still waits. With the 300 seconds inside the
    // job, 359 have passed in total since it was handed over.
    queue.advance(Seconds(59));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The job moves the clock on its own thread: the main queue is left
    // alone until it is done.
    for (int i = 0; i < 6000 && !finished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above allows 6000 waits of 10 ms, one minute of real time, before this counts as a
    // failure.
    ASSERT_TRUE(finished.load());
    // The job sets finished before it returns, so its answer may still be on the way and needs the
    // queue to be drained.
    ASSERT_TRUE(drainUntil(queue, [&] { return value.has_value(); }));
    ASSERT_OK(*value);
    EXPECT_EQ(**value, 7);
}

} // namespace
} // namespace pelk::syncServiceRecordsTest
