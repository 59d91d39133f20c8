/*
 * Runs password changes between two devices that share one group folder on disk. Each device keeps
 * the group key wrapped under the password in its own device folder, and its writer record holds
 * the rotation, the stamp of the password it follows. Changing the password makes a new rotation,
 * adopting one writes the device's own wrap for a rotation that exists already, and joining opens
 * the key from the folder and a password alone. The check made in each round then reports wraps
 * that fell behind and removes some of them, so the order of calls in a test decides what lies in
 * the folder.
 */
#include "tests/core/Sync/SyncEngineFixture.h"
#include "tests/doubles/ScriptedCloudFiles.h"

#include <unistd.h>

#include <sys/stat.h>

namespace pelk::test::syncPasswordTest {
namespace {

constexpr std::uint32_t rounds = 100000; // the least the derivation accepts

// An error of another type gives -1, so comparing it with a named code fails the expectation
// instead of reading through a null pointer.
SyncEngineError::Code codeOf(const Error& error)
{
    const auto* failure = error.as<SyncEngineError>();
    return failure ? failure->code : static_cast<SyncEngineError::Code>(-1);
}

// Success gives -1 as well, which is the value the scan test expects where an operation goes
// through.
template <typename T> SyncEngineError::Code codeOf(const Result<T>& result)
{
    return result.ok() ? static_cast<SyncEngineError::Code>(-1) : codeOf(result.error());
}

// Devices on one folder: wraps are read where they are written.
class SyncPasswordTest : public ::testing::Test {
public:
    void SetUp() override
    {
        groupId = *SyncEngine::create(root.path(), key, a.clock.now());
        engineA = a.engine(folder(), groupId, key, reads);
        engineB = b.engine(folder(), groupId, key, reads);
        // The tests and helpers dereference the stored writer record of both devices, so each
        // device goes through this before a test body runs.
        for (SyncEngine* engine : {engineA.get(), engineB.get()}) {
            SyncEngineSteps steps(*engine);
            auto record = steps.currentRecord();
            ASSERT_OK(record);
            ASSERT_OK(steps.prepare(*record));
        }
    }

