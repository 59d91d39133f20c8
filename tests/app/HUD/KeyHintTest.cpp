/*
 * Fixes how the text of a key hint is taken apart and set: first into clauses, then into key and
 * text parts, then into runs with a size, weight, font design and kerning. A separate test settles
 * which clauses can be clicked. The tests call static functions with plain strings and share no
 * state, so each stands by itself. The tables also fix the results at the edges, such as a
 * modifier followed by no key or a key name inside a longer word.
 */
#include "app/HUD/KeyHint.h"

#include "app/HUD/State/ShortcutChord.h"

#include <gtest/gtest.h>

namespace keyHintTest {

using namespace pelk;
using Part = KeyHint::Part;

namespace {

// Flattens the parts into one string so that a table row can state them: "Ctrl+K open" becomes
// "key:Ctrl+K | text:open". No parts at all give an empty string.
std::string describe(const std::vector<Part>& parts)
{
    std::string out;
    for (const Part& part : parts) {
        if (!out.empty())
            out += " | ";
        out += (part.kind == Part::Kind::key ? "key:" : "text:") + part.string.toStdString();
    }
    return out;
}

} // namespace

TEST(KeyHintTest, ClausesSplitAtSpacedMiddleDotsOnly)
{
    // Empty text and a lone separator both give an empty list, not a list holding an empty clause.
    EXPECT_TRUE(KeyHint::clauses(QString()).isEmpty());
    EXPECT_TRUE(KeyHint::clauses(QStringLiteral(" · ")).isEmpty());
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("Ctrl+K open")), QStringList{QStringLiteral("Ctrl+K open")});
    // Spaces at the ends and doubled spaces beside the separator are trimmed from the clauses.
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("  ↩ copy ·  esc close ")),
              (QStringList{QStringLiteral("↩ copy"), QStringLiteral("esc close")}));
    // Without spaces around it, a middle dot is part of the text.
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("a·b")), QStringList{QStringLiteral("a·b")});
}

