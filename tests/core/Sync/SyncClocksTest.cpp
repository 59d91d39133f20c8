#include "core/Sync/SyncClocks.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "tests/core/Sync/SyncRoundFixture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelk::test::syncClocksTest {
namespace {

constexpr std::int64_t minute = 60000;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t day = 24 * hour;

const Uuid deviceC = *Uuid::parse("0C1B2C3D-0000-4000-8000-00000000000C");
const std::int64_t now = 1'800'000'000'000;

// --- Whose clock is named, from what the files said

TEST(SyncClocksTest, TheClockOutOfStepWithTheRestIsNamed)
{
    using P = SyncProblem;
    struct Case {
        std::string name;
        std::vector<P> found;
        std::map<Uuid, std::int64_t> leads; // each device's last file: written this far ahead of now
        std::vector<P> told;
        std::map<Uuid, std::int64_t> held = {};
        std::int64_t drawer = now; // the drawer clock's milliseconds
    };
    const std::vector<Case> cases{
        {"every other computer ahead alike: the clock here is behind",
         {P::clockAhead(deviceA), P::clockAhead(deviceB)},
         {{deviceA, 10 * minute}, {deviceB, 10 * minute - 4000}},
         {P::clockSlowHere(10 * minute - 4000)}},
        {"only one other known: both clocks named",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}},
         {P::clockDiffers(deviceA, 10 * minute)}},
        {"one ahead of the rest: that one",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}, {deviceB, 2000}},
         {P::clockAhead(deviceA, 10 * minute - 2000)}},
        {"one far ahead, this one behind the third: this clock, and what waits",
         {P::clockRefused(deviceA), P::clockRefused(deviceB)},
         {{deviceA, 24 * hour + 30 * minute}, {deviceB, hour}},
         {P::clockSlowHere(hour), P::clockRefused(deviceA, now + 20 * minute),
          P::clockRefused(deviceB, now + 30 * minute)},
         {{deviceA, now + 20 * minute}, {deviceB, now + 30 * minute}}},
        {"a file written long ago says nothing of its writer's clock",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}, {deviceB, -3 * hour}},
         {P::clockDiffers(deviceA, 10 * minute)}},
        {"as many others each way: unclear",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}, {deviceB, 10 * minute}, {deviceC, 0}},
         {P::clockDiffers(deviceA, 10 * minute)}},
        {"a clock set right since its older file: named no more",
         {P::clockAhead(deviceA)},
         {{deviceA, -minute}, {deviceB, 0}},
         {}},
        {"every problem else keeps its place; a computer named once",
         {P::damaged(deviceA, 3), P::clockAhead(deviceB), P::clockAhead(deviceB), P::of(P::Kind::wrongGroup)},
         {{deviceB, 10 * minute}},
         {P::damaged(deviceA, 3), P::clockDiffers(deviceB, 10 * minute), P::of(P::Kind::wrongGroup)}},
        {"this drawer's stamps two days ahead of clocks that agree with this one",
         {},
         {{deviceA, 0}, {deviceB, -2000}},
         {P::clockRefusedElsewhere(now + day)},
         {},
         now + 2 * day},
        {"the same stamps, this clock as far behind the others: they are taken",
         {},
         {{deviceA, 2 * day}, {deviceB, 2 * day}},
         {},
         {},
         now + 2 * day},
        {"stamps a day ahead at most are taken", {}, {{deviceA, 0}, {deviceB, 0}}, {}, {}, now + day},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        SyncClocks::View view;
        for (const auto& [device, lead] : one.leads)
            view.writtenAt[device] = now + lead;
        view.heldUntil = one.held;
        view.drawerClock = SyncHLC::fromMilliseconds(one.drawer, 7);
        view.nowMs = now;
        EXPECT_EQ(SyncClocks::judge(one.found, view), one.told);
    }
}

