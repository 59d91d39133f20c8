#include "app/HUD/KeyHint.h"

#include "app/HUD/State/ShortcutChord.h"

#include <gtest/gtest.h>

using namespace pelk;
using Part = KeyHint::Part;

namespace {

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
    EXPECT_TRUE(KeyHint::clauses(QString()).isEmpty());
    EXPECT_TRUE(KeyHint::clauses(QStringLiteral(" · ")).isEmpty());
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("⌘K open")), QStringList{QStringLiteral("⌘K open")});
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("  ↩ copy ·  esc close ")),
              (QStringList{QStringLiteral("↩ copy"), QStringLiteral("esc close")}));
    EXPECT_EQ(KeyHint::clauses(QStringLiteral("a·b")), QStringList{QStringLiteral("a·b")});
}

TEST(KeyHintTest, PartsOfAClause)
{
    const struct {
        const char* clause;
        const char* parts;
    } cases[] = {
        {"⌘K open", "key:⌘K | text:open"},
        {"⇧⌘↑ top", "key:⇧⌘↑ | text:top"},
        {"↑↓ move", "key:↑↓ | text:move"},
        {"esc close", "key:esc | text:close"},
        {"escape", "text:escape"},
        {"space, esc", "key:space | text:, | key:esc"},
        {"Backspace", "text:Back | key:space"},
        {"⌘space", "key:⌘s | text:pace"},
        {"⌘ space", "key:⌘ | key:space"},
        {"⌘1 first", "key:⌘ | text:1 first"},
        {"⌘KV", "key:⌘K | text:V"},
        {"⌘K⌥L", "key:⌘K⌥L"},
        {"⌥ alternatives", "key:⌥ | text:alternatives"},
        {"↩ open ⌘↩ edit", "key:↩ | text:open | key:⌘↩ | text:edit"},
        {"press ↩", "text:press | key:↩"},
        {"", ""},
        {"⌘é ouvrir", "key:⌘é | text:ouvrir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        EXPECT_EQ(describe(KeyHint::parts(QString::fromUtf8(c.clause))), c.parts);
    }
}

TEST(KeyHintTest, OnlyAClauseStartingWithAParsedChordIsClickable)
{
    const struct {
        const char* clause;
        bool clickable;
    } cases[] = {
        {"↩ open ⌘↩ edit", true}, {"press ↩", false}, {"↑↓ move", false},
        {"esc close", true},      {"⌘K open", true},  {"open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        EXPECT_EQ(KeyHint::clickableChord(QString::fromUtf8(c.clause)).has_value(), c.clickable);
    }
    // Only the first chord of a clause is performed.
    EXPECT_EQ(KeyHint::clickableChord(QStringLiteral("↩ open ⌘↩ edit")), ShortcutChord::parse(u"↩"));
}

TEST(KeyHintTest, TypesetsEachCharacterWithItsFontAndKerning)
{
    using Design::FontDesign;
    const double s = 1.3;
    {
        SCOPED_TRACE("⌘K at the footer's size");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("⌘K"), 11.5, true, s);
        ASSERT_EQ(runs.size(), 2U);
        EXPECT_EQ(runs[0],
                  (TypesetRun{QStringLiteral("⌘"), 11.5 * s, QFont::DemiBold, FontDesign::monospaced, 2.53 * s}));
        EXPECT_EQ(runs[1], (TypesetRun{QStringLiteral("K"), 11.5 * s, QFont::Normal, FontDesign::monospaced, 0}));
    }
    {
        SCOPED_TRACE("esc: compact words tightened");
        const auto runs = KeyHint::typesetRuns(QStringLiteral("esc"), 11.5, true, s);
        ASSERT_EQ(runs.size(), 3U);
        for (const auto& run : runs) {
            EXPECT_DOUBLE_EQ(run.size, 10.5 * s);
            EXPECT_EQ(run.design, FontDesign::monospaced);
            EXPECT_EQ(run.weight, QFont::Normal);
        }
        EXPECT_DOUBLE_EQ(runs[0].kerning, -0.84 * s);
        EXPECT_DOUBLE_EQ(runs[1].kerning, -0.84 * s);
        EXPECT_DOUBLE_EQ(runs[2].kerning, 0);
    }
    {
        SCOPED_TRACE("open card, compact and not");
        const auto compact = KeyHint::typesetRuns(QStringLiteral("open card"), 11.5, true, s);
        EXPECT_DOUBLE_EQ(compact[4].kerning, -2.52 * s);
        const auto plain = KeyHint::typesetRuns(QStringLiteral("open card"), 11.5, false, s);
        for (const auto& run : plain) {
            EXPECT_DOUBLE_EQ(run.kerning, 0);
            EXPECT_DOUBLE_EQ(run.size, 10.5 * s);
            EXPECT_EQ(run.design, FontDesign::standard);
        }
    }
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
        const auto runs = KeyHint::typesetRuns(QStringLiteral("⌘K 開く"), 11.5, true, s);
        EXPECT_DOUBLE_EQ(runs[0].kerning, 2.53 * s);
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_DOUBLE_EQ(runs[i].kerning, 0);
    }
    const struct {
        const char* hint;
        double kerning;
    } modifiers[] = {{"⌘⇧", 0.2 * 11.5 * s}, {"⌘ K", 0}, {"⌘↩", 0.35 * 11.5 * s}, {"⌘", 0}};
    for (const auto& c : modifiers) {
        SCOPED_TRACE(c.hint);
        EXPECT_DOUBLE_EQ(KeyHint::typesetRuns(QString::fromUtf8(c.hint), 11.5, true, s).front().kerning, c.kerning);
    }
    EXPECT_TRUE(KeyHint::typesetRuns(QString(), 11.5, true, s).empty());
}
