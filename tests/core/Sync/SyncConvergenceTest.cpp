/*
 * Runs three drawers through seeded random edits and checks that they end with equal cards and
 * equal sync registers. Script draws every random choice and makes the edits, while the fixture's
 * publish turns a drawer's unsent registers into an encoded log and receive decodes a log and
 * applies it to another drawer. The shared vector of logs stands in for the sync folder: it only
 * grows, and any log can be delivered again. A first phase mixes edits, patchy publishing and
 * random delivery; a settling phase then sends everything to everyone before the drawers are
 * compared.
 */
#include "tests/core/Sync/SyncStoreFixture.h"

#include "core/Sync/SyncFile.h"

#include <algorithm>
#include <random>

namespace syncConvergenceTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// One device's drawer: its own database, repository, wrapping key and clock.
struct Device {
    // Failures here surface through value(), because the ASSERT macros return from the function
    // they stand in and cannot be used in a constructor. The repository and the sync store share
    // one queue, so what repo writes is in the database that store reads its unsent registers
    // from.
    Device(const std::filesystem::path& folder, Uuid deviceID) : id(deviceID)
    {
        queue = DatabaseQueue::open(folder / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 3))))
                    .value();
        repo = makeRepository(queue, clock).value();
        store = std::make_unique<SyncDatabase>(queue);
    }

    Uuid id;
    SteppedClock clock;
    SyncKeyMaterial material;
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<CardRepository> repo;
    std::unique_ptr<SyncDatabase> store;
    // Number of the last log this device published. The first log gets 1, and a publish with
    // nothing to send uses up no number.
    std::int64_t seq = 0;
};

struct LogFile {
    Uuid device;
    std::int64_t seq;
    Bytes bytes;
};

class Script {
public:
    explicit Script(unsigned seed) : m_random(seed) { }

    // Gives 0 to n - 1, as the distribution includes both ends. n must be above zero: n - 1 would
    // wrap round to the largest size_t, so callers rule out empty lists first.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    // below(100) gives 0 to 99, so chance(20) holds for the twenty values 0 to 19.
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    // Identifiers from the seed too, so a failing seed fails the same way again.
    Uuid uuid()
    {
        std::array<std::uint8_t, 16> bytes{};
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(below(256));
        // Sets the version and variant bits of a random (version 4) UUID and leaves the other bits
        // as drawn: 0xff becomes 0x4f here and 0xbf in byte 8.
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
        return Uuid(bytes);
    }
    // Lets the test shuffle with the same generator. Each draw moves the sequence on, so adding or
    // removing one anywhere changes everything a given seed does after it.
    std::mt19937& engine() { return m_random; }

