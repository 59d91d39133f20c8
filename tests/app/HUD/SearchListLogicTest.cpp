/*
 * Checks the arithmetic behind the search list without making a widget. From the rows, the movable
 * sections, the selected index, the height limit and the height of the pinned block, shape derives
 * where scrolling ends, how high the body may be and whether rows are built lazily. The remaining
 * tests cover the line naming a card and the key of the text for an empty list.
 */
#include "app/HUD/SearchListLogic.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace pelk::searchListLogicTest {
namespace {

HUDRow fieldRow() { return HUDRow{HUDRow::Field{Uuid::random(), StashField{}}}; }
HUDRow trash() { return HUDRow{HUDRow::TrashLink{2}}; }
HUDRow all() { return HUDRow{HUDRow::AllCardsLink{5}}; }

// Puts the links last, so `fields` is also the index of the first link and the expected scrollEnd.
HUDRowList list(std::size_t fields, bool links)
{
    HUDRows rows;
    for (std::size_t i = 0; i < fields; ++i)
        rows.push_back(fieldRow());
    if (links) {
        rows.push_back(all());
        rows.push_back(trash());
    }
    return HUDRowList(rows);
}

class SearchListLogicTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(SearchListLogicTest, LinksArePinnedBelowTheScrollingRows)
{
    const HUDRowList rows = list(3, true);
    // Rows 0 to 2 scroll, 3 and 4 are pinned, and the selection is on 4. The body gets 300 - 60 =
    // 240, and the bottom inset of 8 goes to the pinned block because it is the lowest part;
    // without links the body has it.
    const auto shape = SearchListLogic::shape(RowLook(1), rows, {}, 4, 300, 60);
    EXPECT_EQ(shape.scrollEnd, 3u);
    EXPECT_TRUE(SearchListLogic::isFirstLink(rows, 3));
    EXPECT_FALSE(SearchListLogic::isFirstLink(rows, 4));
    // The selection on a pinned row gives no scroll target.
    EXPECT_FALSE(shape.scrollTarget.has_value());
    EXPECT_EQ(shape.bodyMaxHeight, 240);
    EXPECT_EQ(shape.contentBottomInset, 0);
    EXPECT_EQ(shape.pinnedBottomInset, 8);

    // Only links: nothing scrolls, all are pinned, the first is first.
    const HUDRowList links{HUDRows{all(), trash()}};
    EXPECT_EQ(SearchListLogic::scrollEnd(links), 0u);
    EXPECT_TRUE(SearchListLogic::isFirstLink(links, 0));
    // A pinned block taller than the limit leaves the body no height.
    EXPECT_EQ(SearchListLogic::shape(RowLook(1), links, {}, 0, 50, 80).bodyMaxHeight, 0);

    const auto plain = SearchListLogic::shape(RowLook(1), list(2, false), {}, 1, 300, 0);
    EXPECT_EQ(plain.scrollTarget, std::optional<std::size_t>(1));
    EXPECT_EQ(plain.contentBottomInset, 8);
    EXPECT_EQ(plain.pinnedBottomInset, 0);
}

TEST_F(SearchListLogicTest, LongListsAfterTheMovableSectionsAreLazy)
{
    // The limit is 40 scrolling rows, and the two links are not counted: 40 fields with links are
    // built whole, 41 are lazy.
    EXPECT_FALSE(SearchListLogic::shape(RowLook(1), list(40, true), {}, 0, 300, 0).isLazy);
    EXPECT_TRUE(SearchListLogic::shape(RowLook(1), list(41, true), {}, 0, 300, 0).isLazy);
    // Rows of the movable sections do not count.
    const auto movable = SearchListLogic::shape(RowLook(1), list(45, false), {{0, 3}, {3, 5}}, 0, 300, 0);
    EXPECT_EQ(movable.movableEnd, 5u);
    EXPECT_FALSE(movable.isLazy);
    EXPECT_TRUE(SearchListLogic::shape(RowLook(1), list(46, false), {{1, 5}}, 0, 300, 0).isLazy);
}

TEST_F(SearchListLogicTest, CardLinesAndEmptyTexts)
{
    EXPECT_EQ(SearchListLogic::cardLine(strings, false, "", QStringLiteral("Bank")), QStringLiteral("Bank"));
    EXPECT_EQ(SearchListLogic::cardLine(strings, false, "q", std::nullopt), std::nullopt);
    // For the scratch card a query of blanks counts as none and gives no line, even with a title
    // passed in; with a real query the line is the catalogue's scratch title.
    EXPECT_EQ(SearchListLogic::cardLine(strings, true, " \t", QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(SearchListLogic::cardLine(strings, true, "q", std::nullopt), strings.say("scratchTitle"));
    EXPECT_STREQ(SearchListLogic::emptyTextKey(true), "nothingKeptYet");
    EXPECT_STREQ(SearchListLogic::emptyTextKey(false), "noMatches");
}

} // namespace
} // namespace pelk::searchListLogicTest
