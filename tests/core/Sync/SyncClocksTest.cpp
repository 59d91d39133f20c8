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
        // Each device's newest file that came while this computer looked:
        // written this far ahead of its arrival.
        std::map<Uuid, std::int64_t> leads;
        std::vector<P> told;
        std::map<Uuid, std::int64_t> held = {};
        std::int64_t drawer = now; // the drawer clock's milliseconds
    };
    const std::vector<Case> cases{
        {"every other computer ahead alike: the clock here is behind, by as much as the least late file says",
         {P::clockAhead(deviceA), P::clockAhead(deviceB)},
         {{deviceA, 10 * minute}, {deviceB, 9 * minute}},
         {P::clockSlowHere(10 * minute)}},
        {"the others ahead alike, and no file ahead read this round: still said",
         {},
         {{deviceA, 10 * minute}, {deviceB, 10 * minute - 4000}},
         {P::clockSlowHere(10 * minute)}},
        {"only one other known: both clocks named",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}},
         {P::clockDiffers(deviceA, 10 * minute)}},
        {"not heard from since the start: nothing said of it", {P::clockAhead(deviceA)}, {{deviceB, 0}}, {}},
        {"one ahead of the rest: that one",
         {P::clockAhead(deviceA)},
         {{deviceA, 10 * minute}, {deviceB, 2000}},
         {P::clockAhead(deviceA, 10 * minute - 2000)}},
        {"ahead of the rest by no more than a lead may fall short past the warning: both named",
         {P::clockAhead(deviceA)},
         {{deviceA, 6 * minute + 30000}, {deviceB, 0}},
         {P::clockDiffers(deviceA, 6 * minute + 30000)}},
        {"the others ahead alike and one further yet: this clock, and that one",
         {P::clockAhead(deviceA), P::clockAhead(deviceB), P::clockAhead(deviceC)},
         {{deviceA, 10 * minute}, {deviceB, 10 * minute}, {deviceC, 30 * minute}},
         {P::clockSlowHere(10 * minute), P::clockAhead(deviceC, 20 * minute)}},
        {"one far ahead, this one behind the third: this clock, and what waits",
         {P::clockRefused(deviceA), P::clockRefused(deviceB)},
         {{deviceA, 24 * hour + 30 * minute}, {deviceB, hour}},
         {P::clockSlowHere(hour), P::clockRefused(deviceA, now + 20 * minute),
          P::clockRefused(deviceB, now + 30 * minute)},
         {{deviceA, now + 20 * minute}, {deviceB, now + 30 * minute}}},
        {"a file that came long after it was written says nothing of its writer's clock",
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
         {P::clockSlowHere(2 * day)},
         {},
         now + 2 * day},
        {"the same stamps, no one heard from: this clock may have fallen back", {}, {}, {}, {}, now + 2 * day},
        {"stamps a day ahead at most are taken", {}, {{deviceA, 0}, {deviceB, 0}}, {}, {}, now + day},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        SyncClocks::View view;
        for (const auto& [device, lead] : one.leads)
            view.heard[device] = {now - hour + lead, now - hour};
        view.heldUntil = one.held;
        view.drawerClock = SyncHLC::fromMilliseconds(one.drawer, 7);
        view.nowMs = now;
        EXPECT_EQ(SyncClocks::judge(one.found, view), one.told);
    }
}

TEST(SyncClocksTest, WritersTimesFarOffOverflowNothing)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    SyncClocks::View view;
    view.heard = {{deviceA, {most, now}}, {deviceB, {least, now}}};
    view.drawerClock = SyncHLC::fromMilliseconds(now);
    view.nowMs = now;
    const auto told = SyncClocks::judge({SyncProblem::clockAhead(deviceA)}, view);
    EXPECT_EQ(told, std::vector<SyncProblem>{SyncProblem::clockDiffers(deviceA, most - now)});
    // A drawer clock at the last real date against a clock at the first.
    view.heard = {{deviceA, {least, least}}};
    view.drawerClock = SyncHLC(SyncDatabase::clockLimit - 1);
    view.nowMs = least;
    const auto own = SyncClocks::judge({}, view);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, SyncProblem::Kind::clockRefusedElsewhere);
    EXPECT_EQ(own[0].number, view.drawerClock.milliseconds() - SyncClockSkew::refusal);

    SyncArrivals arrivals;
    arrivals.listed(deviceA, 0, 0, {least, most});
    arrivals.listed(deviceA, 0, 0, {most, least});
    arrivals.read(deviceA, SyncArrivals::File::log, 1, most);
    EXPECT_EQ(arrivals.heard({most, most}), (std::map<Uuid, SyncClocks::Heard>{}));
}

// --- When files arrived

