/*
 * Checks how the places a drop can go to are numbered as chips. With n cards, chips 0 to n-1 are
 * the cards, n is a new card and n+1 is the scratch, which is not offered when the drop came from
 * there. DropChips turns these numbers into a display order and into destinations and back, and
 * DropChoiceIndex returns the same numbers for a typed query.
 */
#include "app/HUD/State/DropChips.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dropChipsTest {

using namespace pelk;

namespace {

SharedCard card(const std::string& title, std::vector<std::string> aliases = {})
{
    auto made = std::make_shared<StashCard>();
    // A fresh id for each card, since destinations name a card by id and not by title or position.
    made->id = Uuid::random();
    made->title = title;
    made->aliases = std::move(aliases);
    return made;
}

CardList list(std::vector<SharedCard> cards)
{
    return std::make_shared<const std::vector<SharedCard>>(std::move(cards));
}

// choices() matches the query against this title too, which is how "scr" finds the scratch chip.
const QString scratchTitle = QStringLiteral("Scratch");

} // namespace

TEST(DropChipsTest, OrderOffersScratchFirstUnlessTheDropCameFromIt)
{
    // With three cards the new card is 3 and the scratch 4, so the scratch is shown first although
    // its number is the highest.
    EXPECT_EQ(DropChips::order(3, false), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(DropChips::order(3, true), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(DropChips::order(0, false), (std::vector<int>{1, 0}));
    EXPECT_EQ(DropChips::scratchChip(3, false), 4);
    EXPECT_EQ(DropChips::scratchChip(3, true), std::nullopt);
}

TEST(DropChipsTest, ChipsAndDestinationsMapBothWays)
{
    const CardList cards = list({card("Bank"), card("Mail"), card("Visa")});
    const std::vector<SharedCard>& all = *cards;
    using Destination = PendingDrop::Destination;
    struct Case {
        int chip;
        bool fromScratch;
        Destination destination;
    };
    const Case cases[] = {
        {0, false, Destination::card(all[0]->id)},
        {2, false, Destination::card(all[2]->id)},
        {3, false, Destination::newCard()},
        {4, false, Destination::scratch()},
        // Without the scratch chip, and for stale chips, a new card.
        {4, true, Destination::newCard()},
        {9, false, Destination::newCard()},
        {-1, false, Destination::newCard()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        EXPECT_EQ(DropChips::destination(c.chip, all, c.fromScratch), c.destination);
    }
    EXPECT_EQ(DropChips::index(Destination::card(all[1]->id), all, false), 1);
    EXPECT_EQ(DropChips::index(Destination::newCard(), all, false), 3);
    EXPECT_EQ(DropChips::index(Destination::scratch(), all, false), 4);
    EXPECT_EQ(DropChips::index(Destination::scratch(), all, true), std::nullopt);
    // An id that is not in the list gives no chip, whereas a chip number that fits nothing falls
    // back to a new card.
    EXPECT_EQ(DropChips::index(Destination::card(Uuid::random()), all, false), std::nullopt);
    EXPECT_EQ(DropChips::index(std::nullopt, all, false), std::nullopt);
}

TEST(DropChipsTest, FilterListsTitlePrefixesThenOtherMatchesThenNewCard)
{
    const DropChoiceIndex index(list({card("Visa", {"bank card"}), card("Alibaba"), card("Mail"), card("Bank")}));
    struct Case {
        const char* query;
        bool fromScratch;
        std::vector<int> chips;
    };
    // Four cards make the new card 4 and the scratch 5. For "ba" the title prefix Bank (3) leads;
    // Visa (0) and Alibaba (1) follow in list order, so an alias match is not ranked below a title
    // match.
    const Case cases[] = {
        {"", false, {5, 0, 1, 2, 3, 4}},
        {"", true, {0, 1, 2, 3, 4}},
        // Bank begins with it; Alibaba holds it; Visa only by its alias.
        {"ba", false, {3, 0, 1, 4}},
        {"BA", false, {3, 0, 1, 4}},
        {"scr", false, {5, 4}},
        {"scr", true, {4}},
        {"zzz", false, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(index.choices(QString::fromUtf8(c.query), scratchTitle, c.fromScratch), c.chips);
    }
}

TEST(DropChipsTest, FilterIgnoresDiacriticsAndWidthBothWays)
{
    const DropChoiceIndex index(list({card("Café"), card("Resume"), card("ＡＢＣ Bank"), card("한국")}));
    struct Case {
        const char* query;
        std::vector<int> chips;
    };
    // Unicode decomposition splits Hangul syllables into jamo, so the last pair also checks that
    // query and title are folded alike. The 4 closing each list is the new card.
    const Case cases[] = {
        {"cafe", {0, 4}}, {"CAFÉ", {0, 4}}, {"résumé", {1, 4}}, {"abc", {2, 4}}, {"Ａｂ", {2, 4}}, {"한", {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(index.choices(QString::fromUtf8(c.query), scratchTitle, true), c.chips);
    }
}

} // namespace dropChipsTest
