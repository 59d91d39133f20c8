/*
 * Sets up a group in a temporary folder with three members and lets a test run single rounds, or
 * rounds in turn until nothing moves. The engines share one folder, so what one member writes the
 * next can read at once, with no delivery in between. SetUp gives each engine a checkpoint hook
 * tied to its member's failAt, and a test stops a round at a step by setting that string.
 */
#pragma once

#include "tests/core/Sync/SyncEngineFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pelk::test {

inline std::vector<StashCard> cardsOf(SyncTestDevice& device)
{
    auto cards = device.repository->loadCards().value();
    std::sort(cards.begin(), cards.end(), [](const StashCard& a, const StashCard& b) { return a.id < b.id; });
    return cards;
}

// The card `id` of a device's drawer; a default card when there is none.
inline StashCard cardOf(SyncTestDevice& device, const Uuid& id)
{
    for (StashCard& card : cardsOf(device))
        if (card.id == id)
            return card;
    ADD_FAILURE() << "no card " << id.lower();
    return {};
}

// The first field of card `id` takes `value`.
inline void editValue(SyncTestDevice& device, const Uuid& id, const std::string& value)
{
    StashCard card = cardOf(device, id);
    ASSERT_FALSE(card.fields.empty());
    card.fields[0].value = value;
    ASSERT_OK(device.repository->update(card));
}

// Three devices on one group folder, each with its own drawer, writer record
// and clock.
class SyncRoundFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        groupId = *SyncEngine::create(root.path(), key, a.clock.now());
        for (Member* member : members())
            member->engine = member->device.engine(folder(), groupId, key, reads, checkpointOf(member->failAt));
    }

    std::filesystem::path folder() const { return SyncEngine::groupFolder(root.path(), groupId); }
    static SyncEngine::Checkpoint checkpointOf(std::string& failAt)
    {
        // The string is captured by reference, so a test can set or clear it after the engine is
        // made. The member must therefore stay where it is while its engine lives.
        return [&failAt](std::string_view step) -> Status {
            if (step == failAt)
                return GenericError("stopped at " + std::string(step));
            return success();
        };
    }

    struct Member {
        explicit Member(std::string name) : device(std::move(name)) { }
        SyncTestDevice device;
        std::unique_ptr<SyncEngine> engine;
        std::string failAt;
        // Read from the record on each call, because a fork gives the device a new id.
        Uuid id() { return device.writer->stored()->deviceId; }
        SyncRoundReport round(std::function<bool()> cancelled = {})
        {
            auto report = engine->round(std::move(cancelled));
            EXPECT_OK(report);
            // A failed round is recorded as a test failure and yields an empty report, so tests
            // that expect a failure call engine->round() themselves.
            return report.ok() ? *report : SyncRoundReport{};
        }
    };
    std::vector<Member*> members() { return {&ma, &mb, &mc}; }
    // Rounds in turn until one pass applies nothing anywhere.
    void settle(int passes = 6)
    {
        for (int pass = 0; pass < passes; ++pass) {
            bool quiet = true;
            for (Member* member : members()) {
                const SyncRoundReport report = member->round();
                quiet = quiet && report.applied == 0 && report.sent == 0;
            }
            if (quiet)
                return;
        }
        ADD_FAILURE() << "rounds did not settle";
    }

    TempDir root;
    SecretBytes key = fixedGroupKey();
    SyncReads reads;
    Member ma{"Mac A"};
    Member mb{"Mac B"};
    Member mc{"Mac C"};
    // These are only shorter names for the members' devices, and must be declared after them.
    SyncTestDevice& a = ma.device;
    SyncTestDevice& b = mb.device;
    SyncTestDevice& c = mc.device;
    Uuid groupId;
};

} // namespace pelk::test
