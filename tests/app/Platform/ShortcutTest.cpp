#include "app/Platform/Shortcut.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace pelk;

TEST(ShortcutTest, HintClausesSplitTrimAndDropEmptyPieces)
{
    struct Case {
        QString text;
        QStringList clauses;
    };
    const Case cases[] = {
        {QStringLiteral("Clears in 60 s \u00B7 \u21A9 copy"), {QStringLiteral("Clears in 60 s"), QStringLiteral("\u21A9 copy")}},
        {QStringLiteral(" one \n \u00B7  \u00B7  two\t"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("single"), {QStringLiteral("single")}},
        {QStringLiteral("a\u00B7b"), {QStringLiteral("a\u00B7b")}}, // no spaces round the dot: one clause
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(hintClauses(c.text), c.clauses);
    }
}

TEST(ShortcutTest, ShortcutsCompareAndHashByBothParts)
{
    std::unordered_set<Shortcut> set{{49, 2048}, {49, 2560}, {49, 2048}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE((Shortcut{49, 2048}), (Shortcut{50, 2048}));
}
