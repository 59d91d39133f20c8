/*
 * Mixes edits, rounds and faulty deliveries at random, then delivers everything until a full pass
 * of rounds has nothing left to do, and compares cards, trash and attachment contents. The test's
 * random choices come from one generator seeded by the parameter, and the seed is named when a
 * check fails. Deliveries go through owned, which looks up each device's current id in its writer
 * record, so a file only ever travels from the replica of the device that wrote it.
 */
#include "tests/core/Sync/SyncEngineFixture.h"

#include "core/Model/ContentType.h"

#include <algorithm>
#include <random>

namespace pelk::test::syncRoundConvergenceTest {
namespace {

// Three devices on their own replicas of the group folder, a file-sync tool
// delivering between them late, cut short, twice or as conflicted copies,
// random edits between rounds in random order: once everything has been
// delivered and the rounds go quiet, the drawers hold the same cards.
class SyncRoundConvergenceTest : public ::testing::TestWithParam<unsigned> {
public:
    void SetUp() override
    {
        groupId = *SyncEngine::create(relay.replica("a"), key, devices[0]->clock.now());
        // The group exists only in replica a so far. Without its folder the rounds of the other
        // two would fail instead of waiting.
        relay.deliverAll("a", "b");
        relay.deliverAll("a", "c");
        // One clock runs 3 seconds ahead and one 2 seconds behind, so edits made at the same
        // moment are stamped up to 5 seconds apart.
        devices[1]->clock.advance(3);
        devices[2]->clock.advance(-2);
        for (std::size_t i = 0; i < devices.size(); ++i)
            engines.push_back(
                devices[i]->engine(SyncEngine::groupFolder(relay.replica(names[i]), groupId), groupId, key, reads));
    }

    // A file-sync tool passes on only what a replica wrote itself, never a
    // partial download: each device's folder travels from its own replica,
    // group.json from the creator's.
    std::vector<std::filesystem::path> owned(std::size_t device)
    {
        std::vector<std::filesystem::path> out;
        for (const auto& file : relay.files(names[device])) {
            std::vector<std::string> parts;
            for (const auto& part : file)
                parts.push_back(part.string());
            // Two folders lead into the group. A path of three parts can be group.json itself; a
            // longer one has a device's folder as its third part.
            const bool group = parts.size() == 3 && parts[2] == "group.json";
            if (group ? device == 0 : parts.size() > 3 && isOwn(device, parts[2]))
                out.push_back(file);
        }
        return out;
    }
    bool isOwn(std::size_t device, const std::string& folder)
    {
        // A device without a writer record owns nothing yet, so nothing is delivered from its
        // folder. Ownership follows the id in the record at the time of the call.
        const auto record = devices[device]->writer->stored();
        return record && record->deviceId.lower() == folder;
    }
    void deliverEverything()
    {
        for (std::size_t from = 0; from < names.size(); ++from)
            for (const auto& file : owned(from))
                for (std::size_t to = 0; to < names.size(); ++to)
                    if (to != from)
                        relay.deliver(names[from], names[to], file);
    }

    // The list must not be empty, since the remainder by zero is undefined; callers check first.
    template <typename T> T pick(const std::vector<T>& from) { return from[random() % from.size()]; }
    std::vector<StashCard> live(SyncTestDevice& device)
    {
        auto cards = device.repository->loadCards().value();
        // Scratch cards are left out here, and so out of both the random edits and the final
        // comparison.
        std::erase_if(cards, [](const StashCard& card) { return card.isScratch(); });
        return cards;
    }

    void edit(SyncTestDevice& device)
    {
        auto cards = live(device);
        auto trashed = device.repository->loadTrashed().value();
        // 0 adds a card, as does any number while there is none; 1 to 8 have a case each, and 9
        // falls to the default, which removes an attachment.
        const unsigned action = random() % 10;
        const std::string tag = std::to_string(random() % 1000);
        if (action == 0 || cards.empty()) {
            device.addCard("card " + tag);
            return;
        }
        StashCard card = pick(cards);
        switch (action) {
        case 1:
            card.fields[0].value = "value " + tag;
            (void)device.repository->update(card);
            break;
        case 2:
            card.fields[0].name = "Name " + tag;
            (void)device.repository->update(card);
            break;
        case 3:
            card.aliases.push_back("alias " + tag);
            (void)device.repository->update(card);
            break;
        case 4:
            (void)device.repository->setFavorite(!card.isFavorite, card.id);
            break;
        case 5:
            (void)device.repository->trash(card.id);
            break;
        case 6:
            if (!trashed.empty())
                (void)device.repository->restore(pick(trashed).id());
            break;
        case 7:
            if (!trashed.empty())
                (void)device.repository->purge(pick(trashed).id());
            break;
        case 8: {
            const std::string data = "attachment " + tag;
            // The bytes go into the attachment store first; only a successful keep gives the
            // record that is then tied to the card.
            auto kept = device.attachments->keep(asBytes(data), "f.pdf", ContentType::pdf(), "File " + tag);
            if (kept)
                (void)device.repository->append(*kept, card.id);
            break;
        }
        default:
            if (!card.attachments.empty())
                (void)device.repository->remove(pick(card.attachments).id);
            break;
        }
    }