    std::filesystem::path folder() const { return SyncEngine::groupFolder(root.path(), groupId); }
    Uuid idOf(SyncTestDevice& device) { return device.writer->stored()->deviceId; }
    // Sorted names of everything that starts with "key-", wrap or not, so a stray key-notes.txt is
    // listed too. If the folder cannot be listed, the test is marked failed and the result is
    // empty.
    std::vector<std::string> wrapFiles(const Uuid& device)
    {
        std::vector<std::string> out;
        const auto names = SyncEngine::list(SyncEngine::deviceFolder(folder(), device));
        EXPECT_OK(names);
        for (const std::string& name : names.ok() ? *names : std::vector<std::string>{})
            if (name.starts_with("key-"))
                out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Not a mere query: the call also removes wraps, a device's own outdated one and those of
    // departed devices. Calling it is a step of the test, and where it stands among the others
    // matters.
    std::vector<SyncProblem> problems(SyncEngine& engine, SyncTestDevice& device)
    {
        return SyncEngineSteps(engine).wrapProblems(*device.writer->stored());
    }
    // Uses no engine and no group key, as a device that is not yet a member would.
    Result<SecretBytes> join(std::string_view password, Date now)
    {
        return SyncEngine::join(reads, folder(), password, now);
    }
    // An authentic wrap of `group key` written into `writer`'s folder.
    void plant(const SecretBytes& groupKey, std::string_view password, const SyncStamp& rotation, const Uuid& writer)
    {
        // Goes around the writer's engine, so the writer's stored record does not learn of this
        // wrap, and a UUID without any device behind it will do as writer. A failed assertion
        // leaves only this helper, not the calling test.
        ASSERT_OK(SyncEngineSteps::writeWrap(folder(), groupId, groupKey, password, rotation, writer, rounds));
    }

    // Members are destroyed in reverse order: the engines go first, then the devices and the reads
    // they were built with, and the folder last.
    TempDir root;
    SecretBytes key = fixedGroupKey();
    SyncReads reads;
    SyncTestDevice a{"Mac A"};
    SyncTestDevice b{"Mac B"};
    Uuid groupId;
    std::unique_ptr<SyncEngine> engineA;
    std::unique_ptr<SyncEngine> engineB;
};

TEST_F(SyncPasswordTest, EmptyGroupAndTheFirstWrap)
{
    // While no wrap exists the three operations fail in three ways: joining reports a wrong
    // password, testing a password reports that the group is not ready, and adopting reports no
    // group.
    EXPECT_EQ(codeOf(join("one", a.clock.now())), SyncEngineError::Code::wrongPassword);
    EXPECT_EQ(codeOf(engineA->opens("one")), SyncEngineError::Code::notReady);
    EXPECT_EQ(codeOf(engineA->adoptPassword("one", rounds)), SyncEngineError::Code::noGroup);
    EXPECT_TRUE(problems(*engineA, a).empty());

    // A file beside the wrap that is no wrap is left alone.
    writeText(SyncEngine::deviceFolder(folder(), idOf(a)) / "key-notes.txt", "x");
    ASSERT_OK(engineA->changePassword("one", rounds));
    const SyncStamp rotation = *a.writer->stored()->rotation;
    EXPECT_EQ(rotation.device, idOf(a));
    EXPECT_EQ(wrapFiles(idOf(a)), (std::vector<std::string>{SyncKeyWrap::fileName(rotation), "key-notes.txt"}));
    EXPECT_TRUE(problems(*engineA, a).empty());

    auto opened = join("one", a.clock.now());
    ASSERT_OK(opened);
    // Joining yields the group key itself, so the keys derived from it must have the same ID as
    // those of the running engine.
    EXPECT_EQ(keysOf(*opened).keyID(), engineA->keys().keyID());
    EXPECT_EQ(engineA->opens("one").value(), true);
    // Once a wrap is there to try, a password that does not open it is an answer of false and not
    // an error.
    EXPECT_EQ(engineA->opens("two").value(), false);
}

TEST_F(SyncPasswordTest, NewRotationsAreNewestEvenWithinAMillisecondAndOnALaggingClock)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    const SyncHLC first = a.writer->stored()->rotation->hlc;
    // Never older than the drawer's own clock, which runs by the system's.
    EXPECT_GE(first.milliseconds(), a.clock.now().toMillis());
    EXPECT_GT(first, a.database->clock().value());
    ASSERT_OK(engineA->changePassword("two", rounds));
    // The test clock stands still between the two changes, so the second stamp cannot come from
    // the time; it is the first one's raw value plus one.
    EXPECT_EQ(a.writer->stored()->rotation->hlc.rawValue(), first.rawValue() + 1);
    // The second change replaces the device's wrap instead of adding another beside it.
    EXPECT_EQ(wrapFiles(idOf(a)).size(), 1u);

    // B's clock lags an hour: its change is one past the newest known.
    b.clock.advance(-3600);
    ASSERT_OK(engineB->adoptPassword("two", rounds));
    // B knows two clocks by now: the rotation it adopted, which is first plus one, and its own
    // drawer's. The next stamp must be one past the larger of them, whatever the lagging time
    // says.
    const std::uint64_t newestKnown = std::max(first.rawValue() + 1, b.database->clock().value().rawValue());
    ASSERT_OK(engineB->changePassword("three", rounds));
    EXPECT_EQ(b.writer->stored()->rotation->hlc.rawValue(), newestKnown + 1);
    // A's wrap for "two" still lies in A's folder, so that password opens something, but B's
    // rotation for "three" is newer. That makes it an old password and not a wrong one.
    EXPECT_EQ(codeOf(join("two", a.clock.now())), SyncEngineError::Code::oldPassword);
    EXPECT_OK(join("three", a.clock.now()));
}

TEST_F(SyncPasswordTest, ARotationAtTheLargestClockRefusesTheChangeAndWritesNothing)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    // Any member may write an authentic wrap at the largest clock.
    const SyncStamp top{SyncHLC(~std::uint64_t{0}), idOf(b)};
    plant(key, "theirs", top, idOf(b));
    // Files and record are both taken before the attempt, because a refused change must leave
    // neither half done.
    const auto before = wrapFiles(idOf(a));
    const auto recordBefore = a.writer->stored();

