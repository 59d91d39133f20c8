#include "tests/core/Sync/SyncReplicasFixture.h"
#include "tests/core/Sync/SyncRoundFixture.h"

#include <algorithm>
#include <map>
#include <set>

namespace pelk::test::syncEdgeTest {
namespace {

constexpr std::uint32_t wrapRounds = 100000; // the least the derivation accepts

// What members A, B, C and a joining computer J meet at the edges of a
// group's life, each on its own replica of the shared folder: a damaged
// group file, an edit under an engine made anew over the same drawer, a
// damaged snapshot beside a joiner, a damaged description of a member that
// is switched off, an old group nobody runs any more whose file is damaged
// or gone. None of it may close the group, lose a value without a note or
// call a wait by a false name.
enum class Scene {
    groupFile,            // damaged on B's replica and carried to all; J joins
    editAfterNewEngine,   // A reads B's edit, gets a new engine, then types over it
    editBeforeNewEngine,  // A reads B's edit, types over it, then gets a new engine
    concurrentEdit,       // A types over B's edit unread, under a new engine
    snapshotBesideJoiner, // B's newest snapshot arrives damaged at J
    descriptionOfSilent,  // C is switched off; its description arrives damaged
    oldGroupBeside,       // an old group's file beside the live one; J joins the live one
};
enum class Damage { none, bitFlip, cutInHalf, emptied, removed };

struct Case {
    const char* name;
    Scene scene;
    Damage damage = Damage::none;
    bool writtenBack = false;     // groupFile: the members write the group file again
    std::int64_t overwritten = 0; // edits: B's values kept as overwritten
};

class SyncEdgeTest : public ::testing::TestWithParam<Case>, public SyncReplicasFixture {
public:
    void SetUp() override
    {
        groupId = SyncEngine::create(relay.replica("a"), key, a.clock.now()).value();
        for (const char* name : {"b", "c"})
            relay.deliver("a", name, groupFile());
        for (const char* name : {"a", "b", "c"})
            members[name] = device(name).engine(folderOf(name), groupId, key, reads);
        ASSERT_OK(members["a"]->changePassword("pw", wrapRounds));
        a.addCard("from A");
        b.addCard("from B");
        c.addCard("from C");
        settle();
        relay.deliverAll("a", "j");
    }

    // The file-sync tool: each member's own folder goes to every other
    // replica (J's included); paths in `kept` are left as they are.
    void carry() override
    {
        std::vector<std::string> owners;
        for (const auto& [owner, engine] : members)
            owners.push_back(owner);
        carryOwnFolders(owners, {"a", "b", "c", "j"}, kept);
    }
    static bool has(const SyncRoundReport& report, SyncProblem::Kind kind)
    {
        return std::any_of(report.problems.begin(), report.problems.end(),
                           [&](const SyncProblem& p) { return p.kind == kind; });
    }
    // `whole` as the damage leaves it.
    static std::string damaged(const Bytes& whole, Damage damage)
    {
        std::string text(asText(whole));
        switch (damage) {
        case Damage::bitFlip:
            text.back() = static_cast<char>(text.back() ^ 0x10);
            break;
        case Damage::cutInHalf:
            text.resize(text.size() / 2);
            break;
        case Damage::emptied:
            text.clear();
            break;
        case Damage::none:
        case Damage::removed:
            break;
        }
        return text;
    }
    // J, on a replica the tool filled, joins with the password and syncs
    // until it holds every card.
    void joinAndGetEverything()
    {
        const auto opened = SyncEngine::join(reads, folderOf("j"), "pw", j.clock.now());
        ASSERT_OK(opened);
        members["j"] = j.engine(folderOf("j"), groupId, *opened, reads, {}, SyncTestDevice::quickTimings(), false);
        ASSERT_OK(members["j"]->adoptPassword("pw", wrapRounds));
        settle();
        for (const char* title : {"from A", "from B", "from C", "from J"})
            EXPECT_TRUE(holds("j", title)) << title;
        EXPECT_TRUE(holds("a", "from J"));
    }

    void groupFileScene();
    void editScene();
    void snapshotScene();
    void descriptionScene();
    void oldGroupScene();

