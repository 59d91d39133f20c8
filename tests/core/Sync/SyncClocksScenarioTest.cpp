#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "tests/core/Sync/SyncReplicasFixture.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pelk::test::syncClocksScenarioTest {
namespace {

constexpr std::int64_t minute = 60000;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t day = 24 * hour;

using Kind = SyncProblem::Kind;

// What happens in a scene, in order. Computers A, B and C each run a round
// every minute, as the service does, in turn; the shared folder carries
// each file to the others as soon as it is written, except to and from a
// computer that is offline.
struct Step {
    enum class Act { write, pass, offline, online, shift, restart };
    Act act;
    std::string computer;
    std::int64_t ms = 0;
};
Step write(std::string computer) { return {Step::Act::write, std::move(computer)}; }
Step pass(std::int64_t ms) { return {Step::Act::pass, {}, ms}; }
Step offline(std::string computer) { return {Step::Act::offline, std::move(computer)}; }
Step online(std::string computer) { return {Step::Act::online, std::move(computer)}; }
// The computer's clock set `ms` on (back when negative).
Step shift(std::string computer, std::int64_t ms) { return {Step::Act::shift, std::move(computer), ms}; }
// pelk starts again on the computer: a new engine over the same drawer,
// which has read every file there.
Step restart(std::string computer) { return {Step::Act::restart, std::move(computer)}; }

// Every computer, running, writes a card and hears from the others.
std::vector<Step> meet() { return {pass(minute), write("a"), write("b"), write("c"), pass(3 * minute)}; }
std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

struct Told {
    std::string computer;
    Kind kind;
};

struct Row {
    const char* name;
    // How far each computer's clock reads ahead of the true time at the
    // start (behind when negative); one not named keeps the true time.
    std::map<std::string, std::int64_t> clocks;
    std::vector<Step> steps;
    // What must be said at least once along the way.
    std::vector<Told> musts = {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const char* said(Kind kind)
{
    switch (kind) {
    case Kind::clockSlowHere:
        return "this clock slow";
    case Kind::clockAhead:
        return "ahead of the rest";
    case Kind::clockDiffers:
        return "here or there";
    case Kind::clockRefusedElsewhere:
        return "refused elsewhere";
    default:
        return "another problem";
    }
}

// How close an amount told must come: a minute or a tenth, the larger.
std::int64_t bound(std::int64_t amount) { return std::max<std::int64_t>(minute, std::llabs(amount) / 10); }
bool near(std::int64_t told, std::int64_t truth) { return std::llabs(told - truth) <= bound(truth); }
bool off(std::int64_t error) { return std::llabs(error) > SyncClockSkew::warning; }

class SyncClocksScenarioTest : public ::testing::TestWithParam<Row>, public SyncReplicasFixture {
public:
    void SetUp() override
    {
        groupId = SyncEngine::create(relay.replica("a"), key, a.clock.now()).value();
        for (const char* name : {"b", "c"})
            relay.deliver("a", name, groupFile());
        for (const char* name : {"a", "b", "c"}) {
            members[name] = device(name).engine(folderOf(name), groupId, key, reads);
            m_error[name] = 0;
        }
        m_start = a.clock.now().toMillis();
        for (const auto& [name, error] : GetParam().clocks)
            setBy(name, error);
    }

    void setBy(const std::string& name, std::int64_t ms)
    {
        device(name).clock.shift(static_cast<double>(ms) / 1000.0);
        m_error[name] += ms;
    }
    std::int64_t trueNow() { return a.clock.now().toMillis() - m_error["a"]; }

    // The file-sync tool, among computers online.
    void carry() override
    {
        std::vector<std::string> online;
        for (const auto& [name, engine] : members) {
            if (!m_offline.contains(name))
                online.push_back(name);
        }
        carryOwnFolders(online, online);
    }

    // A card added as the computer's drawer would stamp it: by its clock,
    // which the test's drawers do not read on their own.
    void addCard(const std::string& name)
    {
        SyncTestDevice& writer = device(name);
        const SyncHLC at = SyncHLC::fromMilliseconds(writer.clock.now().toMillis());
        ASSERT_OK(writer.opened->queue()->write([&](Database& db) { return SyncDatabase::raiseClock(db, at); }));
        writer.addCard(name + " " + std::to_string(++m_cards));
    }

    // Every computer's round after `ms`, what each says held against the
    // clocks as they truly are, then the tool's carrying.
    void minuteOf(std::int64_t ms)
    {
        for (SyncTestDevice* each : {&a, &b, &c})
            each->clock.advance(static_cast<double>(ms) / 1000.0);
        for (const char* name : {"a", "b", "c"}) {
            const SyncRoundReport report = round(name);
            for (const SyncProblem& problem : report.problems)
                judge(name, problem);
            carry();
        }
    }
    // Idle time: a minute for the newest files to arrive and a minute for
    // them to be read, then the rest at once (nothing arrives in it).
    void pass(std::int64_t ms)
    {
        for (int each = 0; each < 2 && ms > 0; ++each) {
            const std::int64_t step = std::min(ms, minute);
            minuteOf(step);
            ms -= step;
        }
        if (ms > 0)
            minuteOf(ms);
    }

    std::string nameOf(const Uuid& id)
    {
        for (const char* name : {"a", "b", "c"}) {
            if (idOf(name) == id)
                return name;
        }
        return "?";
    }

    // Whether what `reader` says is so.
    void judge(const std::string& reader, const SyncProblem& problem)
    {
        const std::int64_t here = m_error[reader];
        std::string named;
        bool right = true;
        switch (problem.kind) {
        case Kind::clockSlowHere:
            right = here < -SyncClockSkew::warning && near(problem.number, -here);
            // The amount as the user reads it, in the test's report.
            RecordProperty("toldSlow" + std::to_string(-here / minute) + "MinutesAs",
                           std::to_string(problem.number / 1000) + " s");
            break;
        case Kind::clockAhead:
            named = nameOf(problem.device);
            right = m_error[named] > SyncClockSkew::warning && near(problem.number, m_error[named]);
            break;
        case Kind::clockDiffers:
            named = nameOf(problem.device);
            right = (off(m_error[named]) || off(here)) && near(problem.number, m_error[named] - here);
            break;
        case Kind::clockRefusedElsewhere: {
            // The others keep the true time: this drawer's stamps must run
            // more than a day ahead of it, and `until` be the time, by this
            // clock, when the true time is a day behind them.
            const std::int64_t drawer = device(reader).database->clock().value().milliseconds();
            right = drawer - trueNow() > SyncClockSkew::refusal
                    && std::llabs(problem.number - (drawer - SyncClockSkew::refusal + here)) <= minute;
            break;
        }
        default:
            // A refused file's changes wait, whoever's clock is off.
            return;
        }
        m_told.push_back({reader, problem.kind});
        EXPECT_TRUE(right) << reader << " says " << said(problem.kind) << " " << named << " " << problem.number / 1000
                           << " s at " << (trueNow() - m_start) / 60000 << " min";
    }

    void play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.act) {
            case Step::Act::write:
                addCard(step.computer);
                break;
            case Step::Act::pass:
                pass(step.ms);
                break;
            case Step::Act::offline:
                m_offline.insert(step.computer);
                break;
            case Step::Act::online:
                m_offline.erase(step.computer);
                break;
            case Step::Act::shift:
                setBy(step.computer, step.ms);
                break;
            case Step::Act::restart:
                members[step.computer] = device(step.computer)
                                             .engine(folderOf(step.computer), groupId, key, reads, {},
                                                     SyncTestDevice::quickTimings(), false);
                break;
            }
        }
    }

