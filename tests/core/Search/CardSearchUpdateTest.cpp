#include "core/Search/CardSearch.h"
#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

using namespace pelk;
using CardSearch::CardRef;
using CardSearch::Index;

// An index brought up to a changed list keeps the texts of the cards that
// did not change and normalises only the others; whatever the changes, it
// must find and rank exactly what an index built afresh finds.
namespace {

const Date now{1'700'000'000.0};
const test::ManualClock testClock(now);

const char* const words[] = {"bank", "mail", "caf\xC3\xA9", "cafe\xCC\x81", "line\r\nbreak", "m\xC3\xBCller",
                             "\xE6\x9D\xB1\xE4\xBA\xAC", "visa", "home", "x", ""};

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

} // namespace

TEST(CardSearchUpdateTest, UpdatedIndexFindsWhatAFreshOneFinds)
{
    std::mt19937 rng(11);
    int serial = 0;
    std::vector<CardRef> cards;
    for (int i = 0; i < 400; ++i)
        cards.push_back(randomCard(rng, serial++));
    cards.insert(cards.begin() + 150, scratchCard());
    CardSearch::UsageMap usage;
    auto list = std::make_shared<const std::vector<CardRef>>(cards);
    Index index(list);
    const char* const queries[] = {"a", "e", "1", "ba", "caf\xC3\xA9", "line br", "\xE6\x9D\xB1", "3 mail", "\xC3\xBC"};

    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // One to three changes between two updates; now and then many.
        const unsigned changes = round % 15 == 14 ? 150 : 1 + rng() % 3;
        for (unsigned c = 0; c < changes; ++c) {
            const std::size_t at = cards.empty() ? 0 : rng() % cards.size();
            switch (rng() % 4) {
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
            default:
                if (!cards.empty()) {
                    CardRef moved = cards[at];
                    cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(at));
                    cards.push_back(std::move(moved));
                }
            }
        }
        if (!cards.empty() && !cards.front()->fields.empty())
            usage[cards.front()->fields.front().id] = FieldUsage{3, now};
        // The scratch card comes back now and then after a change replaced it.
        if (round % 7 == 3 && std::none_of(cards.begin(), cards.end(), [](const CardRef& c) { return c->isScratch(); }))
            cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(rng() % (cards.size() + 1)), scratchCard());
        list = std::make_shared<const std::vector<CardRef>>(cards);
        index = index.updatedTo(list);
        const Index fresh(list);
        ASSERT_EQ(index.size(), cards.size());
        for (const char* query : queries) {
            SCOPED_TRACE(query);
            const auto updated = CardSearch::scoredResults(query, index, usage, testClock);
            const auto expected = CardSearch::scoredResults(query, fresh, usage, testClock);
            EXPECT_EQ(updated.fields, expected.fields);
            EXPECT_EQ(updated.attachments, expected.attachments);
            EXPECT_EQ(updated.cards, expected.cards);
            const auto listed = CardSearch::results(query, index, usage, testClock);
            EXPECT_EQ(listed.cards.scratchRank(), scratchByReading(listed.cards));
            EXPECT_EQ(CardSearch::results(query, fresh, usage, testClock).cards.scratchRank(),
                      scratchByReading(listed.cards));
        }
    }
}