    std::set<std::filesystem::path> kept;
};

void SyncEdgeTest::groupFileScene()
{
    const Case& row = GetParam();
    const Bytes whole = readBytes(relay.replica("b") / groupFile());
    for (const char* replica : {"a", "b", "c", "j"}) {
        if (row.damage == Damage::removed)
            relay.deliverDeletion(replica, groupFile());
        else
            writeText(relay.replica(replica) / groupFile(), damaged(whole, row.damage));
    }
    j.addCard("from J");

    // A computer joining now is told the truth: the file is damaged (a
    // member repairs it), or there is no group file at all; neither is a
    // download still under way.
    const auto survey = SyncEngine::survey(reads, relay.replica("j"), j.clock.now());
    EXPECT_TRUE(survey.groups.empty());
    EXPECT_FALSE(survey.unresolved);
    EXPECT_EQ(survey.damaged, row.writtenBack ? std::vector<Uuid>{groupId} : std::vector<Uuid>{});
    EXPECT_EQ(survey.missing, row.writtenBack ? std::vector<Uuid>{} : std::vector<Uuid>{groupId});
    const auto refused = SyncEngine::join(reads, folderOf("j"), "pw", j.clock.now());
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<SyncEngineError>(row.writtenBack ? SyncEngineError::Code::groupDamaged
                                                                    : SyncEngineError::Code::noGroup))
        << refused.error().description();

