#include "core/Search/CardSearch.h"
#include "core/Search/CardSearch+Internal.h"
#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <random>

namespace cardSearchUpdateTest {

using namespace pelk;
using CardSearch::CardRef;
using CardSearch::Index;

// An index brought up to a changed list keeps the texts of the cards that
// did not change and normalises only the others; whatever the changes, it
// must find and rank exactly what an index built afresh finds.
namespace {

const Date now{1'700'000'000.0};
const test::ManualClock testClock(now);

const char* const words[] = {"bank",
                             "mail",
                             "caf\xC3\xA9",
                             "cafe\xCC\x81",
                             "line\r\nbreak",
                             "m\xC3\xBCller",
                             "\xE6\x9D\xB1\xE4\xBA\xAC",
                             "visa",
                             "home",
                             "x",
                             ""};

CardRef randomCard(std::mt19937& rng, int serial)
{
    auto word = [&] { return std::string(words[rng() % std::size(words)]); };
    StashCard c;
    c.title = word() + " " + std::to_string(serial);
    if (rng() % 2)
        c.subtitle = word();
    for (unsigned a = rng() % 3; a > 0; --a)
        c.aliases.push_back(word());
    c.isFavorite = rng() % 5 == 0;
    for (unsigned f = rng() % 7; f > 0; --f)
        c.fields.push_back(StashField{.name = word(), .value = word() + " " + word(), .isFavorite = rng() % 6 == 0});
    for (unsigned a = rng() % 2; a > 0; --a)
        c.attachments.push_back(StashAttachment{.title = word(), .fileName = word() + ".pdf", .byteSize = 1});
    return std::make_shared<const StashCard>(std::move(c));
}

CardRef scratchCard()
{
    StashCard c;
    c.id = StashCard::scratchID();
    c.title = "scratch bank";
    c.fields.push_back(StashField{.name = "mail", .value = "visa 1"});
    return std::make_shared<const StashCard>(std::move(c));
}

// Where the scratch card ranks, found by reading every card hit.
std::optional<std::size_t> scratchByReading(const CardSearch::HitList<CardRef>& cards)
{
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i]->isScratch())
            return i;
    return std::nullopt;
}

// Rounds of changes as the store makes them (a card replaced, added or
// removed) and as a reload or a reorder makes them, with the index brought
// up to each list. Small chunks make every round cross chunk edges, merge
// shrunk chunks and split grown ones; the updated index must rank as one
// built afresh with the same chunks and as one built in a single chunk.
void expectUpdatesFindWhatAFreshIndexFinds(std::size_t cardsPerChunk, int startCards, int rounds, unsigned seed)
{
    SCOPED_TRACE("chunks of " + std::to_string(cardsPerChunk) + " cards");
    std::mt19937 rng(seed);
    int serial = 0;
    std::vector<CardRef> cards;
    for (int i = 0; i < startCards; ++i)
        cards.push_back(randomCard(rng, serial++));
    cards.insert(cards.begin() + 150, scratchCard());
    CardSearch::UsageMap usage;
    std::uint64_t usageVersion = CardSearch::newUsageVersion();
    auto list = std::make_shared<const std::vector<CardRef>>(cards);
    Index index(list, cardsPerChunk);
    const char* const queries[] = {"a", "e", "1", "ba", "caf\xC3\xA9", "line br", "\xE6\x9D\xB1", "3 mail", "\xC3\xBC"};

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The last search before the change was of the index as it was, so
        // the first after it reuses what that search joined for the chunks
        // both share.
        (void)CardSearch::results("a", index, usage, testClock, usageVersion);
        // One to three changes between two updates; now and then many.
        const unsigned changes = round % 15 == 14 ? 150 : 1 + rng() % 3;
        for (unsigned c = 0; c < changes; ++c) {
            const std::size_t at = cards.empty() ? 0 : rng() % cards.size();
            switch (rng() % 6) {
            case 0:
                if (!cards.empty())
                    cards[at] = randomCard(rng, serial++);
                break;
            case 1:
                cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(at), randomCard(rng, serial++));
                break;
            case 2:
                if (!cards.empty())
                    cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 3:
                cards.push_back(randomCard(rng, serial++));
                break;
            case 4:
                if (!cards.empty()) {
                    CardRef moved = cards[at];
                    cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(at));
                    cards.push_back(std::move(moved));
                }
                break;
            default:
                // The last card goes, as many come at the end: the list
                // keeps about its size, where it grew by half a card a
                // round otherwise and each round's searches with it.
                if (!cards.empty())
                    cards.pop_back();
            }
        }
        // Usage changes in some rounds only, so that joins made for an
        // earlier index are reused in the others.
        if (round % 3 == 0 && !cards.empty() && !cards.front()->fields.empty()) {
            usage[cards.front()->fields.front().id] = FieldUsage{3 + round, now};
            usageVersion = CardSearch::newUsageVersion();
        }
        // The scratch card comes back now and then after a change replaced it.
        if (round % 7 == 3 && std::none_of(cards.begin(), cards.end(), [](const CardRef& c) { return c->isScratch(); }))
            cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(rng() % (cards.size() + 1)), scratchCard());
        list = std::make_shared<const std::vector<CardRef>>(cards);
        index = index.updatedTo(list);
        const Index fresh(list, cardsPerChunk);
        const Index whole(list, std::numeric_limits<std::size_t>::max());
        ASSERT_EQ(index.size(), cards.size());
        for (const char* query : queries) {
            SCOPED_TRACE(query);
            const auto updated = CardSearch::scoredResults(query, index, usage, testClock, usageVersion);
            const auto expected = CardSearch::scoredResults(query, whole, usage, testClock);
            ASSERT_EQ(updated.fields, expected.fields);
            ASSERT_EQ(updated.attachments, expected.attachments);
            ASSERT_EQ(updated.cards, expected.cards);
            const auto same = CardSearch::scoredResults(query, fresh, usage, testClock, usageVersion);
            ASSERT_EQ(same.fields, expected.fields);
            ASSERT_EQ(same.cards, expected.cards);
            // The listed fields against the ranking already made of the whole
            // list, rather than a second search of it.
            const auto listed = CardSearch::results(query, index, usage, testClock, usageVersion);
            std::vector<FieldHit> expectedFields;
            for (const auto& [score, hit] : expected.fields)
                expectedFields.push_back(hit);
            EXPECT_EQ(listed.fields.toVector(), expectedFields);
            const std::optional<std::size_t> scratch = scratchByReading(listed.cards);
            EXPECT_EQ(listed.cards.scratchRank(), scratch);
            EXPECT_EQ(CardSearch::results(query, fresh, usage, testClock).cards.scratchRank(), scratch);
        }
    }
}

} // namespace

