/*
 * Checks the hint line under the search results by calling the SearchFooter functions directly and
 * comparing their answers with texts from one English catalogue, so rewording a text breaks
 * nothing while its chords stay. rowHints picks a text by the selected row, clearingDelay turns
 * the preference into whole seconds or nothing, footerHints joins these with the hint for moving
 * favourites, and footerLeading adapts the finished line to the typed query. Removed clauses are
 * looked for by the chord that leads them.
 */
#include "app/HUD/State/SearchFooter.h"

#include "app/Design/Strings.h"
#include "app/Platform/Shortcut.h"

#include "core/Model/StashCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pelk::searchFooterTest {
namespace {

// The default card is a fresh random one, so the row counts as an ordinary field; passing
// StashCard::scratchID() turns the same field into a scratch item.
HUDRow fieldRow(FieldType type, bool sensitive, Uuid card = Uuid::random())
{
    StashField field;
    field.type = type;
    field.isSensitive = sensitive;
    return HUDRow{HUDRow::Field{card, field}};
}

// Splits the text with hintClauses and looks at the start of each clause, so a chord named in the
// middle of another clause does not count as a match.
bool hasClauseLedBy(const QString& text, const QString& chord)
{
    const QStringList clauses = hintClauses(text);
    return std::any_of(clauses.begin(), clauses.end(), [&](const QString& c) { return c.startsWith(chord); });
}

class SearchFooterTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(SearchFooterTest, TheCatalogueHoldsTheClausesTheRulesTakeOut)
{
    // The rules below are only meaningful when the texts name these keys.
    EXPECT_TRUE(hasClauseLedBy(strings.say("searchFooterOnField"), QStringLiteral("Ctrl+Y")));
    EXPECT_TRUE(hasClauseLedBy(strings.say("searchFooterOnField"), QStringLiteral("Ctrl+Backspace")));
    EXPECT_TRUE(
        hasClauseLedBy(strings.say("searchFooterOnOpenableField", QStringLiteral("x")), QStringLiteral("Ctrl+Y")));
}

TEST_F(SearchFooterTest, RowHintsByKindOfRow)
{
    // None of these rows is sensitive, so the delay of 60 passed for each case below must leave no
    // trace in the expected texts.
    const HUDRow card{HUDRow::Card{std::make_shared<const StashCard>()}};
    const HUDRow scratchFile{HUDRow::Attachment{StashCard::scratchID(), StashAttachment{}}};
    const HUDRow file{HUDRow::Attachment{Uuid::random(), StashAttachment{}}};
    const HUDRow link{HUDRow::TrashLink{3}};
    const HUDRow header{HUDRow::SectionHeader{"Fields"}};
    const HUDRow text = fieldRow(FieldType::text, false);
    const HUDRow url = fieldRow(FieldType::url, false);
    struct Case {
        const char* name;
        // Points at the rows above, which outlive the table; null stands for no selection.
        const HUDRow* row;
        bool hasRows;
        QString expected;
    };
    // The first case passes a card together with hasRows false: the missing rows win over the
    // selected one. No selection and a selected header both fall back to the plain field text.
    const std::vector<Case> cases = {
        {"no rows", &card, false, strings.say("searchFooterNoMatches")},
        {"no selection", nullptr, true, strings.say("searchFooterOnField")},
        {"card", &card, true, strings.say("searchFooterOnCard")},
        {"scratch file", &scratchFile, true, strings.say("searchFooterOnScratchFile")},
        {"file", &file, true, strings.say("searchFooterOnFile")},
        {"link", &link, true, strings.say("searchFooterOnLink")},
        {"header", &header, true, strings.say("searchFooterOnField")},
        {"text field", &text, true, strings.say("searchFooterOnField")},
        // Not sensitive: exactly as localised, its Ctrl+Y clause kept.
        {"url field", &url, true, strings.say("searchFooterOnOpenableField", strings.say("openLinkAction"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchFooter::rowHints(strings, c.row, c.hasRows, 60), c.expected);
    }
}

TEST_F(SearchFooterTest, ASensitiveFieldLosesPopOutAndNamesTheClearing)
{
    const HUDRow mail = fieldRow(FieldType::email, true);
    const QString on = SearchFooter::rowHints(strings, &mail, true, 60);
    EXPECT_FALSE(hasClauseLedBy(on, QStringLiteral("Ctrl+Y")));
    // The delay is spelled as std::int64_t, the type clearingDelay returns. The clause must come
    // last, after the separator.
    EXPECT_TRUE(on.endsWith(QStringLiteral(" · ") + strings.say("sensitiveCopyHint", std::int64_t(60))));
    EXPECT_TRUE(on.contains(strings.say("composeMailAction")));
    const QString off = SearchFooter::rowHints(strings, &mail, true, std::nullopt);
    EXPECT_FALSE(off.contains(strings.say("sensitiveCopyHint", std::int64_t(60))));
    // Without a delay the line is the same but for its end: the clearing clause is appended and
    // changes nothing before it.
    EXPECT_TRUE(on.startsWith(off));

    // A scratch item is named as it is, sensitive or not.
    const HUDRow scratch = fieldRow(FieldType::text, true, StashCard::scratchID());
    EXPECT_EQ(SearchFooter::rowHints(strings, &scratch, true, 60), strings.say("searchFooterOnScratchText"));
}

TEST_F(SearchFooterTest, TheClearingDelayIsNamedOnlyWhenItMakesSense)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool enabled;
        double seconds;
        std::optional<std::int64_t> expected;
    };
    // Rounding comes before the range check: 30.5 gives 31, where rounding to even would give 30,
    // and 0.2 becomes 0 and is dropped. 1e300 is finite but does not fit 64 bits, and converting
    // such a double to an integer is undefined in C++, so it has to be refused first.
    const std::vector<Case> cases = {
        {"off", false, 60, std::nullopt},
        {"whole", true, 60, 60},
        {"half rounds away from zero", true, 30.5, 31},
        {"not a number", true, nan, std::nullopt},
        {"infinite", true, inf, std::nullopt},
        {"past any integer", true, 1e300, std::nullopt},
        {"negative", true, -5, std::nullopt},
        {"zero", true, 0.2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchFooter::clearingDelay(c.enabled, c.seconds), c.expected);
    }
    // A damaged delay shows the hint with no clearing clause.
    const HUDRow secret = fieldRow(FieldType::text, true);
    SearchFooter::Inputs in;
    in.selected = &secret;
    in.hasRows = true;
    in.autoClearEnabled = true;
    in.autoClearSeconds = nan;
    EXPECT_EQ(SearchFooter::footerHints(strings, in), SearchFooter::rowHints(strings, &secret, true, std::nullopt));
}

TEST_F(SearchFooterTest, FavouritesAndTypedQueries)
{
    const HUDRow text = fieldRow(FieldType::text, false);
    SearchFooter::Inputs in;
    in.selected = &text;
    in.hasRows = true;
    // The range is half-open: with {1, 3}, index 2 is the last favourite and gets the move hint,
    // while index 3 is already outside and gets the bare text.
    in.favorites = std::pair<std::size_t, std::size_t>{1, 3};
    in.selectedIndex = 2;
    const QString base = strings.say("searchFooterOnField");
    EXPECT_EQ(SearchFooter::footerHints(strings, in), base + QStringLiteral(" · ") + strings.say("favoriteMoveHint"));
    in.selectedIndex = 3;
    EXPECT_EQ(SearchFooter::footerHints(strings, in), base);

    EXPECT_EQ(SearchFooter::footerLeading("", base), base);
    // A single space is already a typed query, unlike the empty string above: the Ctrl+Backspace
    // clause goes and the Ctrl+Y clause stays.
    const QString typed = SearchFooter::footerLeading(" ", base);
    EXPECT_FALSE(hasClauseLedBy(typed, QStringLiteral("Ctrl+Backspace")));
    EXPECT_TRUE(hasClauseLedBy(typed, QStringLiteral("Ctrl+Y")));
}

} // namespace
} // namespace pelk::searchFooterTest