    // A restarts (a new engine: its good copy comes from its drawer); C
    // runs on.
    members["a"] = a.engine(folderOf("a"), groupId, key, reads);
    const SyncRoundReport byA = round("a");
    const SyncRoundReport byC = round("c");
    for (const auto& [name, report] : {std::pair{"a", byA}, std::pair{"c", byC}}) {
        SCOPED_TRACE(name);
        const auto path = relay.replica(name) / groupFile();
        if (!row.writtenBack) {
            // Absent is no damage: nothing is written in its place.
            EXPECT_TRUE(has(report, SyncProblem::Kind::groupMissing));
            EXPECT_FALSE(report.groupRepaired);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        EXPECT_TRUE(report.groupRepaired);
        EXPECT_FALSE(has(report, SyncProblem::Kind::groupDamaged));
        EXPECT_TRUE(report.sendRan);
        EXPECT_EQ(readBytes(path), whole) << "the very text every member read";
    }
    if (!row.writtenBack)
        return;

    // The tool carries A's copy on; J finds the group and gets every card.
    for (const char* replica : {"b", "c", "j"})
        relay.deliver("a", replica, groupFile());
    const auto listed = SyncEngine::survey(reads, relay.replica("j"), j.clock.now());
    EXPECT_EQ(listed.groups, std::vector<Uuid>{groupId});
    EXPECT_FALSE(listed.unresolved);
    joinAndGetEverything();
    for (const char* member : {"a", "b", "c", "j"})
        EXPECT_FALSE(has(round(member), SyncProblem::Kind::groupDamaged)) << member;
}

void SyncEdgeTest::editScene()
{
    const Case& row = GetParam();
    const Uuid card = a.addCard("shared");
    settle();
    editValue(b, card, "B's text");
    EXPECT_GT(round("b").sent, 0);
    carry();
    a.clock.advance(1);
    if (row.scene != Scene::concurrentEdit) {
        EXPECT_EQ(round("a").applied, 1);
        EXPECT_EQ(cardOf(a, card).fields[0].value, "B's text");
        a.clock.advance(60);
    }
    // The app drops its engine at a lock and makes a new one at the unlock;
    // a restart does the same.
    if (row.scene == Scene::editBeforeNewEngine)
        editValue(a, card, "A's text");
    members["a"] = a.engine(folderOf("a"), groupId, key, reads);
    if (row.scene != Scene::editBeforeNewEngine)
        editValue(a, card, "A's text");
    EXPECT_GT(round("a").sent, 0);
    carry();
    const SyncRoundReport byB = round("b");
    EXPECT_EQ(cardOf(b, card).fields[0].value, "A's text");
    EXPECT_EQ(byB.overwritten, row.overwritten);
    EXPECT_EQ(b.database->overwritten(Date{0}).value().size(), static_cast<std::size_t>(row.overwritten));
}

void SyncEdgeTest::snapshotScene()
{
    members["b"]->setSnapshotEvery(1);
    b.addCard("B next");
    ASSERT_TRUE(round("b").snapshotWritten);
    const auto listed = SyncEngine::numbered(relay.replica("b") / ownFolder("b") / "snapshot").value();
    ASSERT_FALSE(listed.empty());
    const auto snapshot = ownFolder("b") / "snapshot" / SyncFile::name(listed.rbegin()->first);
    carry();
    kept.insert(snapshot);
    const Bytes whole = readBytes(relay.replica("b") / snapshot);
    for (const char* replica : {"a", "c", "j"})
        writeText(relay.replica(replica) / snapshot, damaged(whole, Damage::cutInHalf));

    j.addCard("from J");
    members["j"] = j.engine(folderOf("j"), groupId, key, reads, {}, SyncTestDevice::quickTimings(), false);
    ASSERT_OK(members["j"]->adoptPassword("pw", wrapRounds));
    const Date seen = j.clock.now();
    const SyncRoundReport early = round("j");
    // The file arrived: it is named with the end of the wait for its writer,
    // not counted as one still arriving. The wait itself stays.
    EXPECT_EQ(early.problems, std::vector<SyncProblem>{SyncProblem::waitingOnDamaged(
                                  idOf("b"), "snapshot", seen.addingSeconds(SyncEngine::damageGrace))});
    EXPECT_EQ(early.downloadsPending, 0);
    EXPECT_TRUE(early.incomplete);
    EXPECT_FALSE(early.sendRan);
    for (const char* title : {"from A", "from C"})
        EXPECT_TRUE(holds("j", title)) << title;

    // The grace over, the damaged snapshot is named and J's cards leave it.
    j.clock.advance(SyncEngine::damageGrace + 60);
    const SyncRoundReport late = round("j");
    EXPECT_TRUE(has(late, SyncProblem::Kind::damaged));
    EXPECT_FALSE(has(late, SyncProblem::Kind::waitingOnDamaged));
    EXPECT_FALSE(late.incomplete);
    EXPECT_TRUE(late.sendRan);
    carry();
    round("a");
    EXPECT_TRUE(holds("a", "from J"));
}

void SyncEdgeTest::descriptionScene()
{
    // C is switched off: no round of its own any more.
    const Uuid silent = idOf("c");
    members.erase("c");
    const auto description = ownFolder("c") / "device.json";
    kept.insert(description);
    const Bytes whole = readBytes(relay.replica("c") / description);
    for (const char* replica : {"a", "b", "j"})
        writeText(relay.replica(replica) / description, damaged(whole, Damage::cutInHalf));
    j.addCard("from J");

    // J opens the group, but its first step there waits the grace for C's
    // description: told so, with C and the end of the wait, not that the
    // folder is still downloading.
    const auto opened = SyncEngine::join(reads, folderOf("j"), "pw", j.clock.now());
    ASSERT_OK(opened);
    auto joining = j.engine(folderOf("j"), groupId, *opened, reads, {}, SyncTestDevice::quickTimings(), false);
    const Date seen = j.clock.now();
    const Status held = joining->adoptPassword("pw", wrapRounds);
    ASSERT_FALSE(held.ok());
    const auto* error = held.error().as<SyncEngineError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, SyncEngineError::Code::heldByDamage);
    EXPECT_EQ(error->device, silent);
    EXPECT_EQ(error->until, seen.addingSeconds(SyncEngine::damageGrace));

    // The members name the same wait and go on with each other.
    const Date seenByA = a.clock.now();
    const SyncRoundReport byA = round("a");
    EXPECT_NE(
        std::find(byA.problems.begin(), byA.problems.end(),
                  SyncProblem::waitingOnDamaged(silent, "description", seenByA.addingSeconds(SyncEngine::damageGrace))),
        byA.problems.end());
    EXPECT_TRUE(byA.sendRan);

