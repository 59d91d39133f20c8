#include "tests/core/Sync/SyncRoundFixture.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pelk::test::syncRoundTest {
namespace {

using SyncRoundTest = SyncRoundFixture;

TEST_F(SyncRoundTest, ThreeDevicesConvergeInAnyOrder)
{
    a.addCard("from A");
    b.addCard("from B");
    mb.round();
    ma.round();
    c.addCard("from C");
    mc.round();
    settle();
    const std::vector<std::string> all{"from A", "from B", "from C"};
    EXPECT_EQ(a.titles(), all);
    EXPECT_EQ(b.titles(), all);
    EXPECT_EQ(c.titles(), all);
    EXPECT_EQ(cardsOf(a), cardsOf(b));
    EXPECT_EQ(cardsOf(a), cardsOf(c));
    const SyncRoundReport quiet = ma.round();
    EXPECT_EQ(quiet.unsentAfterSend, 0);
    EXPECT_TRUE(quiet.sendRan);
    EXPECT_TRUE(quiet.problems.empty());
}

// One computer's clock runs ten minutes fast, and only it is named, by the
// others, whose clocks are right. The drawers here stamp by the system
// clock, so A keeps the real time and B and C stand ten minutes behind it:
// B's and C's stamps then run ahead of their own clocks as those of a
// computer that applied A's registers do (it raised its clock to theirs),
// and only the time each says it wrote a file comes from its own clock.
TEST_F(SyncRoundTest, OnlyTheComputerWhoseClockRunsFastIsNamed)
{
    using Kind = SyncProblem::Kind;
    b.clock.advance(-600);
    c.clock.advance(-600);
    std::vector<std::pair<std::string, SyncProblem>> named;
    const auto round = [&](Member& member) {
        for (const SyncProblem& problem : member.round().problems) {
            switch (problem.kind) {
            case Kind::clockAhead:
            case Kind::clockRefused:
            case Kind::clockSlowHere:
            case Kind::clockDiffers:
            case Kind::clockRefusedElsewhere:
                named.emplace_back(member.device.name(), problem);
                break;
            default:
                break;
            }
        }
    };
    const auto everyRound = [&](int passes) {
        for (int pass = 0; pass < passes; ++pass) {
            for (Member* member : members())
                round(*member);
        }
    };

    // Each computer looks at the folder before the others write: a file
    // found on the first look says nothing of its writer's clock.
    everyRound(1);
    a.addCard("from A");
    round(ma);
    round(mb);
    b.addCard("from B, after A's");
    round(mb);
    round(mc);
    c.addCard("from C, after A's and B's");
    everyRound(3);
    // B, which has heard only from A when A's file comes, names A's clock
    // or its own; C, which has heard from A and B, names A. No one else is
    // named.
    for (const auto& [reader, problem] : named) {
        EXPECT_NE(reader, "Mac A");
        EXPECT_TRUE(problem.kind == Kind::clockAhead || problem.kind == Kind::clockDiffers) << reader;
        EXPECT_EQ(problem.device, ma.id()) << reader << " names another";
        EXPECT_GT(problem.number, 9 * 60000) << reader;
    }
    for (const std::string reader : {"Mac B", "Mac C"}) {
        EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const auto& entry) { return entry.first == reader; }))
            << reader << " never names A";
    }
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const auto& entry) {
        return entry.first == "Mac C" && entry.second.kind == Kind::clockAhead;
    })) << "C, knowing B's clock agrees with its own, never names A alone";
    // Nothing is lost on the way.
    const std::vector<std::string> all{"from A", "from B, after A's", "from C, after A's and B's"};
    for (SyncTestDevice* device : {&a, &b, &c})
        EXPECT_EQ(device->titles(), all) << device->name();
    EXPECT_EQ(cardsOf(a), cardsOf(b));
    EXPECT_EQ(cardsOf(a), cardsOf(c));

    // A's clock set right: its drawer's clock still runs ahead, raised, and
    // no one is named any more.
    named.clear();
    a.clock.shift(-600);
    a.addCard("A set right");
    b.addCard("B again");
    c.addCard("C again");
    everyRound(3);
    EXPECT_EQ(named, (std::vector<std::pair<std::string, SyncProblem>>{}));
    EXPECT_EQ(a.titles().size(), 6u);
    EXPECT_EQ(cardsOf(a), cardsOf(b));
    EXPECT_EQ(cardsOf(a), cardsOf(c));
}