    const Status changed = engineA->changePassword("two", rounds);
    ASSERT_FALSE(changed.ok());
    // The refusal is a SyncWriteError, which codeOf would turn into -1, so the type is looked up
    // here directly.
    ASSERT_NE(changed.error().as<SyncWriteError>(), nullptr);
    EXPECT_EQ(changed.error().as<SyncWriteError>()->code, SyncWriteError::Code::clockExhausted);
    EXPECT_EQ(wrapFiles(idOf(a)), before);
    EXPECT_EQ(a.writer->stored(), recordBefore);
    // The wrap at the top stays in force; adopting it still works.
    EXPECT_OK(engineA->adoptPassword("theirs", rounds));
    // Adopting takes over the stamp found in the folder and needs no later one, which is why it
    // works even at the top.
    EXPECT_EQ(*a.writer->stored()->rotation, top);
}

TEST_F(SyncPasswordTest, AChangeTravelsFromOneDeviceToTheOther)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    ASSERT_OK(engineB->adoptPassword("one", rounds));
    const SyncStamp first = *a.writer->stored()->rotation;
    // B's wrap is named after A's rotation but written by B.
    ASSERT_EQ(wrapFiles(idOf(b)), std::vector<std::string>{SyncKeyWrap::fileName(first)});
    // The file name tells the rotation only; who wrote the wrap stands inside it, so it has to be
    // decoded.
    const auto bWrap =
        SyncKeyWrap::decode(readText(SyncEngine::deviceFolder(folder(), idOf(b)) / SyncKeyWrap::fileName(first)));
    ASSERT_OK(bWrap);
    EXPECT_EQ(bWrap->writer, idOf(b));
    EXPECT_TRUE(problems(*engineA, a).empty());
    EXPECT_TRUE(problems(*engineB, b).empty());

    ASSERT_OK(engineA->changePassword("two", rounds));
    // Until B's round runs, its old wrap still opens with the old password.
    EXPECT_EQ(problems(*engineA, a), std::vector<SyncProblem>{SyncProblem::oldPasswordStillOpens({idOf(b)})});
    // B's wrap still opens with "one", but A's rotation is newer, hence old and not wrong.
    EXPECT_EQ(codeOf(join("one", a.clock.now())), SyncEngineError::Code::oldPassword);

    const auto behind = std::vector<SyncProblem>{SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere)};
    EXPECT_EQ(problems(*engineB, b), behind);
    // B's first check removed its own outdated wrap. The second check finds no wrap and still
    // reports the same problem, since B's record has not caught up with A's rotation.
    EXPECT_TRUE(wrapFiles(idOf(b)).empty());
    EXPECT_EQ(problems(*engineB, b), behind);
    EXPECT_TRUE(problems(*engineA, a).empty());
    // With B's old wrap gone nothing in the folder opens with "one" any more, so the answer turns
    // from old to wrong.
    EXPECT_EQ(codeOf(join("one", a.clock.now())), SyncEngineError::Code::wrongPassword);

    EXPECT_EQ(engineB->opens("one").value(), false);
    // A password that was replaced cannot be adopted again, and B stays behind until it adopts
    // "two".
    EXPECT_EQ(codeOf(engineB->adoptPassword("one", rounds)), SyncEngineError::Code::wrongPassword);
    ASSERT_EQ(engineB->opens("two").value(), true);
    ASSERT_OK(engineB->adoptPassword("two", rounds));
    EXPECT_TRUE(problems(*engineB, b).empty());
}