TEST(SyncClocksTest, WritersTimesFarOffOverflowNothing)
{
    SyncClocks::View view;
    view.writtenAt = {{deviceA, std::numeric_limits<std::int64_t>::max()},
                      {deviceB, std::numeric_limits<std::int64_t>::min()}};
    view.drawerClock = SyncHLC::fromMilliseconds(now);
    view.nowMs = now;
    const auto told = SyncClocks::judge({SyncProblem::clockAhead(deviceA)}, view);
    EXPECT_EQ(told, std::vector<SyncProblem>{
                        SyncProblem::clockDiffers(deviceA, std::numeric_limits<std::int64_t>::max() - now)});
    // A drawer clock at the last real date against a clock at the first.
    view.writtenAt.clear();
    view.drawerClock = SyncHLC(SyncDatabase::clockLimit - 1);
    view.nowMs = std::numeric_limits<std::int64_t>::min();
    const auto own = SyncClocks::judge({}, view);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, SyncProblem::Kind::clockRefusedElsewhere);
    EXPECT_EQ(own[0].number, view.drawerClock.milliseconds() - SyncClockSkew::refusal);
}

// --- Three computers on one folder, on shifted clocks

// The drawers stamp by the system clock, and a clock cannot be set behind
// it: the slowest computer of each case keeps the real time, and the others
// stand ahead of it, each drawer raised to its own computer's clock before
// an edit, as that drawer would stamp.
class SyncClocksRoundTest : public SyncRoundFixture {
public:
    static void stampBy(SyncTestDevice& device)
    {
        const SyncHLC at = SyncHLC::fromMilliseconds(device.clock.now().toMillis());
        ASSERT_OK(device.opened->queue()->write([&](Database& db) { return SyncDatabase::raiseClock(db, at); }));
    }
    static void addCardBy(SyncTestDevice& device, const std::string& title)
    {
        stampBy(device);
        device.addCard(title);
    }
    // The clock problems of one round, in order.
    static std::vector<SyncProblem> clockProblems(Member& member)
    {
        std::vector<SyncProblem> out;
        for (const SyncProblem& problem : member.round().problems) {
            switch (problem.kind) {
            case SyncProblem::Kind::clockAhead:
            case SyncProblem::Kind::clockRefused:
            case SyncProblem::Kind::clockSlowHere:
            case SyncProblem::Kind::clockDiffers:
            case SyncProblem::Kind::clockRefusedElsewhere:
                out.push_back(problem);
                break;
            default:
                break;
            }
        }
        return out;
    }
    static bool near(std::int64_t measured, std::int64_t expected)
    {
        // The devices' clocks were started a few milliseconds apart.
        return std::abs(measured - expected) < 5000;
    }
    std::int64_t msOf(SyncTestDevice& device) { return device.clock.now().toMillis(); }
};

TEST_F(SyncClocksRoundTest, AComputerTenMinutesSlowNamesItsOwnClock)
{
    // C is ten minutes slow: A and B stand ten minutes ahead of it.
    a.clock.advance(600);
    b.clock.advance(600);
    addCardBy(a, "from A");
    ma.round();
    // Only A heard from: C cannot tell its clock from A's.
    auto told = clockProblems(mc);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SyncProblem::Kind::clockDiffers);
    EXPECT_EQ(told[0].device, ma.id());
    EXPECT_TRUE(near(told[0].number, 10 * minute)) << told[0].number;

    // B too reads ten minutes ahead of C: C's own clock is the odd one, and
    // neither A nor B is named.
    addCardBy(b, "from B");
    mb.round();
    told = clockProblems(mc);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SyncProblem::Kind::clockSlowHere);
    EXPECT_TRUE(near(told[0].number, 10 * minute)) << told[0].number;

    // A and B, whose clocks agree, name no one over C's files.
    c.addCard("from C");
    mc.round();
    EXPECT_EQ(clockProblems(ma), std::vector<SyncProblem>{});
    EXPECT_EQ(clockProblems(mb), std::vector<SyncProblem>{});

    // C set right: nothing more is said.
    c.clock.advance(600);
    addCardBy(a, "A again");
    ma.round();
    EXPECT_EQ(clockProblems(mc), std::vector<SyncProblem>{});
    settle();
    for (SyncTestDevice* device : {&a, &b, &c})
        EXPECT_EQ(device->titles().size(), 4u) << device->name();
}