TEST_F(SyncRoundTest, OpeningChecksEndTheRoundWithOneProblem)
{
    // No group folder at all: a failure, and nothing is made.
    {
        TempDir empty;
        SyncTestDevice lone("Lone");
        auto engine = lone.engine(SyncEngine::groupFolder(empty.path(), groupId), groupId, key, reads);
        auto report = engine->round();
        ASSERT_FALSE(report.ok());
        EXPECT_TRUE(report.error().is<SyncEngineError>(SyncEngineError::Code::folderUnavailable));
        EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    }
    a.addCard("unsent");
    std::vector<std::string> passed;
    auto engine = a.engine(folder(), groupId, key, reads, [&](std::string_view step) {
        passed.emplace_back(step);
        return success();
    });
    const std::string info = readText(folder() / "group.json");
    const auto group = SyncGroupInfo::decode(info).value();
    auto newerGroup = group;
    newerGroup.minReaderFormat = 2;
    auto otherGroup = group;
    otherGroup.keyId = "another";
    struct Case {
        std::string name;
        std::string text;
        SyncProblem problem;
    };
    for (const Case& one : std::vector<Case>{
             {"missing", "", SyncProblem::of(SyncProblem::Kind::groupMissing)},
             {"newer format", newerGroup.json(), SyncProblem::newerGroupFormat(2)},
             {"other key", otherGroup.json(), SyncProblem::of(SyncProblem::Kind::wrongGroup)},
         }) {
        SCOPED_TRACE(one.name);
        std::filesystem::remove(folder() / "group.json");
        if (!one.text.empty())
            writeText(folder() / "group.json", one.text);
        auto report = engine->round();
        ASSERT_OK(report);
        EXPECT_EQ(report->problems, std::vector<SyncProblem>{one.problem});
        EXPECT_FALSE(report->sendRan);
        EXPECT_GT(report->unsentAfterSend, 0);
        EXPECT_TRUE(passed.empty());
    }
    writeText(folder() / "group.json", info);
    ASSERT_OK(engine->round());

    // A group file that arrived and does not open is damage: the round goes
    // on with the one read before and writes that one back.
    writeText(folder() / "group.json", "{");
    auto damaged = engine->round();
    ASSERT_OK(damaged);
    EXPECT_TRUE(damaged->problems.empty());
    EXPECT_TRUE(damaged->groupRepaired);
    EXPECT_TRUE(damaged->sendRan);
    EXPECT_EQ(readText(folder() / "group.json"), info);

    // A device asking for a newer reader stops the round unless it left.
    const Uuid other = uuid("cccccccc-1111-4222-8333-444444444444");
    const auto description = SyncEngine::deviceFolder(folder(), other) / "device.json";
    writeText(description, SyncDeviceInfo{other, "New", 1, 3, std::nullopt}.json());
    auto report = engine->round();
    ASSERT_OK(report);
    EXPECT_EQ(report->problems, std::vector<SyncProblem>{SyncProblem::newerGroupFormat(3)});
    writeText(description, SyncDeviceInfo{other, "New", 1, 3, true}.json());
    report = engine->round();
    ASSERT_OK(report);
    EXPECT_TRUE(report->sendRan);
    EXPECT_NE(std::find(passed.begin(), passed.end(), "round.finishing"), passed.end());

    // An unreadable description holds only that member's files: the round
    // is incomplete and still sends.
    writeText(description, "{");
    a.addCard("while held");
    report = engine->round();
    ASSERT_OK(report);
    EXPECT_TRUE(report->incomplete);
    EXPECT_EQ(report->held, std::set<Uuid>{other});
    EXPECT_TRUE(report->sendRan);
    EXPECT_GT(report->sent, 0);
    EXPECT_EQ(report->problems, std::vector<SyncProblem>{SyncProblem::waitingOnDamaged(
                                    other, "description", a.clock.now().addingSeconds(SyncEngine::damageGrace))});
}

