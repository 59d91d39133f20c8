// Two drawers syncing through a folder that a real file-sync tool keeps in
// step between two replicas: pelk_sync_e2e <replica A> <replica B>. Each
// device runs its rounds on its own replica; the tool carries the files.
// Prints how long each step took to reach the other device and exits 0, or
// 1 with the step that did not arrive.

#include "core/Platform/Crypto.h"
#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncReads.h"
#include "tests/doubles/SyncTestDevice.h"
#include "tests/doubles/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace pelk;
using namespace pelk::test;

namespace {

using Steady = std::chrono::steady_clock;

const std::string password = "e2e password";
constexpr std::uint32_t wrapRounds = 100000;

double secondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "pelk_sync_e2e: %s\n", what.c_str());
    std::exit(1);
}

// Rounds on both devices, twice a second, until `arrived` holds; the seconds
// it took. The drawers stamp by the system clock, so the engines' clocks
// follow it.
struct Member {
    SyncTestDevice& device;
    std::unique_ptr<SyncEngine> engine;
    double ahead = 0; // seconds this device's engine clock runs ahead
    SyncRoundReport last;
    void round()
    {
        device.clock.set(SystemClock::shared().now().addingSeconds(ahead));
        auto report = engine->round();
        if (!report)
            fail(device.name() + ": round failed: " + report.error().description());
        last = *report;
    }
};