    // One random edit of the drawer through its repository, as the
    // application makes them.
    void edit(Device& d)
    {
        // A step of zero is possible, so edits in a row may fall on the same clock reading.
        d.clock.advance(static_cast<std::int64_t>(below(3)));
        auto cards = d.repo->loadCards().value();
        const std::string word = "w" + std::to_string(below(1000));
        const auto pick = [&]() -> StashCard& { return cards[below(cards.size())]; };
        // An empty drawer can only insert, since pick needs at least one card. Otherwise 0 to 10
        // is drawn, and 10 falls to the default case.
        switch (cards.empty() ? 0 : below(11)) {
        case 0: {
            StashCard c{.id = uuid(), .title = word, .createdAt = d.clock.now()};
            for (std::size_t i = below(3); i > 0; --i)
                c.fields.push_back(StashField{.id = uuid(), .name = "n" + std::to_string(i), .value = word});
            c.isFavorite = chance(20);
            ASSERT_OK(d.repo->insert(c));
            break;
        }
        case 1: {
            StashCard& c = pick();
            c.title = word;
            ASSERT_OK(d.repo->update(c));
            break;
        }
        case 2: {
            StashCard& c = pick();
            if (c.fields.empty())
                break;
            c.fields[below(c.fields.size())].value = word;
            ASSERT_OK(d.repo->update(c));
            break;
        }
        case 3:
            ASSERT_OK(d.repo->trash(pick().id));
            break;
        case 4:
            ASSERT_OK(d.repo->purge(pick().id));
            break;
        // Moves the first field of one card to another card, written as SQL instead of a
        // repository call. Both picks may land on the same card, in which case nothing is done.
        // The new position is read inside the same write as the update.
        case 5: {
            StashCard& from = pick();
            StashCard& to = pick();
            if (from.fields.empty() || from.id == to.id)
                break;
            ASSERT_OK(d.queue->write([&](Database& db) {
                return db.execute("UPDATE field SET cardId = ?, position = ?, updatedAt = 1 WHERE id = ?",
                                  to.id.upper(), CardRepository::nextScratchPosition(db, to.id).value(),
                                  from.fields[0].id.upper());
            }));
            break;
        }
        case 6: {
            std::vector<Uuid> ids;
            for (const auto& c : cards)
                ids.push_back(c.id);
            std::shuffle(ids.begin(), ids.end(), m_random);
            // Keeps between one and all of the shuffled ids, so with five cards 1 + below(5) gives
            // 1 to 5. Often only some of the cards are given a new position.
            ids.resize(1 + below(ids.size()));
            ASSERT_OK(d.repo->setPositions(ids));
            break;
        }
        case 7: {
            StashCard& c = pick();
            ASSERT_OK(d.repo->setFavorite(!c.isFavorite, c.id));
            if (!c.fields.empty())
                ASSERT_OK(d.repo->setFieldFavorite(chance(50), c.fields[0].id));
            break;
        }
        case 8: {
            StashCard& c = pick();
            c.aliases.clear();
            // Up to two aliases from a pool of four, a0 to a3, so the same one can be drawn twice;
            // the sort brings equal ones together for unique to drop.
            for (std::size_t i = below(3); i > 0; --i)
                c.aliases.push_back("a" + std::to_string(below(4)));
            std::sort(c.aliases.begin(), c.aliases.end());
            c.aliases.erase(std::unique(c.aliases.begin(), c.aliases.end()), c.aliases.end());
            ASSERT_OK(d.repo->update(c));
            break;
        }
        case 9: {
            KeptAttachment kept{StashAttachment{.id = uuid(),
                                                .title = word,
                                                .fileName = word + ".pdf",
                                                .contentType = ContentType::pdf(),
                                                .byteSize = static_cast<std::int64_t>(below(5000))},
                                d.material.wrap(Bytes(32, static_cast<std::uint8_t>(below(256))))};
            ASSERT_OK(d.repo->append(kept, pick().id));
            break;
        }
        default: {
            StashCard& c = pick();
            if (!c.attachments.empty())
                ASSERT_OK(d.repo->remove(c.attachments[0].id));
            else
                ASSERT_OK(d.repo->restore(c.id));
            break;
        }
        }
    }

private:
    std::mt19937 m_random;
};

class SyncConvergenceTest : public ::testing::TestWithParam<unsigned> {
public:
    // Writes everything unsent into one new log. The registers marked as sent are the very list
    // that was encoded, not a second reading of the drawer.
    void publish(Device& d)
    {
        auto regs = d.store->unsent(d.id, d.material.keys());
        ASSERT_OK(regs);
        if (regs->empty())
            return;
        const std::int64_t seq = ++d.seq;
        const SyncKeys& group = d.material.group;
        SyncPayload payload{*regs, std::nullopt, std::nullopt};
        auto file = SyncFile::encode(SyncFileHeader::log(groupA, d.id, group.keyID(), seq, 1), payload, group);
        ASSERT_OK(file);
        logs.push_back({d.id, seq, *file});
        ASSERT_OK(d.store->markSent(*regs, SyncDatabase::Cursor{d.id, seq}));
    }
    // Applies one log, skipping the device's own. Decoding uses the receiver's group key, so the
    // test relies on every Device's material holding the same one. The cursor names the log's
    // writer and number, not the receiver's.
    void receive(Device& d, const LogFile& log)
    {
        if (log.device == d.id)
            return;
        auto contents = SyncFile::decode(log.bytes, d.material.group);
        ASSERT_OK(contents);
        ASSERT_OK(d.store->apply(contents->payload.registers, d.id, SyncDatabase::Cursor{log.device, log.seq},
                                 std::nullopt, d.material.keys(), d.clock.now()));
    }

    TempDir dir;
    std::vector<LogFile> logs;
};