TEST_F(SyncRoundTest, OwnFilesMissingIsReportedFromTheThirdRoundTenMinutesOn)
{
    a.addCard("one");
    ma.round();
    a.addCard("two");
    ma.round();
    // The first log vanishes from the folder.
    std::filesystem::remove(SyncEngine::deviceFolder(folder(), ma.id()) / "log" / SyncFile::name(1));
    auto missing = [](const SyncRoundReport& report) {
        return std::count_if(report.problems.begin(), report.problems.end(),
                             [](const SyncProblem& p) { return p.kind == SyncProblem::Kind::ownFilesMissing; });
    };
    a.addCard("three");
    SyncRoundReport report = ma.round();
    EXPECT_EQ(missing(report), 0);
    EXPECT_FALSE(report.sendRan);
    a.clock.advance(300);
    EXPECT_EQ(missing(ma.round()), 0);
    a.clock.advance(200);
    EXPECT_EQ(missing(ma.round()), 0); // third round, but only 500 s on
    a.clock.advance(100);
    EXPECT_EQ(missing(ma.round()), 1);
    EXPECT_EQ(missing(ma.round()), 1);
}

TEST_F(SyncRoundTest, AForeignFileForksTheIdentityKeepingRotationAndRestoringClock)
{
    ASSERT_OK(ma.engine->changePassword("one", 100000));
    a.addCard("one");
    ma.round();
    // A restore begun and committed, not yet published.
    const auto epoch = ma.engine->beginRestore();
    ASSERT_OK(epoch);
    ASSERT_OK(a.opened->queue()->write(
        [&](Database& db) { return SyncDatabase::markRestore(db, *epoch, Date::fromMillis(1'600'000'000'000)); }));
    const SyncWriterRecord before = *a.writer->stored();
    // Another writer's log under this device's name.
    const auto logs = SyncEngine::deviceFolder(folder(), before.deviceId) / "log";
    std::filesystem::copy_file(logs / SyncFile::name(1), logs / SyncFile::name(2));

    const SyncRoundReport report = ma.round();
    const SyncWriterRecord after = *a.writer->stored();
    ASSERT_NE(after.deviceId, before.deviceId);
    EXPECT_NE(std::find(report.problems.begin(), report.problems.end(),
                        SyncProblem::identityForked(before.deviceId, after.deviceId)),
              report.problems.end());
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_TRUE(std::filesystem::exists(SyncEngine::deviceFolder(folder(), after.deviceId) / "device.json"));
    // The restore kept its clock and was published under the new identity.
    const SyncStamp moved{epoch->hlc, after.deviceId};
    EXPECT_FALSE(after.restoring);
    EXPECT_EQ(a.database->epoch().value().stamp, moved);
    EXPECT_TRUE(
        std::filesystem::exists(SyncEngine::deviceFolder(folder(), after.deviceId) / SyncFile::restoreName(moved)));
}

TEST_F(SyncRoundTest, CancellationAtEachPointEndsWithThePartialReport)
{
    a.addCard("one");
    for (int polls = 0; polls < 40; ++polls) {
        SCOPED_TRACE(polls);
        int asked = 0;
        std::vector<std::string> passed;
        auto engine = a.engine(folder(), groupId, key, reads, [&](std::string_view step) {
            passed.emplace_back(step);
            return success();
        });
        auto report = engine->round([&] { return asked++ >= polls; });
        ASSERT_OK(report);
        if (report->sendRan) {
            EXPECT_EQ(report->unsentAfterSend, 0);
        }
        // Whatever point it stopped at, a later round finishes the work.
        if (asked <= polls)
            break;
    }
    const SyncRoundReport done = ma.round();
    EXPECT_EQ(done.unsentAfterSend, 0);
    EXPECT_TRUE(done.sendRan);
}