struct UpdateCase {
    std::size_t cardsPerChunk;
    int startCards;
    int rounds;
    unsigned seed;
};

// One test a case: under the sanitizers the four together took minutes in
// one process, near the suite's limit for a test on a loaded machine.
class UpdatedIndexTest : public testing::TestWithParam<UpdateCase> { };

TEST_P(UpdatedIndexTest, FindsWhatAFreshOneFinds)
{
    expectUpdatesFindWhatAFreshIndexFinds(GetParam().cardsPerChunk, GetParam().startCards, GetParam().rounds,
                                          GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(CardSearchUpdateTest, UpdatedIndexTest,
                         // Two hundred cards are still a score of chunks of
                         // nine, and two hundred of one; the larger chunks
                         // need more cards to have several.
                         testing::Values(UpdateCase{Index::defaultCardsPerChunk, 400, 60, 11},
                                         UpdateCase{64, 400, 150, 12}, UpdateCase{9, 200, 300, 13},
                                         UpdateCase{1, 200, 60, 14}),
                         [](const testing::TestParamInfo<UpdateCase>& param) {
                             return "ChunksOf" + std::to_string(param.param.cardsPerChunk);
                         });

// A save replaces one card: the updated index makes again only the chunk
// that held it, however long the list.
TEST(CardSearchUpdateTest, ASavedCardRemakesOnlyItsChunk)
{
    std::mt19937 rng(3);
    std::vector<CardRef> cards;
    for (int i = 0; i < 1000; ++i)
        cards.push_back(randomCard(rng, i));
    const Index index(std::make_shared<const std::vector<CardRef>>(cards), 100);
    ASSERT_EQ(index.data()->chunks.size(), 10u);
    cards[455] = randomCard(rng, 2000);
    const Index updated = index.updatedTo(std::make_shared<const std::vector<CardRef>>(cards));
    ASSERT_EQ(updated.data()->chunks.size(), 10u);
    for (std::size_t c = 0; c < 10; ++c)
        EXPECT_EQ(updated.data()->chunks[c] == index.data()->chunks[c], c != 4) << "chunk " << c;
}

// An index keeps the cards, not the list it was given: letting go of the
// index a save replaced releases only the cards of the chunks made again,
// not a reference to every card of the drawer on the next keystroke.
TEST(CardSearchUpdateTest, AnIndexKeepsNoListAlive)
{
    std::mt19937 rng(5);
    std::vector<CardRef> cards;
    for (int i = 0; i < 300; ++i)
        cards.push_back(randomCard(rng, i));
    auto list = std::make_shared<const std::vector<CardRef>>(cards);
    const std::weak_ptr<const std::vector<CardRef>> given = list;
    const Index index(std::move(list), 100);
    EXPECT_TRUE(given.expired());

    cards[150] = randomCard(rng, 1000);
    auto next = std::make_shared<const std::vector<CardRef>>(cards);
    const std::weak_ptr<const std::vector<CardRef>> followed = next;
    const Index updated = index.updatedTo(std::move(next));
    EXPECT_TRUE(followed.expired());
    ASSERT_EQ(updated.size(), 300u);
    for (std::size_t i : {0u, 99u, 100u, 150u, 299u})
        EXPECT_EQ(&updated.card(i), cards[i].get()) << "card " << i;
}

} // namespace cardSearchUpdateTest