TEST_P(SyncConvergenceTest, ThreeDrawersEndEqual)
{
    const unsigned seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Script script(seed);
    std::vector<std::unique_ptr<Device>> devices;
    const std::vector<Uuid> ids = {deviceA, deviceB, uuid("33333333-4444-4555-8666-777777777777")};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::filesystem::create_directories(dir / std::to_string(i));
        devices.push_back(std::make_unique<Device>(dir / std::to_string(i), ids[i]));
        devices.back()->clock.set(1'700'000'000'000 + static_cast<std::int64_t>(i) * 7);
        ASSERT_OK(devices.back()->store->adopt(groupA, i == 0));
        ASSERT_OK(devices.back()->store->seed(devices.back()->clock.now()));
    }

    for (int round = 0; round < 12; ++round) {
        for (auto& d : devices) {
            for (std::size_t k = script.below(6); k > 0; --k)
                script.edit(*d);
            // About three times in ten a drawer keeps its edits back, and they go out together in
            // a later log.
            if (script.chance(70))
                publish(*d);
        }
        // Deliver a random selection of the logs, in random order, with repeats.
        for (auto& d : devices) {
            std::vector<std::size_t> chosen;
            // Draws with replacement, so a log may come twice, not at all, or before an earlier
            // one from the same writer. With no logs yet, below(1) gives 0 and the inner draw is
            // never reached.
            for (std::size_t k = script.below(logs.size() + 1); k > 0; --k)
                chosen.push_back(script.below(logs.size()));
            for (std::size_t i : chosen)
                receive(*d, logs[i]);
        }
        // A failed ASSERT in edit, publish or receive returns only from that helper, so the test
        // has to stop itself here.
        if (HasFatalFailure())
            return;
    }
    // Settle: everything reaches everyone until nobody has anything to send.
    for (int round = 0; round < 6; ++round) {
        // All publish before anyone receives, so each drawer gets every log of the round. Old logs
        // are applied again each time, in a fresh order.
        for (auto& d : devices)
            publish(*d);
        for (auto& d : devices) {
            std::vector<std::size_t> order(logs.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), script.engine());
            for (std::size_t i : order)
                receive(*d, logs[i]);
        }
    }
    auto snapshot = [](Device& d) {
        return d.queue->read([](Database& db) { return CardRepository::allCards(db); }).value();
    };
    auto registers = [](Device& d) {
        std::vector<std::string> out;
        // EXPECT and not ASSERT, as this lambda returns a value.
        EXPECT_OK(d.queue->read([&](Database& db) {
            return db.query("SELECT entity, id, name, value, hlc, device FROM syncRegister ORDER BY entity, id, name",
                            [&](Row& r) {
                                std::string line;
                                for (int i = 0; i < 6; ++i)
                                    line += r.text(i) + "|";
                                out.push_back(line);
                            });
        }));
        return out;
    };
    const auto cards0 = snapshot(*devices[0]);
    const auto regs0 = registers(*devices[0]);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        // Nobody publishes after the last delivery, so this also fails if applying logs still
        // leaves a drawer with something to send. The first device is checked too, before the
        // comparison skips it.
        EXPECT_EQ(*devices[i]->store->unsentCount(), 0);
        if (i == 0)
            continue;
        const auto cards = snapshot(*devices[i]);
        // Must be fatal, since the loop below indexes both lists. Cards are compared place by
        // place, so their order has to agree as well.
        ASSERT_EQ(cards.size(), cards0.size());
        for (std::size_t k = 0; k < cards.size(); ++k) {
            EXPECT_EQ(cards[k].card, cards0[k].card)
                << "card " << k << " " << cards0[k].card.title << " / " << cards[k].card.title;
            EXPECT_EQ(cards[k].deletedAt, cards0[k].deletedAt);
        }
        const auto regs = registers(*devices[i]);
        std::vector<std::string> onlyHere;
        std::vector<std::string> onlyFirst;
        // Taken both ways to show which side holds what. A register whose value or stamp differs
        // appears in both lists, once in each form.
        std::set_difference(regs.begin(), regs.end(), regs0.begin(), regs0.end(), std::back_inserter(onlyHere));
        std::set_difference(regs0.begin(), regs0.end(), regs.begin(), regs.end(), std::back_inserter(onlyFirst));
        EXPECT_TRUE(onlyHere.empty() && onlyFirst.empty())
            << "registers only here: " << ::testing::PrintToString(onlyHere)
            << "\nregisters only on the first: " << ::testing::PrintToString(onlyFirst);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncConvergenceTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace

} // namespace syncConvergenceTest