TEST(SyncClocksTest, AFileSaysItsWritersClockOnlyWhenItsArrivalIsKnown)
{
    using File = SyncArrivals::File;
    using Heard = std::map<Uuid, SyncClocks::Heard>;
    const std::int64_t up = 5000; // the steady clock at `now`
    SyncArrivals arrivals;
    // The first look: what is there may have lain there for hours.
    arrivals.listed(deviceA, 3, 1, {now, up});
    arrivals.read(deviceA, File::log, 3, now - hour);
    arrivals.read(deviceA, File::snapshot, 1, now - hour);
    EXPECT_EQ(arrivals.heard({now, up}), Heard{});
    // A minute on, a log and a snapshot have come: placed half-way, and the
    // one written last stands.
    arrivals.listed(deviceA, 4, 2, {now + minute, up + minute});
    arrivals.read(deviceA, File::snapshot, 2, now + 9 * minute);
    arrivals.read(deviceA, File::log, 4, now + 10 * minute);
    const Heard heard{{deviceA, {now + 10 * minute, now + 30000}}};
    EXPECT_EQ(arrivals.heard({now + minute, up + minute}), heard);
    EXPECT_EQ(arrivals.heard({now + 5 * hour, up + 5 * hour}), heard);
    // This clock set on, or asleep (its steady clock stood meanwhile): the
    // arrival can no longer be placed on it.
    EXPECT_EQ(arrivals.heard({now + 5 * hour, up + 4 * hour}), Heard{});
    // Set back: the same.
    EXPECT_EQ(arrivals.heard({now + 4 * hour, up + 5 * hour}), Heard{});

    // Looks further apart than the window, or across a change of this
    // clock, place nothing.
    arrivals.listed(deviceB, 1, 0, {now, up});
    arrivals.listed(deviceB, 2, 0, {now + 3 * minute, up + 3 * minute});
    arrivals.read(deviceB, File::log, 2, now);
    arrivals.listed(deviceB, 3, 0, {now + 4 * minute, up + 3 * minute + 30000});
    arrivals.read(deviceB, File::log, 3, now);
    EXPECT_FALSE(arrivals.heard({now + 4 * minute, up + 3 * minute + 30000}).contains(deviceB));

    // A's next file cannot be placed (this computer slept): what the one
    // before said no longer stands for A's clock.
    arrivals.listed(deviceA, 5, 2, {now + 6 * hour, up + 5 * hour});
    arrivals.read(deviceA, File::log, 5, now + 6 * hour);
    EXPECT_EQ(arrivals.heard({now + 6 * hour, up + 5 * hour}), Heard{});

    // A file that says its writer fell behind the file before by more than
    // a lead may fall short came late or from a clock set back: left out
    // until the next file agrees.
    arrivals.listed(deviceA, 6, 2, {now + 6 * hour + minute, up + 5 * hour + minute});
    arrivals.read(deviceA, File::log, 6, now + 6 * hour + minute);
    arrivals.listed(deviceA, 7, 2, {now + 6 * hour + 2 * minute, up + 5 * hour + 2 * minute});
    arrivals.read(deviceA, File::log, 7, now + 6 * hour - 30 * minute);
    EXPECT_EQ(arrivals.heard({now + 6 * hour + 2 * minute, up + 5 * hour + 2 * minute}), Heard{});
    arrivals.listed(deviceA, 8, 2, {now + 6 * hour + 3 * minute, up + 5 * hour + 3 * minute});
    arrivals.read(deviceA, File::log, 8, now + 6 * hour - 29 * minute);
    EXPECT_EQ(arrivals.heard({now + 6 * hour + 3 * minute, up + 5 * hour + 3 * minute}),
              (Heard{{deviceA, {now + 6 * hour - 29 * minute, now + 6 * hour + 2 * minute + 30000}}}));
    // A refused file read again says what it said.
    arrivals.listed(deviceA, 8, 2, {now + 6 * hour + 4 * minute, up + 5 * hour + 4 * minute});
    arrivals.read(deviceA, File::log, 8, now + 6 * hour - 29 * minute);
    EXPECT_TRUE(arrivals.heard({now + 6 * hour + 4 * minute, up + 5 * hour + 4 * minute}).contains(deviceA));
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
    // Every computer looks at the folder once: a file there already says
    // nothing of its writer's clock, one that comes later does.
    void start()
    {
        for (Member* member : members())
            member->round();
    }
};

TEST_F(SyncClocksRoundTest, AComputerTenMinutesSlowNamesItsOwnClock)
{
    // C is ten minutes slow: A and B stand ten minutes ahead of it.
    a.clock.advance(600);
    b.clock.advance(600);
    start();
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
    c.clock.shift(600);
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
    start();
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

    // C set right takes every card at once. What it heard was heard on
    // its old clock: it names no one until files come again, then A.
    c.clock.shift(3600);
    EXPECT_EQ(clockProblems(mc), std::vector<SyncProblem>{});
    EXPECT_EQ(c.titles().size(), 4u);
    addCardBy(b, "B again");
    mb.round();
    EXPECT_EQ(clockProblems(mc), std::vector<SyncProblem>{});
    addCardBy(a, "A again");
    ma.round();
    const auto after = clockProblems(mc);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, SyncProblem::Kind::clockAhead);
    EXPECT_EQ(after[0].device, ma.id());
    EXPECT_TRUE(near(after[0].number, 23 * hour + 30 * minute)) << after[0].number;
}

TEST_F(SyncClocksRoundTest, AComputerSetRightIsToldItsChangesWaitAndUntilWhen)
{
    start();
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
    a.clock.shift(-2 * 86400);

    // The others refuse A's files until their clocks come within a day of
    // its stamps, and say so.
    const std::int64_t taken = stamped - SyncClockSkew::refusal;
    EXPECT_EQ(clockProblems(mb), std::vector<SyncProblem>{SyncProblem::clockRefused(ma.id(), taken)});
    // A cannot tell its stamps ran ahead from its clock falling back until
    // it hears from another computer; then it is told, with the time its
    // changes are taken from (by its clock, which B's and C's follow within
    // a second).
    a.addCard("from A, set right");
    EXPECT_EQ(clockProblems(ma), std::vector<SyncProblem>{});
    c.addCard("from C again");
    mc.round();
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
        EXPECT_EQ(device->titles().size(), 5u) << device->name();
}

} // namespace
} // namespace pelk::test::syncClocksTest