TEST_F(SyncClocksRoundTest, OneFastOneSlowTheSlowOneNamesItselfNotTheRightOne)
{
    // A is 23.5 hours fast and C an hour slow: C keeps the real time, B
    // stands an hour ahead of it and A 24.5 hours.
    b.clock.advance(3600);
    a.clock.advance(24.5 * 3600);
    c.addCard("from C");
    mc.round();
    addCardBy(b, "from B");
    mb.round();
    addCardBy(a, "from A");
    ma.round();
    // B takes A's card, whose stamps raise B's clock: B's next edit carries
    // A's time.
    mb.round();
    EXPECT_EQ(b.titles().size(), 3u);
    b.addCard("from B, after A's");
    mb.round();

    // C refuses A's file and B's second one; B's clock reads an hour ahead
    // of C's as A's reads far ahead, so C names its own clock and no other,
    // and says what waits until when.
    const std::int64_t taken = msOf(a) - SyncClockSkew::refusal;
    const auto told = clockProblems(mc);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].kind, SyncProblem::Kind::clockSlowHere);
    EXPECT_TRUE(near(told[0].number, hour)) << told[0].number;
    // In the order the devices' folders are read.
    const std::vector<SyncProblem> held{told[1], told[2]};
    const std::vector<SyncProblem> expected{SyncProblem::clockRefused(ma.id(), taken),
                                            SyncProblem::clockRefused(mb.id(), taken)};
    EXPECT_TRUE(std::is_permutation(held.begin(), held.end(), expected.begin(), expected.end()));
    EXPECT_EQ(c.titles().size(), 2u);

    // C set right takes every card at once, and now names A.
    c.clock.advance(3600);
    const auto after = clockProblems(mc);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, SyncProblem::Kind::clockAhead);
    EXPECT_EQ(after[0].device, ma.id());
    EXPECT_TRUE(near(after[0].number, 23 * hour + 30 * minute)) << after[0].number;
    EXPECT_EQ(c.titles().size(), 4u);
}

TEST_F(SyncClocksRoundTest, AComputerSetRightIsToldItsChangesWaitAndUntilWhen)
{
    b.addCard("from B");
    mb.round();
    c.addCard("from C");
    mc.round();
    // A runs two days ahead, then is set right; its drawer's clock stays
    // where its edits left it.
    a.clock.advance(2 * 86400);
    addCardBy(a, "from A, two days ahead");
    ma.round();
    const std::int64_t stamped = msOf(a);
    a.clock.advance(-2 * 86400);

    // The others refuse A's files until their clocks come within a day of
    // its stamps, and say so.
    const std::int64_t taken = stamped - SyncClockSkew::refusal;
    EXPECT_EQ(clockProblems(mb), std::vector<SyncProblem>{SyncProblem::clockRefused(ma.id(), taken)});
    // A is told, with the time its changes are taken from (by its clock,
    // which B's and C's follow within a second).
    a.addCard("from A, set right");
    const auto told = clockProblems(ma);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SyncProblem::Kind::clockRefusedElsewhere);
    EXPECT_TRUE(near(told[0].number, taken)) << told[0].number - taken;
    EXPECT_EQ(clockProblems(mc), std::vector<SyncProblem>{SyncProblem::clockRefused(ma.id(), taken)});
    EXPECT_EQ(b.titles().size(), 2u);

    // That time reached, A's cards arrive and nothing more is said.
    for (SyncTestDevice* device : {&a, &b, &c})
        device->clock.advance(86400 + 60);
    EXPECT_EQ(clockProblems(ma), std::vector<SyncProblem>{});
    EXPECT_EQ(clockProblems(mb), std::vector<SyncProblem>{});
    EXPECT_EQ(clockProblems(mc), std::vector<SyncProblem>{});
    for (SyncTestDevice* device : {&a, &b, &c})
        EXPECT_EQ(device->titles().size(), 4u) << device->name();
}

} // namespace
} // namespace pelk::test::syncClocksTest