TEST(KeyHintTest, PartsOfAClause)
{
    // A modifier takes a single character as its key, so "Ctrl+space" gives Ctrl+s and the text
    // "pace", and "Ctrl+KV" leaves "V" over. A letter such as é is accepted, a digit is not. A
    // lowercase key name is found at the end of a word but not at its start: "backspace" ends in
    // the key space, while "escape" stays text.
    const struct {
        const char* clause;
        const char* parts;
    } cases[] = {
        {"Ctrl+K open", "key:Ctrl+K | text:open"},
        {"Ctrl+Shift+↑ top", "key:Ctrl+Shift+↑ | text:top"},
        {"↑↓ move", "key:↑↓ | text:move"},
        {"esc close", "key:esc | text:close"},
        {"escape", "text:escape"},
        {"space, esc", "key:space | text:, | key:esc"},
        {"Backspace", "key:Backspace"},
        {"backspace", "text:back | key:space"},
        {"Ctrl+Backspace delete", "key:Ctrl+Backspace | text:delete"},
        {"Ctrl+Shift+Backspace clear", "key:Ctrl+Shift+Backspace | text:clear"},
        {"Ctrl+Alt+↑↓ move", "key:Ctrl+Alt+↑↓ | text:move"},
        {"Alt+Space", "key:Alt+Space"},
        {"Tab next · Shift+Tab", "key:Tab | text:next · | key:Shift+Tab"},
        {"Tabs and Spaces", "text:Tabs and Spaces"}, // names inside words are words
        {"次へ Tab", "text:次へ | key:Tab"},
        {"Ctrl+Esc", "key:Ctrl+Esc"},
        {"Press Esc again", "text:Press Esc again"}, // alone, words in running text
        {"Delete for good", "text:Delete for good"},
        {"ctrl+K", "text:ctrl+K"},
        {"Ctrl+space", "key:Ctrl+s | text:pace"},
        {"Ctrl+ space", "key:Ctrl+ | key:space"},
        {"Ctrl+1 first", "key:Ctrl+ | text:1 first"},
        {"Ctrl+KV", "key:Ctrl+K | text:V"},
        {"Ctrl+KAlt+L", "key:Ctrl+KAlt+L"},
        {"Alt+ alternatives", "key:Alt+ | text:alternatives"},
        {"↩ open Ctrl+↩ edit", "key:↩ | text:open | key:Ctrl+↩ | text:edit"},
        {"press ↩", "text:press | key:↩"},
        {"", ""},
        {"Ctrl+é ouvrir", "key:Ctrl+é | text:ouvrir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        EXPECT_EQ(describe(KeyHint::parts(QString::fromUtf8(c.clause))), c.parts);
    }
}

TEST(KeyHintTest, OnlyAClauseStartingWithAParsedChordIsClickable)
{
    // Having a key is not enough: "press ↩" has one, but not at the start, and "↑↓ move" starts
    // with a pair of keys that is not one chord.
    const struct {
        const char* clause;
        bool clickable;
    } cases[] = {
        {"↩ open Ctrl+↩ edit", true}, {"press ↩", false},    {"↑↓ move", false},
        {"esc close", true},          {"Ctrl+K open", true}, {"open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        EXPECT_EQ(KeyHint::clickableChord(QString::fromUtf8(c.clause)).has_value(), c.clickable);
    }
    // Only the first chord of a clause is performed.
    EXPECT_EQ(KeyHint::clickableChord(QStringLiteral("↩ open Ctrl+↩ edit")), ShortcutChord::parse(u"↩"));
}

TEST(KeyHintTest, TypesetsEachCharacterWithItsFontAndKerning)
{
    using Design::FontDesign;
    // A scale other than 1 makes a size or kerning that misses the factor show up as a difference.
    const double s = 1.3;
    {
        SCOPED_TRACE("Ctrl+K at the footer's size");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("Ctrl+K"), 11.5, true, s);
        // The modifier with its plus is one semibold run, and the key's own character is a run of
        // normal weight.
        ASSERT_EQ(runs.size(), 2U);
        EXPECT_EQ(runs[0], (TypesetRun{QStringLiteral("Ctrl+"), 11.5 * s, QFont::DemiBold, FontDesign::monospaced, 0}));
        EXPECT_EQ(runs[1], (TypesetRun{QStringLiteral("K"), 11.5 * s, QFont::Normal, FontDesign::monospaced, 0}));
    }
    {
        SCOPED_TRACE("esc: compact words tightened");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("esc"), 11.5, true, s);
        // Words are set one character per run. At 11.5 they shrink to 10.5 before scaling.
        ASSERT_EQ(runs.size(), 3U);
        for (const auto& run : runs) {
            EXPECT_DOUBLE_EQ(run.size, 10.5 * s);
            EXPECT_EQ(run.design, FontDesign::monospaced);
            EXPECT_EQ(run.weight, QFont::Normal);
        }
        // The kerning belongs to the character before the gap, so the last one has none. The value
        // is 0.08 of the size: 10.5 * 0.08 = 0.84.
        EXPECT_DOUBLE_EQ(runs[0].kerning, -0.84 * s);
        EXPECT_DOUBLE_EQ(runs[1].kerning, -0.84 * s);
        EXPECT_DOUBLE_EQ(runs[2].kerning, 0);
    }
    {
        SCOPED_TRACE("open card, compact and not");
        const auto compact = KeyHint::typesetRuns(QStringLiteral("open card"), 11.5, true, s);
        // Index 4 is the space after "open". It is pulled in by 0.24 of the size, 10.5 * 0.24 =
        // 2.52, three times as much as a letter.
        EXPECT_DOUBLE_EQ(compact[4].kerning, -2.52 * s);
        // Without compact the text still shrinks to 10.5, but it keeps the standard design and is
        // not tightened.
        const auto plain = KeyHint::typesetRuns(QStringLiteral("open card"), 11.5, false, s);
        for (const auto& run : plain) {
            EXPECT_DOUBLE_EQ(run.kerning, 0);
            EXPECT_DOUBLE_EQ(run.size, 10.5 * s);
            EXPECT_EQ(run.design, FontDesign::standard);
        }
    }
    // Sizes on either side of 11.5 are neither shrunk nor tightened, compact or not.
    for (double size : {10.0, 12.0}) {
        SCOPED_TRACE(size);
        for (bool compact : {true, false})
            for (const auto& run : KeyHint::typesetRuns(QStringLiteral("open card"), size, compact, s)) {
                EXPECT_DOUBLE_EQ(run.size, size * s);
                EXPECT_DOUBLE_EQ(run.kerning, 0);
            }
    }
    {
        SCOPED_TRACE("words other than ASCII are never tightened");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("Ctrl+K 開く"), 11.5, true, s);
        // The ASCII part of the hint must stay untightened too, so every run is checked.
        for (const auto& run : runs)
            EXPECT_DOUBLE_EQ(run.kerning, 0);
    }
    {
        SCOPED_TRACE("named keys are one bold run, with or without modifiers");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("Ctrl+Shift+Backspace Tab"), 11.5, true, s);
        // Each modifier, each named key and the space between them is a run of its own.
        ASSERT_EQ(runs.size(), 5U);
        const QString texts[] = {QStringLiteral("Ctrl+"), QStringLiteral("Shift+"), QStringLiteral("Backspace"),
                                 QStringLiteral(" "), QStringLiteral("Tab")};
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].text, texts[i]);
        // Index 3 is the space, which is left out because it is not part of a key.
        for (std::size_t i : {0U, 1U, 2U, 4U})
            EXPECT_EQ(runs[i], (TypesetRun{texts[i], 11.5 * s, QFont::DemiBold, FontDesign::monospaced, 0}));
    }
    // A modifier's name ends in "+", which needs no space after it.
    for (const char* hint : {"Ctrl+Shift+", "Ctrl+ K", "Ctrl+↩", "Ctrl+"}) {
        SCOPED_TRACE(hint);
        EXPECT_DOUBLE_EQ(KeyHint::typesetRuns(QString::fromUtf8(hint), 11.5, true, s).front().kerning, 0);
    }
    // Empty text gives no runs, so a caller cannot count on a first one.
    EXPECT_TRUE(KeyHint::typesetRuns(QString(), 11.5, true, s).empty());
}

} // namespace keyHintTest