// A's newest log is replaced on another computer's copy, so A forks; the
// card A made in that log lies in no file a member can read. The new
// identity publishes it again, so a device joining later and a member that
// never read the log both get it.
TEST_F(SyncRoundTest, AForkPublishesAgainWhatTheOldIdentityWrote)
{
    a.addCard("before");
    ma.round();
    a.addCard("in the replaced log");
    ma.round();
    const SyncWriterRecord before = *a.writer->stored();
    ASSERT_EQ(before.lastSeq, 2);
    const auto logs = SyncEngine::deviceFolder(folder(), before.deviceId) / "log";
    std::filesystem::copy_file(logs / SyncFile::name(1), logs / SyncFile::name(2),
                               std::filesystem::copy_options::overwrite_existing);
    const SyncRoundReport forked = ma.round();
    ASSERT_NE(a.writer->stored()->deviceId, before.deviceId);
    EXPECT_TRUE(forked.snapshotWritten);

    SyncTestDevice joiner{"Mac J"};
    auto engine = joiner.engine(folder(), groupId, key, reads, {}, SyncTestDevice::quickTimings(), false);
    ASSERT_OK(engine->round());
    joiner.clock.advance(SyncEngine::damageGrace + 60);
    const auto joined = engine->round();
    ASSERT_OK(joined);
    EXPECT_TRUE(joined->sendRan);
    const auto titles = joiner.titles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "in the replaced log"), titles.end());
    mb.round();
    const auto titlesOfB = b.titles();
    EXPECT_NE(std::find(titlesOfB.begin(), titlesOfB.end(), "in the replaced log"), titlesOfB.end());
}

TEST_F(SyncRoundTest, OverwrittenHistoryIsPrunedAfterThirtyDays)
{
    const Uuid card = a.addCard("shared");
    settle();
    // B and A both change the title; A's later write wins and B's unsent
    // value is recorded as overwritten.
    editValue(b, card, "B's text");
    a.clock.advance(1);
    editValue(a, card, "A's text");
    ma.round();
    mb.round();
    const Date start = b.clock.now();
    ASSERT_EQ(b.database->overwritten(Date{0}).value().size(), 1u);
    b.clock.advance(2592000 - 60);
    mb.round();
    EXPECT_EQ(b.database->overwritten(Date{0}).value().size(), 1u);
    b.clock.advance(120);
    mb.round();
    EXPECT_TRUE(b.database->overwritten(Date{0}).value().empty());
    (void)start;
}

// The read mark a drawer keeps serves the next engine over it only while
// the drawer still holds the reads it claims: once sync was off (cursors
// gone, clock back to 0) a new engine claims only what the drawer holds.
TEST_F(SyncRoundTest, AKeptReadMarkServesANewEngineOnlyWhileTheDrawerHoldsIt)
{
    a.addCard("from A");
    b.addCard("from B");
    c.addCard("from C");
    settle();
    const auto kept = a.database->readMark(groupId);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->cursors, a.database->cursors().value());
    EXPECT_FALSE(a.database->readMark(Uuid::random()).has_value()) << "kept for this group only";
    std::map<std::string, std::int64_t> read;
    for (const auto& [device, seq] : kept->cursors)
        if (device != ma.id())
            read[device.lower()] = seq;
    ASSERT_FALSE(read.empty());

    // What a log of a value written after the engine was made would claim.
    auto claims = [&] {
        auto engine = a.engine(folder(), groupId, key, reads);
        const std::uint64_t clock = std::max(kept->clock, a.database->clock().value()).rawValue();
        const SyncRegister later =
            makeRegister(SyncEntity::card, Uuid::random().lower(), "title", SyncValue::string("t"), clock + 1, ma.id());
        return SyncEngineSteps(*engine).readBefore({later}, ma.id(), a.database->cursors().value());
    };
    EXPECT_EQ(claims(), read);

    ASSERT_OK(a.database->disable());
    ASSERT_OK(a.database->enable());
    EXPECT_EQ(claims(), (std::map<std::string, std::int64_t>{}));
}

} // namespace
} // namespace pelk::test::syncRoundTest