TEST_F(SyncPasswordTest, ScanIgnoresMisplacedWrapsAndJudgesUnreadableOnesByHowFarAhead)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    const SyncStamp inForce = *a.writer->stored()->rotation;
    const std::int64_t nowMs = a.clock.now().toMillis();
    // A third device that exists only as a folder, without engine or record.
    const Uuid c = uuid("cccccccc-1111-4222-8333-444444444444");
    const auto cFolder = SyncEngine::deviceFolder(folder(), c);
    auto stampAhead = [&](std::int64_t ms) { return SyncStamp{SyncHLC::fromMilliseconds(nowMs + ms), c}; };

    struct Case {
        std::string name;
        std::function<void()> plantIt;
        bool pending;
    };
    // One second ahead of A's clock, so the misplaced wraps would count as newer than the one in
    // force if the scan took them up.
    const SyncStamp newer = stampAhead(1000);
    // One day is 86400000 ms: an unreadable wrap stamped exactly that far ahead is still waited
    // for, one millisecond more and it is ignored. The other cases hold readable wraps whose place
    // contradicts them: written by B but lying in c's folder, named 1000 ms ahead but holding a
    // rotation 2000 ms ahead, or named in upper case between the "key-" prefix and the
    // five-character ending.
    const std::vector<Case> cases = {
        {"a day ahead, unreadable", [&] { writeText(cFolder / SyncKeyWrap::fileName(stampAhead(86400000)), "{"); },
         true},
        {"a day and a millisecond ahead, unreadable",
         [&] { writeText(cFolder / SyncKeyWrap::fileName(stampAhead(86400001)), "{"); }, false},
        {"another writer inside",
         [&] {
             auto wrap = SyncKeyWrap::make(key, "two", groupId, newer, idOf(b), rounds).value();
             writeText(cFolder / wrap.fileName(), wrap.json());
         },
         false},
        {"another rotation inside",
         [&] {
             auto wrap = SyncKeyWrap::make(key, "two", groupId, stampAhead(2000), c, rounds).value();
             writeText(cFolder / SyncKeyWrap::fileName(newer), wrap.json());
         },
         false},
        {"upper-case name",
         [&] {
             auto wrap = SyncKeyWrap::make(key, "two", groupId, newer, c, rounds).value();
             std::string name = wrap.fileName();
             std::transform(name.begin() + 4, name.end() - 5, name.begin() + 4, ::toupper);
             writeText(cFolder / name, wrap.json());
         },
         false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Each case starts from an empty place, so a wrap planted earlier cannot decide a later
        // one.
        std::filesystem::remove_all(cFolder);
        one.plantIt();
        const auto scan = SyncEngineSteps(*engineA).scanWraps();
        // Only A's own wrap is usable in every case; what was planted may at most be pending.
        EXPECT_EQ(scan.wraps.size(), 1u);
        EXPECT_EQ(scan.pending.size(), one.pending ? 1u : 0u);
        EXPECT_EQ(codeOf(engineA->opens("one")),
                  one.pending ? SyncEngineError::Code::notReady : static_cast<SyncEngineError::Code>(-1));
        EXPECT_EQ(codeOf(join("one", a.clock.now())),
                  one.pending ? SyncEngineError::Code::notReady : static_cast<SyncEngineError::Code>(-1));
        // A pending wrap blocks the password operations but is no problem to report, and A's
        // rotation does not move.
        EXPECT_TRUE(problems(*engineA, a).empty());
        EXPECT_EQ(*a.writer->stored()->rotation, inForce);
    }
}

TEST_F(SyncPasswordTest, APendingNewerWrapHoldsEveryOperationUntilItArrives)
{
    ScriptedCloudFiles cloud;
    // Three callbacks hand the cloud's part to the script: whether a file is only a placeholder,
    // the request to download it, and the wait until it can be read.
    SyncReads held({[&](const std::filesystem::path& url) { return cloud.isDataless(url); },
                    [&](const std::filesystem::path& url) { return cloud.download(url); },
                    [&](const std::filesystem::path& url) { cloud.awaitReadable(url); }});
    SyncEngine::Timings timings = SyncTestDevice::quickTimings();
    timings.readTimeout = 0.2; // only the held file waits this long
    // A second engine for device A, over the same stored record but with the held reads. The setup
    // below goes through engineA and engineB, whose reads are not held.
    auto engine = a.engine(folder(), groupId, key, held, {}, timings);

    ASSERT_OK(engineA->changePassword("one", rounds));
    ASSERT_OK(engineB->adoptPassword("one", rounds));
    ASSERT_OK(engineB->changePassword("two", rounds));
    const SyncStamp newest = *b.writer->stored()->rotation;
    const auto url = SyncEngine::deviceFolder(folder(), idOf(b)) / SyncKeyWrap::fileName(newest);
    // Marked only after B has written the wrap, so the name with its newer rotation is visible
    // while the content is not.
    cloud.markPlaceholder(url);
    cloud.holdDownloads(true);

    // Even the right password gets no answer, because the wrap that would confirm it cannot be
    // read yet.
    EXPECT_EQ(codeOf(engine->opens("two")), SyncEngineError::Code::notReady);
    EXPECT_EQ(codeOf(engine->adoptPassword("two", rounds)), SyncEngineError::Code::notReady);
    EXPECT_EQ(codeOf(engine->changePassword("three", rounds)), SyncEngineError::Code::notReady);
    // A's readable wrap would open with "one", but the name of B's file shows a newer rotation.
    // Joining must not hand out the key on an outdated password, so it gives up after 0.2 seconds.
    EXPECT_EQ(codeOf(SyncEngine::join(held, folder(), "one", a.clock.now(), 0.2)), SyncEngineError::Code::notReady);
    // The round's check does not wait for it: only A's own wrap is there.
    EXPECT_TRUE(SyncEngineSteps(*engine).wrapProblems(*a.writer->stored()).empty());

    cloud.deliver(url);
    // The running read may still be finishing: wait as long as a real one.
    engine = a.engine(folder(), groupId, key, held);
    EXPECT_EQ(engine->opens("two").value(), true);
    EXPECT_OK(engine->adoptPassword("two", rounds));
    EXPECT_EQ(*a.writer->stored()->rotation, newest);
}