    void deliverSomehow()
    {
        const std::size_t from = random() % 3;
        // Adding 1 or 2 modulo 3 never gives `from` again: from 2, the target is 0 or 1.
        const std::size_t to = (from + 1 + random() % 2) % 3;
        auto files = owned(from);
        if (files.empty())
            return;
        const auto file = pick(files);
        switch (random() % 4) {
        case 0:
            for (const auto& each : files)
                relay.deliver(names[from], names[to], each);
            break;
        case 1:
            relay.deliver(names[from], names[to], file, 10); // cut short; whole later
            break;
        case 2:
            relay.deliver(names[from], names[to], file);
            relay.deliver(names[from], names[to], file);
            break;
        default:
            relay.deliverConflict(names[from], names[to], file, "conflicted copy");
            break;
        }
    }

    std::uint32_t random() { return generator(); }

    std::mt19937 generator{GetParam()};
    SecretBytes key = fixedGroupKey();
    SyncReads reads;
    SharedFolderRelay relay;
    std::vector<std::string> names{"a", "b", "c"};
    std::vector<std::unique_ptr<SyncTestDevice>> devices = [] {
        std::vector<std::unique_ptr<SyncTestDevice>> out;
        for (const char* name : {"Mac A", "Mac B", "Mac C"})
            out.push_back(std::make_unique<SyncTestDevice>(name));
        return out;
    }();
    // Declared after reads, relay and devices, so the engines are destroyed before the things they
    // were made over.
    std::vector<std::unique_ptr<SyncEngine>> engines;
    Uuid groupId;
};

TEST_P(SyncRoundConvergenceTest, DrawersEndEqual)
{
    SCOPED_TRACE("seed " + std::to_string(GetParam()));
    for (int step = 0; step < 40; ++step) {
        const std::size_t who = random() % 3;
        switch (random() % 3) {
        case 0:
            edit(*devices[who]);
            break;
        case 1:
            // A file cut short, missing or doubled in the replica must not make a round fail.
            ASSERT_OK(engines[who]->round());
            break;
        default:
            deliverSomehow();
            break;
        }
    }
    bool quiet = false;
    for (int pass = 0; pass < 12 && !quiet; ++pass) {
        // Delivery opens each pass, so what the previous pass sent has arrived everywhere before
        // the rounds are asked whether they are quiet.
        deliverEverything();
        quiet = true;
        for (std::size_t who : {2u, 0u, 1u}) {
            auto report = engines[who]->round();
            ASSERT_OK(report);
            // Nothing applied and nothing sent is not enough: a round that has only downloaded, or
            // still waits for a file, may have something to apply next time.
            quiet = quiet && report->applied == 0 && report->sent == 0 && report->downloaded == 0 && !report->incomplete
                    && report->downloadsPending == 0;
        }
    }
    ASSERT_TRUE(quiet) << "rounds kept applying";

    auto sorted = [&](SyncTestDevice& device) {
        auto cards = live(device);
        // Drawers may list equal cards in different orders, so they are sorted by id before
        // comparing.
        std::sort(cards.begin(), cards.end(), [](const StashCard& x, const StashCard& y) { return x.id < y.id; });
        return cards;
    };
    auto trash = [&](SyncTestDevice& device) {
        auto cards = device.repository->loadTrashed().value();
        std::vector<StashCard> out;
        for (const TrashedCard& card : cards)
            out.push_back(card.card);
        std::sort(out.begin(), out.end(), [](const StashCard& x, const StashCard& y) { return x.id < y.id; });
        return out;
    };
    auto bytes = [&](SyncTestDevice& device) {
        std::vector<Bytes> out;
        // Equal cards only show equal attachment records. Decrypting on each device shows that the
        // contents arrived and open there too.
        for (const StashCard& card : sorted(device))
            for (const StashAttachment& attachment : card.attachments)
                out.push_back(device.attachments->decryptedData(attachment).value());
        return out;
    };
    // Comparing each drawer with the first is enough, since equality carries over between the
    // others.
    for (std::size_t i = 1; i < devices.size(); ++i) {
        EXPECT_EQ(sorted(*devices[i]), sorted(*devices[0])) << names[i];
        EXPECT_EQ(trash(*devices[i]), trash(*devices[0])) << names[i];
        EXPECT_EQ(bytes(*devices[i]), bytes(*devices[0])) << names[i];
    }
}

// The end of the range is left out, so the seeds are 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, SyncRoundConvergenceTest, ::testing::Range(1u, 41u));

} // namespace
} // namespace pelk::test::syncRoundConvergenceTest