    // A day on, C still off: J joins without C's description.
    for (SyncTestDevice* waiting : {&a, &b, &j})
        waiting->clock.advance(SyncEngine::damageGrace + 60);
    joinAndGetEverything();
}

void SyncEdgeTest::oldGroupScene()
{
    // A group made a week ago, whose computers have all moved on to the live
    // group; the tool carried its folder everywhere.
    const Date weekAgo = a.clock.now().addingSeconds(-7 * 86400);
    const Uuid old = SyncEngine::create(relay.replica("a"), key, weekAgo).value();
    const auto oldFile =
        std::filesystem::relative(SyncEngine::groupFolder(relay.replica("a"), old) / "group.json", relay.replica("a"));
    std::filesystem::create_directories(relay.replica("a") / oldFile.parent_path() / Uuid::random().lower() / "log");
    const Bytes whole = readBytes(relay.replica("a") / oldFile);
    for (const char* replica : {"a", "b", "c", "j"}) {
        std::filesystem::create_directories(relay.replica(replica) / oldFile.parent_path());
        if (GetParam().damage == Damage::removed)
            std::filesystem::remove(relay.replica(replica) / oldFile);
        else
            writeText(relay.replica(replica) / oldFile, damaged(whole, GetParam().damage));
    }
    j.addCard("from J");

    // The live group is offered; the old one is named apart, never waited
    // for, and its file is not written in any member's round.
    const auto survey = SyncEngine::survey(reads, relay.replica("j"), j.clock.now());
    EXPECT_EQ(survey.groups, std::vector<Uuid>{groupId});
    EXPECT_FALSE(survey.unresolved);
    const bool removed = GetParam().damage == Damage::removed;
    EXPECT_EQ(survey.damaged, removed ? std::vector<Uuid>{} : std::vector<Uuid>{old});
    EXPECT_EQ(survey.missing, removed ? std::vector<Uuid>{old} : std::vector<Uuid>{});
    joinAndGetEverything();
    for (const char* replica : {"a", "b", "c", "j"}) {
        const auto path = relay.replica(replica) / oldFile;
        EXPECT_EQ(std::filesystem::exists(path), !removed) << replica;
        if (!removed) {
            EXPECT_EQ(asText(readBytes(path)), damaged(whole, GetParam().damage)) << replica;
        }
    }
}

TEST_P(SyncEdgeTest, NothingClosesTheGroupLosesAValueOrNamesAWaitFalsely)
{
    switch (GetParam().scene) {
    case Scene::groupFile:
        return groupFileScene();
    case Scene::editAfterNewEngine:
    case Scene::editBeforeNewEngine:
    case Scene::concurrentEdit:
        return editScene();
    case Scene::snapshotBesideJoiner:
        return snapshotScene();
    case Scene::descriptionOfSilent:
        return descriptionScene();
    case Scene::oldGroupBeside:
        return oldGroupScene();
    }
}

// clang-format off
const Case cases[] = {
    {"GroupFileBitFlipped",               Scene::groupFile,            Damage::bitFlip,   true},
    {"GroupFileCutInHalf",                Scene::groupFile,            Damage::cutInHalf, true},
    {"GroupFileEmptied",                  Scene::groupFile,            Damage::emptied,   true},
    {"GroupFileRemoved",                  Scene::groupFile,            Damage::removed,   false},
    {"EditRightAfterANewEngine",          Scene::editAfterNewEngine,   Damage::none,      false, 0},
    {"EditJustBeforeANewEngine",          Scene::editBeforeNewEngine,  Damage::none,      false, 0},
    {"ConcurrentEditUnderANewEngine",     Scene::concurrentEdit,       Damage::none,      false, 1},
    {"JoinerBesideADamagedSnapshot",      Scene::snapshotBesideJoiner},
    {"DamagedDescriptionOfASilentMember", Scene::descriptionOfSilent},
    {"OldGroupFileCutInHalfBesideTheLive", Scene::oldGroupBeside,       Damage::cutInHalf},
    {"OldGroupFileRemovedBesideTheLive",  Scene::oldGroupBeside,       Damage::removed},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Edges, SyncEdgeTest, ::testing::ValuesIn(cases),
                         [](const auto& one) { return std::string(one.param.name); });

} // namespace
} // namespace pelk::test::syncEdgeTest