double until(const std::string& step, std::vector<Member*> members, const std::function<bool()>& arrived,
             double limit = 90)
{
    const auto start = Steady::now();
    while (!arrived()) {
        if (secondsSince(start) > limit)
            fail(step + ": nothing arrived in " + std::to_string(static_cast<int>(limit)) + " s");
        for (Member* member : members)
            member->round();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const double took = secondsSince(start);
    std::printf("%-32s %6.1f s\n", step.c_str(), took);
    std::fflush(stdout);
    return took;
}

std::optional<StashCard> cardNamed(SyncTestDevice& device, const std::string& title)
{
    auto cards = device.repository->loadCards();
    if (!cards)
        return std::nullopt;
    for (const StashCard& card : *cards)
        if (card.title == title)
            return card;
    return std::nullopt;
}

void edit(SyncTestDevice& device, const std::string& title, const std::string& value)
{
    auto card = cardNamed(device, title);
    if (!card)
        fail(device.name() + " has no card " + title);
    card->fields[0].value = value;
    if (!device.repository->update(*card))
        fail(device.name() + ": edit failed");
}

bool holds(SyncTestDevice& device, const std::string& title, const std::string& value)
{
    const auto card = cardNamed(device, title);
    return card && card->fields[0].value == value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: pelk_sync_e2e <replica A> <replica B>");
    const std::filesystem::path replicaA = argv[1];
    const std::filesystem::path replicaB = argv[2];

    SyncTestDevice deviceA("Mac A");
    SyncTestDevice deviceB("Mac B");
    deviceA.clock.set(SystemClock::shared().now());
    deviceA.addCard("A's card");
    deviceB.addCard("B's card");

    const SecretBytes key = Crypto::randomKey().value();
    const auto group = SyncEngine::create(replicaA, key, SystemClock::shared().now());
    if (!group)
        fail("create: " + group.error().description());
    const auto groupJson = SyncEngine::groupFolder(replicaB, *group) / "group.json";
    const auto start = Steady::now();
    while (!std::filesystem::exists(groupJson)) {
        if (secondsSince(start) > 60)
            fail("group.json did not reach B");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%-32s %6.1f s\n", "group.json carried", secondsSince(start));

    SyncReads reads;
    Member a{deviceA, deviceA.engine(SyncEngine::groupFolder(replicaA, *group), *group, key, reads), 0, {}};
    Member b{deviceB, deviceB.engine(SyncEngine::groupFolder(replicaB, *group), *group, key, reads), 0, {}};
    // The password a later computer joins with.
    if (const Status wrapped = a.engine->changePassword(password, wrapRounds); !wrapped)
        fail("password: " + wrapped.error().description());

    until("join: both cards on both", {&a, &b},
          [&] { return cardNamed(deviceA, "B's card") && cardNamed(deviceB, "A's card"); });
    edit(deviceA, "B's card", "edited on A");
    until("edit A to B", {&a, &b}, [&] { return holds(deviceB, "B's card", "edited on A"); });
    edit(deviceB, "A's card", "edited on B");
    until("edit B to A", {&a, &b}, [&] { return holds(deviceA, "A's card", "edited on B"); });

    const Bytes data = patternBytes(4 << 20);
    const auto [card, attachment] = deviceA.addCardWithAttachment("with 4 MiB", data);
    until("attachment of 4 MiB A to B", {&a, &b}, [&] {
        const auto there = cardNamed(deviceB, "with 4 MiB");
        if (!there || there->attachments.empty() || deviceB.attachments->isMissing(attachment))
            return false;
        const auto bytes = deviceB.attachments->decryptedData(there->attachments[0]);
        return bytes && *bytes == data;
    });

    // The same field on both, B's later: B's text everywhere, A's kept in
    // A's overwritten history.
    edit(deviceA, "A's card", "A's concurrent text");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    edit(deviceB, "A's card", "B's concurrent text");
    until("same field on both settles", {&a, &b}, [&] {
        return holds(deviceA, "A's card", "B's concurrent text") && holds(deviceB, "A's card", "B's concurrent text");
    });
    const auto history = deviceA.database->overwritten(Date{0});
    bool kept = false;
    for (const auto& entry : history.valueOr({}))
        kept = kept || entry.value == SyncValue::string("A's concurrent text");
    if (!kept)
        fail("A's losing text is not in A's overwritten history");

    // A plain sequential edit: B types, A reads it and a while later types
    // over it. Nothing of B's was lost, so B keeps no overwritten text.
    edit(deviceB, "B's card", "B's first text");
    until("sequential: B's text on A", {&a, &b}, [&] { return holds(deviceA, "B's card", "B's first text"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    edit(deviceA, "B's card", "A's later text");
    until("sequential: A's text on B", {&a, &b}, [&] { return holds(deviceB, "B's card", "A's later text"); });
    for (const auto& entry : deviceB.database->overwritten(Date{0}).valueOr({})) {
        if (entry.value == SyncValue::string("B's first text"))
            fail("sequential edit: B's text was reported overwritten");
    }

    // A's next snapshot is cut in half on B's copy, and the tool carries the
    // damage on. Both keep exchanging; a third device joining on B's replica
    // seeds and sends once the grace is over (its clock a day ahead).
    a.engine->setSnapshotEvery(1);
    deviceA.addCard("in A's snapshot");
    until("snapshot: written by A", {&a, &b}, [&] { return a.last.snapshotWritten; });
    const Uuid writerA = deviceA.writer->stored()->deviceId;
    const auto snapshots = SyncEngine::deviceFolder(SyncEngine::groupFolder(replicaB, *group), writerA) / "snapshot";
    std::optional<std::filesystem::path> newest;
    const auto settled = Steady::now();
    while (!newest && secondsSince(settled) < 60) {
        if (auto listed = SyncEngine::numbered(snapshots); listed && !listed->empty())
            newest = listed->rbegin()->second;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!newest)
        fail("A's snapshot did not reach B");
    {
        const std::string whole = readFile(*newest);
        std::ofstream(*newest, std::ios::binary | std::ios::trunc)
            .write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
    }
    std::printf("%-32s %s\n", "snapshot cut in half on B", newest->filename().c_str());
    deviceA.addCard("A after the damage");
    deviceB.addCard("B after the damage");
    until("damaged snapshot: A to B, B to A", {&a, &b},
          [&] { return cardNamed(deviceB, "A after the damage") && cardNamed(deviceA, "B after the damage"); });

    SyncTestDevice deviceJ("Mac J");
    deviceJ.addCard("J's card");
    Member j{deviceJ,
             deviceJ.engine(SyncEngine::groupFolder(replicaB, *group), *group, key, reads, {},
                            SyncTestDevice::quickTimings(), false),
             0,
             {}};
    j.round();
    j.ahead = SyncEngine::damageGrace + 60;
    until("joiner after the grace: J to A", {&a, &b, &j}, [&] { return cardNamed(deviceA, "J's card").has_value(); });
    until("joiner has every card", {&a, &b, &j}, [&] {
        return cardNamed(deviceJ, "in A's snapshot") && cardNamed(deviceJ, "A after the damage")
               && cardNamed(deviceJ, "B after the damage");
    });

    // group.json cut in half on B's replica; the tool carries the damage to
    // A. A computer looking now is told the group file is damaged; the
    // members write their good copy back, and the computer then joins with
    // the password and gets every card.
    const auto groupOnA = SyncEngine::groupFolder(replicaA, *group) / "group.json";
    const auto groupOnB = SyncEngine::groupFolder(replicaB, *group) / "group.json";
    const std::string wholeGroup = readFile(groupOnB);
    const std::string cutGroup = wholeGroup.substr(0, wholeGroup.size() / 2);
    std::ofstream(groupOnB, std::ios::binary | std::ios::trunc) << cutGroup;
    const auto cutAt = Steady::now();
    while (readFile(groupOnA) != cutGroup) {
        if (secondsSince(cutAt) > 60)
            fail("the cut group.json did not reach A");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%-32s %6.1f s\n", "group.json cut in half, on A", secondsSince(cutAt));
    const auto damagedSurvey = SyncEngine::survey(reads, replicaB, SystemClock::shared().now());
    if (damagedSurvey.damaged != std::vector<Uuid>{*group} || !damagedSurvey.groups.empty())
        fail("a computer looking at the damaged group file is not told it is damaged");
    const auto refused =
        SyncEngine::join(reads, SyncEngine::groupFolder(replicaB, *group), password, SystemClock::shared().now());
    if (refused || !refused.error().is<SyncEngineError>(SyncEngineError::Code::groupDamaged))
        fail("joining beside the damaged group file does not say it is damaged");
    until("group.json written again", {&a, &b, &j},
          [&] { return readFile(groupOnA) == wholeGroup && readFile(groupOnB) == wholeGroup; });

    SyncTestDevice deviceK("Mac K");
    deviceK.addCard("K's card");
    std::optional<SecretBytes> keyOfK;
    until("joiner K finds the group", {&a, &b, &j}, [&] {
        const auto listed = SyncEngine::survey(reads, replicaB, SystemClock::shared().now());
        if (listed.unresolved || listed.groups != std::vector<Uuid>{*group})
            return false;
        auto opened =
            SyncEngine::join(reads, SyncEngine::groupFolder(replicaB, *group), password, SystemClock::shared().now());
        if (opened)
            keyOfK = std::move(*opened);
        return keyOfK.has_value();
    });
    Member k{deviceK,
             deviceK.engine(SyncEngine::groupFolder(replicaB, *group), *group, *keyOfK, reads, {},
                            SyncTestDevice::quickTimings(), false),
             0,
             {}};
    if (const Status adopted = k.engine->adoptPassword(password, wrapRounds); !adopted)
        fail("K: " + adopted.error().description());
    // Once K has seen what is there, its clock runs with J's, past the grace
    // of any damaged snapshot of A still listed.
    k.round();
    k.ahead = j.ahead;
    until("joiner K has every card", {&a, &b, &j, &k}, [&] {
        const auto titles = deviceK.titles();
        for (const std::string& title : deviceA.titles())
            if (std::find(titles.begin(), titles.end(), title) == titles.end())
                return false;
        return cardNamed(deviceA, "K's card").has_value();
    });
    for (const std::string& name : SyncEngine::list(SyncEngine::groupFolder(replicaA, *group)).valueOr({}))
        if (name.find("sync-conflict") != std::string::npos)
            std::printf("%-32s %s\n", "conflict copy beside", name.c_str());

    for (Member* member : {&a, &b, &j, &k}) {
        std::string problems;
        for (const SyncProblem& problem : member->last.problems)
            problems += " " + std::to_string(static_cast<int>(problem.kind));
        std::printf("%-32s incomplete %d, problems:%s\n", (member->device.name() + " last round").c_str(),
                    member->last.incomplete ? 1 : 0, problems.empty() ? " none" : problems.c_str());
    }
    std::printf("passed\n");
    return 0;
}