    std::map<std::string, std::int64_t> m_error;
    std::set<std::string> m_offline;
    std::vector<Told> m_told;
    std::int64_t m_start = 0;
    int m_cards = 0;
};

// In every scene no one names a right clock or says what is not so (each
// line is judged as it is said), and what must be said is said.
TEST_P(SyncClocksScenarioTest, NoRightClockIsNamedAndNothingFalseIsSaid)
{
    const Row& row = GetParam();
    play(row.steps);
    for (const Told& must : row.musts) {
        EXPECT_TRUE(std::any_of(m_told.begin(), m_told.end(),
                                [&](const Told& t) { return t.computer == must.computer && t.kind == must.kind; }))
            << must.computer << " never says " << said(must.kind);
    }
}

// A right clock A writes now; B, right too, last wrote `idle` before; C's
// clock is `slow` behind.
Row slowHereIdleB(const char* name, std::int64_t slow, std::int64_t idle)
{
    return {name,
            {{"c", -slow}},
            meet() + std::vector<Step>{write("b"), pass(idle), write("a"), pass(3 * minute)},
            {{"c", Kind::clockSlowHere}}};
}

const Row rows[] = {
    slowHereIdleB("slow10_idleB6", 10 * minute, 6 * minute),
    slowHereIdleB("slow10_idleB8", 10 * minute, 8 * minute),
    slowHereIdleB("slow10_idleB14", 10 * minute, 14 * minute),
    slowHereIdleB("slow60_idleB30", hour, 30 * minute),
    slowHereIdleB("slow10_idleB2h", 10 * minute, 2 * hour),
    {"allRight_idleB3h", {}, meet() + std::vector<Step>{write("b"), pass(3 * hour), write("a"), pass(3 * minute)}},
    // A 20 minutes fast: those that hear from it and another name it.
    {"fastA",
     {{"a", 20 * minute}},
     meet() + std::vector<Step>{pass(40 * minute), write("a"), pass(3 * minute)},
     {{"b", Kind::clockAhead}, {"c", Kind::clockAhead}}},
    // A fast and B slow: B names its own clock and A; C cannot tell A's
    // clock from its own; B's files look late to C and say nothing.
    {"fastA_slowB",
     {{"a", 20 * minute}, {"b", -20 * minute}},
     meet() + std::vector<Step>{pass(30 * minute), write("a"), pass(3 * minute), write("b"), pass(3 * minute)},
     {{"b", Kind::clockSlowHere}, {"b", Kind::clockAhead}, {"c", Kind::clockDiffers}}},
    // B is offline for a day and edits meanwhile, the last time `late`
    // before it is back; C's clock is 10 minutes slow. B's files come late
    // and say nothing; its next one does.
    {"offlineB_day_lastEdit4h_slowC",
     {{"c", -10 * minute}},
     meet()
         + std::vector<Step>{offline("b"), write("b"), pass(20 * hour), write("b"), pass(4 * hour), online("b"),
                             pass(3 * minute), write("a"), pass(3 * minute), write("b"), pass(3 * minute)},
     {{"c", Kind::clockSlowHere}}},
    {"offlineB_day_lastEdit8min_slowC",
     {{"c", -10 * minute}},
     meet()
         + std::vector<Step>{offline("b"), write("b"), pass(day - 8 * minute), write("b"), pass(8 * minute),
                             online("b"), pass(3 * minute), write("a"), pass(3 * minute), write("b"), pass(3 * minute)},
     {{"c", Kind::clockSlowHere}}},
    // C's clock is two days behind when pelk starts there again (its clock
    // battery is dead); no one else writes. Its edits carry the true time
    // and the others take them.
    {"fellBack2d_nobodyHeard",
     {},
     meet()
         + std::vector<Step>{pass(10 * minute), shift("c", -2 * day), restart("c"), write("c"), pass(10 * minute),
                             pass(2 * hour)}},
    // C's clock falls back two days while it runs; then no one writes, and
    // later A and B do: their changes wait, and C's clock is the slow one.
    {"fellBack2d_whileRunning",
     {},
     meet() + std::vector<Step>{shift("c", -2 * day), write("c"), pass(hour), write("a"), write("b"), pass(3 * minute)},
     {{"c", Kind::clockSlowHere}}},
    // A runs two days ahead and edits, then is set right; once it hears
    // from B it is told when the others take its changes.
    {"aheadA2d_setRight",
     {{"a", 2 * day}},
     meet() + std::vector<Step>{shift("a", -2 * day), pass(3 * minute), write("b"), pass(3 * minute)},
     {{"a", Kind::clockRefusedElsewhere}}},
    // C, 10 minutes slow, is set right: nothing more is said of it.
    {"slowC_setRight",
     {{"c", -10 * minute}},
     meet() + std::vector<Step>{shift("c", 10 * minute), pass(3 * minute), write("a"), write("b"), pass(3 * minute)},
     {{"c", Kind::clockSlowHere}}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, SyncClocksScenarioTest, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelk::test::syncClocksScenarioTest