TEST_F(SyncPasswordTest, AnotherGroupKeyIsAWrongPassword)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    SecretBytes other(32);
    std::fill(other.data(), other.data() + 32, std::uint8_t{7});
    // Written with this group's MAC key's holder in mind would need the key;
    // a wrap of another key is not authentic here and cannot decide.
    plant(other, "other", SyncStamp{SyncHLC::fromMilliseconds(a.clock.now().toMillis() + 5), idOf(b)}, idOf(b));
    // The planted wrap is stamped 5 ms ahead of A's clock, and yet "one" still joins below instead
    // of counting as old.
    EXPECT_EQ(codeOf(join("other", a.clock.now())), SyncEngineError::Code::wrongPassword);
    EXPECT_OK(join("one", a.clock.now()));
}

TEST_F(SyncPasswordTest, ADepartedDevicesStaleWrapIsRemovedByOthersUnlessItsFolderRefuses)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    ASSERT_OK(engineB->adoptPassword("one", rounds));
    // Leaving does not take B's wrap away. What changes is A's part: a member's outdated wrap is
    // only reported by others, a departed device's is removed by them.
    ASSERT_OK(engineB->markLeft());
    ASSERT_OK(engineA->changePassword("two", rounds));
    const auto bFolder = SyncEngine::deviceFolder(folder(), idOf(b));

    // A folder that refuses removal keeps the wrap and the device named.
    if (::geteuid() != 0) {
        // Mode 0500 still lets the folder be listed and its files read, but removing an entry
        // needs write permission on the directory. Root is not held by these bits, hence the check
        // above.
        ASSERT_EQ(::chmod(bFolder.c_str(), 0500), 0);
        EXPECT_EQ(problems(*engineA, a), std::vector<SyncProblem>{SyncProblem::oldPasswordStillOpens({idOf(b)})});
        EXPECT_EQ(wrapFiles(idOf(b)).size(), 1u);
        // Given back before the next check, which has to remove the wrap. The two expectations
        // before it do not end the test when they fail, so this line is still reached.
        ASSERT_EQ(::chmod(bFolder.c_str(), 0700), 0);
    }
    EXPECT_TRUE(problems(*engineA, a).empty());
    EXPECT_TRUE(wrapFiles(idOf(b)).empty());
}

TEST_F(SyncPasswordTest, StillOpeningDevicesAreNamedInUpperCaseOrder)
{
    ASSERT_OK(engineA->changePassword("one", rounds));
    const SyncStamp first = *a.writer->stored()->rotation;
    // Byte order and upper-case text order agree for UUIDs; both devices
    // appear once, ascending.
    const Uuid low = uuid("0fffffff-1111-4222-8333-444444444444");
    const Uuid high = uuid("f0000000-1111-4222-8333-444444444444");
    // Planted with the higher UUID first, so the ascending order expected below cannot come from
    // the order of writing.
    plant(key, "one", first, high);
    plant(key, "one", first, low);
    ASSERT_OK(engineA->changePassword("two", rounds));
    EXPECT_EQ(problems(*engineA, a), std::vector<SyncProblem>{SyncProblem::oldPasswordStillOpens({low, high})});
}

} // namespace
} // namespace pelk::test::syncPasswordTest
