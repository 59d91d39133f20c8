/*
 * These tests write group and device descriptors straight into the replica folder of device A, or
 * into a temporary folder, and then check what the engine makes of them. SyncEngine::survey looks
 * at a whole chosen folder, SyncEngineSteps runs single steps of a round inside one group, and
 * markLeft writes the device's farewell. Within a test the steps build on each other: files, the
 * test clock and what the drawer remembers carry over from one check to the next, so their order
 * matters.
 */
#include "tests/core/Sync/SyncEngineFixture.h"
#include "tests/doubles/ScriptedCloudFiles.h"

#include <mutex>

namespace pelk::test::syncSurveyTest {
namespace {

class SyncSurveyTest : public SyncEngineFixture {
public:
    // Device folders are named by the lower-case id, directly below the group folder.
    std::filesystem::path description(const Uuid& device) { return folderOf("a") / device.lower() / "device.json"; }
    // A group folder beside A's with its descriptor.
    Uuid groupBeside(std::int64_t createdAt, std::int64_t minReaderFormat = 1)
    {
        // The folder name and the id inside the descriptor have to agree, because a survey does
        // not list a group where they differ. No device folder is made here; tests that need
        // devices add them.
        const Uuid id = Uuid::random();
        const auto folder = SyncEngine::groupFolder(relay.replica("a"), id);
        writeText(folder / "group.json", SyncGroupInfo{id, minReaderFormat, createdAt, "k"}.json());
        return id;
    }
    // Dereferenced without a check, so group.json must still be whole when this is called. Tests
    // take their copy before they damage the file.
    SyncGroupInfo ownInfo() { return *SyncEngine::groupInfo(reads, folderOf("a")); }
};

TEST_F(SyncSurveyTest, SurveyOfAChosenFolderListsNewestFirst)
{
    // An empty folder is a settled answer: no groups, and nothing to wait for.
    TempDir empty;
    const auto none = SyncEngine::survey(reads, empty.path(), a.clock.now());
    EXPECT_TRUE(none.groups.empty());
    EXPECT_FALSE(none.unresolved);

    // Creation times are milliseconds: 20 and 10 minutes before now, and two days (2 * 86400000)
    // ahead of it.
    const std::int64_t now = a.clock.now().toMillis();
    const Uuid older = groupBeside(now - 20 * 60000);
    const Uuid newer = groupBeside(now - 10 * 60000);
    // By plain number this group would be the newest. The expected order puts it last, so a
    // descriptor dated well ahead of the clock cannot take the first place from a group made now.
    const Uuid future = groupBeside(now + 2 * 86400000);
    auto survey = SyncEngine::survey(reads, relay.replica("a"), a.clock.now());
    // A's own group was made "now", the newest.
    EXPECT_EQ(survey.groups, (std::vector<Uuid>{groupId, newer, older, future}));
    EXPECT_FALSE(survey.unresolved);

    // A descriptor that names another group leaves the survey unresolved.
    const auto stray = SyncEngine::groupFolder(relay.replica("a"), Uuid::random());
    // The folder carries a random id while the descriptor inside carries deviceA. The group count
    // stays at 4 and only the unresolved flag changes.
    writeText(stray / "group.json", SyncGroupInfo{deviceA, 1, now, "k"}.json());
    survey = SyncEngine::survey(reads, relay.replica("a"), a.clock.now());
    EXPECT_EQ(survey.groups.size(), 4u);
    EXPECT_TRUE(survey.unresolved);
}

// A group beside A's whose file cannot be read: one that may still arrive
// holds the survey unresolved; one damaged or missing is named apart and
// leaves the readable groups to be joined.
TEST_F(SyncSurveyTest, AnUnreadableGroupFileBesideIsNamedApartOrWaitedFor)
{
    // Each value is one way for the old group's folder to be unusable; the switch below builds it
    // on disk.
    enum class Beside { damaged, notRegular, missing, emptyFolder, notArrived, fileNamedLikeAGroup };
    // The three flags are the expected answer. For damaged and missing, true means that the list
    // holds exactly the old group, and false that it is empty.
    struct Case {
        const char* name;
        Beside beside;
        bool unresolved;
        bool damaged;
        bool missing;
    } cases[] = {
        {"damaged", Beside::damaged, false, true, false},
        {"no regular file", Beside::notRegular, false, true, false},
        {"removed beside device folders", Beside::missing, false, false, true},
        {"an empty group folder", Beside::emptyFolder, false, false, true},
        {"a placeholder not yet arrived", Beside::notArrived, true, false, false},
        {"a file named like a group", Beside::fileNamedLikeAGroup, false, false, false},
    };
    // Shared by all cases. Downloads held in the placeholder case stay held for the case after it,
    // which has no placeholder and so isn't affected.
    ScriptedCloudFiles cloud;
    SyncReads held({[&](const std::filesystem::path& url) { return cloud.isDataless(url); },
                    [&](const std::filesystem::path& url) { return cloud.download(url); },
                    [&](const std::filesystem::path& url) { cloud.awaitReadable(url); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir chosen;
        const std::int64_t now = a.clock.now().toMillis();
        // A readable group lies beside the bad one in every case and must always be listed, which
        // shows that one bad neighbour does not block joining.
        const Uuid live = SyncEngine::create(chosen.path(), key, a.clock.now()).value();
        const Uuid old = Uuid::random();
        const auto folder = SyncEngine::groupFolder(chosen.path(), old);
        const auto json = folder / "group.json";
        // A valid descriptor dated one day back. Written whole into its folder it would be an
        // ordinary older group, so only what the switch does to it keeps it off the list.
        const std::string whole = SyncGroupInfo{old, 1, now - 86400000, "k"}.json();
        switch (c.beside) {
        case Beside::damaged:
            writeText(json, whole.substr(0, whole.size() / 2));
            break;
        case Beside::notRegular:
            // Creates a directory at the path of group.json, so the name exists but there is no
            // regular file to read.
            std::filesystem::create_directories(json);
            break;
        case Beside::missing:
            // A device folder with a log is left, but no group.json: the group was once in use.
            std::filesystem::create_directories(folder / Uuid::random().lower() / "log");
            break;
        case Beside::emptyFolder:
            std::filesystem::create_directories(folder);
            break;
        case Beside::notArrived:
            writeText(json, whole);
            cloud.markPlaceholder(json);
            cloud.holdDownloads(true);
            break;
        case Beside::fileNamedLikeAGroup:
            // A plain file sits where the group folder would be. It is not a group at all, so it
            // appears in no list and holds nothing up.
            writeText(folder, whole);
            break;
        }
        // The short limit of 0.2 lets the placeholder case give up on its read instead of waiting
        // for a download that is held back.
        const auto survey = SyncEngine::survey(held, chosen.path(), a.clock.now(), 0.2);
        EXPECT_EQ(survey.groups, std::vector<Uuid>{live});
        EXPECT_EQ(survey.unresolved, c.unresolved);
        EXPECT_EQ(survey.damaged, c.damaged ? std::vector<Uuid>{old} : std::vector<Uuid>{});
        EXPECT_EQ(survey.missing, c.missing ? std::vector<Uuid>{old} : std::vector<Uuid>{});
        if (c.beside == Beside::notArrived) {
            // The read left running ends before its folder goes.
            cloud.deliver(json);
            // The chosen folder is deleted at the end of this loop pass. Reading the delivered
            // file to the end here also shows that it was whole and had merely not arrived.
            EXPECT_TRUE(held.read(json, 30, SyncReads::descriptorLimit));
        }
    }
}

TEST_F(SyncSurveyTest, DamagedDescriptionIsReportedAfterADayAndSightingsOutliveTheEngine)
{
    // Gives engine A its device record and description, which is the single info counted in the
    // first survey below.
    begin(*engineA);
    const Uuid other = uuid("cccccccc-1111-4222-8333-444444444444");
    std::filesystem::create_directories(folderOf("a") / other.lower());
    SyncEngineSteps steps(*engineA);
    // A folder without description adds nothing.
    auto survey = steps.surveyDevices({});
    EXPECT_EQ(survey.infos.size(), 1u);
    EXPECT_FALSE(survey.unresolved);

    // The first survey that meets the broken text counts as the sighting. The device is then only
    // held, not yet damaged, since the file may still be replaced by a good one.
    writeText(description(other), "{not json");
    survey = steps.surveyDevices({});
    EXPECT_FALSE(survey.unresolved);
    EXPECT_EQ(survey.held, std::set<Uuid>{other});
    EXPECT_TRUE(survey.damaged.empty());

    // A new engine for the same drawer keeps the first sighting.
    auto fresh = a.engine(folderOf("a"), groupId, key, reads);
    // 86400 seconds are one day, counted from the sighting made through engineA. Had the fresh
    // engine begun its own count, the device would still be in held here and not in damaged.
    a.clock.advance(86400);
    survey = SyncEngineSteps(*fresh).surveyDevices({});
    EXPECT_EQ(survey.damaged, std::vector<Uuid>{other});
    EXPECT_FALSE(survey.unresolved);

    // A good description ends the matter: both devices are listed and the stored sighting is
    // cleared, so no old time is left for later damage to count from.
    writeText(description(other), SyncDeviceInfo{other, "C", 1, 1, std::nullopt}.json());
    survey = SyncEngineSteps(*fresh).surveyDevices({});
    EXPECT_EQ(survey.infos.size(), 2u);
    EXPECT_TRUE(fresh->unreadableSince().empty());

    // This device's own damaged description is its own matter.
    writeText(description(a.writer->stored()->deviceId), "[]");
    survey = SyncEngineSteps(*fresh).surveyDevices({});
    EXPECT_TRUE(survey.ownDamaged);
    EXPECT_FALSE(survey.unresolved);
    EXPECT_TRUE(survey.damaged.empty());
}

TEST_F(SyncSurveyTest, RequireGroupChecksInOrder)
{
    begin(*engineA);
    SyncEngineSteps steps(*engineA);
    ASSERT_OK(steps.requireGroup());
    const auto json = folderOf("a") / "group.json";
    // Taken while the file is whole; the steps below restore from it and compare against it.
    const SyncGroupInfo good = ownInfo();

    // An ASSERT in a lambda leaves only the lambda, so the test goes on with the next step after a
    // failure here.
    auto expectError = [&](SyncEngineError::Code code) {
        const Status status = steps.requireGroup();
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().is<SyncEngineError>(code)) << status.error().description();
    };
    SyncGroupInfo changed = good;
    // Only the key id differs, and the folder then counts as holding no group for this engine.
    changed.keyId = "another";
    writeText(json, changed.json());
    expectError(SyncEngineError::Code::noGroup);
    // Start again from the good values, so that the reader format is the only difference.
    changed = good;
    changed.minReaderFormat = 2;
    writeText(json, changed.json());
    expectError(SyncEngineError::Code::newerFormat);

    // With the group file whole again, the next refusals can only come from the other device's
    // description.
    writeText(json, good.json());
    const Uuid other = uuid("cccccccc-1111-4222-8333-444444444444");
    writeText(description(other), SyncDeviceInfo{other, "C", 1, 2, std::nullopt}.json());
    expectError(SyncEngineError::Code::newerFormat);
    writeText(description(other), "{broken");
    // Taken before the call that first meets the broken file, because that call stamps the
    // sighting.
    const Date seen = a.clock.now();
    expectError(SyncEngineError::Code::heldByDamage);
    // A minute later the end of the wait must still be seen + damageGrace, not 60 seconds more.
    a.clock.advance(60);
    const Status held = steps.requireGroup();
    ASSERT_FALSE(held.ok());
    const auto* named = held.error().as<SyncEngineError>();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->device, other);
    EXPECT_EQ(named->until, seen.addingSeconds(SyncEngine::damageGrace)) << "the wait runs from the first sighting";
    // Takes the other device out entirely, so the rest of the test depends on the group file
    // alone.
    std::filesystem::remove(description(other));
    std::filesystem::remove(folderOf("a") / other.lower());

    // A damaged group file: this engine read a good one and writes it back;
    // an engine over a drawer that never read one cannot tell.
    writeText(json, good.json().substr(0, 20));
    ASSERT_OK(steps.requireGroup());
    EXPECT_EQ(readText(json), good.json());
    // The step before repaired the file, so it has to be cut short again for the second engine.
    writeText(json, good.json().substr(0, 20));
    SyncTestDevice lone("Lone");
    auto stranger = lone.engine(folderOf("a"), groupId, key, reads);
    const Status refused = SyncEngineSteps(*stranger).requireGroup();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<SyncEngineError>(SyncEngineError::Code::groupDamaged));
    // The refusing engine leaves the damaged file exactly as it found it.
    EXPECT_EQ(readText(json), good.json().substr(0, 20));
}

TEST_F(SyncSurveyTest, NewerGroupIsFoundAndItsDevicesReadInTurn)
{
    // A's own group is the only one so far, so there is no newer group to report.
    SyncEngineSteps steps(*engineA);
    const SyncGroupInfo own = ownInfo();
    EXPECT_FALSE(steps.newerGroup(own, {}));

    groupBeside(own.createdAt - 60000);
    EXPECT_FALSE(steps.newerGroup(own, {})) << "an older group is no news";

    // One minute (60000 ms) younger than A's own group, which is enough to count as newer.
    const Uuid newer = groupBeside(own.createdAt + 60000);
    const auto folder = SyncEngine::groupFolder(relay.replica("a"), newer);
    for (int i = 0; i < 5; ++i) {
        const Uuid device = Uuid::random();
        writeText(folder / device.lower() / "device.json", SyncDeviceInfo{device, "d", 1, 1, std::nullopt}.json());
    }
    EXPECT_EQ(steps.newerGroup(own, {}), SyncProblem::newerGroup(false));

    // One device with 2 in the fourth field, where the five others have 1, is enough to turn the
    // flag to true.
    const Uuid needy = Uuid::random();
    writeText(folder / needy.lower() / "device.json", SyncDeviceInfo{needy, "n", 1, 2, std::nullopt}.json());
    EXPECT_EQ(steps.newerGroup(own, {}), SyncProblem::newerGroup(true));

    // Each round starts reading the newer group's devices one further on,
    // so a short budget still reaches every device over the rounds.
    std::mutex lock;
    std::vector<std::string> order;
    // Only the waiting hook is set; it sees each path as it is read. The lock is there because
    // reads can run on other threads.
    SyncReads recording({{}, {}, [&](const std::filesystem::path& url) {
                             std::lock_guard guard(lock);
                             if (url.filename() == "device.json")
                                 order.push_back(url.parent_path().filename().string());
                         }});
    // A new engine, since engineA has already been through rounds with this group.
    auto rotating = a.engine(folderOf("a"), groupId, key, recording);
    SyncEngineSteps turns(*rotating);
    std::vector<std::string> firsts;
    for (int round = 0; round < 3; ++round) {
        order.clear();
        turns.newerGroup(own, {});
        std::lock_guard guard(lock);
        ASSERT_FALSE(order.empty());
        // Only the first device read in a round matters; how many more follow is left open.
        firsts.push_back(order.front());
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Skips group.json, which lies beside the device folders.
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    // A directory iterator has no fixed order, while the engine's turns follow the sorted names.
    // With six names, at 0 to 5, the three rounds start at 1, 2 and 3.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(firsts, (std::vector<std::string>{names[1], names[2], names[3]}));

    // Left devices do not count.
    writeText(folder / needy.lower() / "device.json", SyncDeviceInfo{needy, "n", 1, 2, true}.json());
    // The last field, true, marks the needy device as left. The five that remain all have 1, so
    // the flag falls back to false.
    EXPECT_EQ(steps.newerGroup(own, {}), SyncProblem::newerGroup(false));
}

TEST_F(SyncSurveyTest, MarkLeftWritesOnlyForThisGroupsRecord)
{
    // Called before begin, so the drawer has no writer record. The one file in the replica is the
    // group's descriptor.
    ASSERT_OK(engineA->markLeft());
    EXPECT_EQ(relay.files("a").size(), 1u) << "no record: nothing written";

    const auto record = begin(*engineA);
    ASSERT_OK(engineA->markLeft());
    auto info = SyncDeviceInfo::decode(readText(description(record.deviceId)));
    ASSERT_OK(info);
    EXPECT_EQ(*info, (SyncDeviceInfo{record.deviceId, "Mac A", 1, 1, true}));

    // The record now belongs to another group than the engine. The description is removed first,
    // so that a wrongly written one would show up.
    SyncWriterRecord other = record;
    other.groupId = groupB;
    a.writer->setStored(other);
    std::filesystem::remove(description(record.deviceId));
    // A record of another group is no error: the call succeeds and writes nothing.
    ASSERT_OK(engineA->markLeft());
    EXPECT_FALSE(std::filesystem::exists(description(record.deviceId)));
}

} // namespace
} // namespace pelk::test::syncSurveyTest
