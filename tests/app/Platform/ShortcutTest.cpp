#include "app/Platform/Shortcut.h"

#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>
#include <vector>

using namespace pelk;

TEST(ShortcutTest, HintClausesSplitTrimAndDropEmptyPieces)
{
    struct Case {
        QString text;
        QStringList clauses;
    };
    const Case cases[] = {
        {QStringLiteral("Clears in 60 s \u00B7 \u21A9 copy"),
         {QStringLiteral("Clears in 60 s"), QStringLiteral("\u21A9 copy")}},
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

TEST(ShortcutTest, KeySymbolsAreDrawnWithThisDesktopsNames)
{
    const struct {
        const char* symbol;
        std::optional<QString> label;
    } cases[] = {
        {"⌘", QStringLiteral("Ctrl+")},
        {"⌥", QStringLiteral("Alt+")},
        {"⇧", QStringLiteral("Shift+")},
        {"⌃", QStringLiteral("Super+")},
        {"⌫", QStringLiteral("Backspace")},
        {"⌦", QStringLiteral("Delete")},
        {"⎋", QStringLiteral("Esc")},
        {"⇥", QStringLiteral("Tab")},
        {"↩", std::nullopt},
        {"↑", std::nullopt},
        {"␣", QStringLiteral("Space")},
        {"K", std::nullopt},
        {"⌘K", std::nullopt}, // one symbol at a time, as runs are drawn
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(desktopKeyLabel(QString::fromUtf8(c.symbol)), c.label);
    }
}

TEST(ShortcutTest, ChordTextsAreWrittenWithThisDesktopsNames)
{
    EXPECT_EQ(desktopKeyText(QStringLiteral("⌥⇧Space")), QStringLiteral("Alt+Shift+Space"));
    EXPECT_EQ(desktopKeyText(QStringLiteral("⌥⌘K")), QStringLiteral("Alt+Ctrl+K"));
    EXPECT_EQ(desktopKeyText(QStringLiteral("⌘↩")), QStringLiteral("Ctrl+↩"));
    EXPECT_EQ(desktopKeyText(QStringLiteral("Key 105")), QStringLiteral("Key 105"));
}

TEST(ShortcutTest, ChordsAreWrittenInThisDesktopsModifierOrder)
{
    const struct {
        const char* glyphs;
        const char* text;
    } cases[] = {
        {"⌥⌘Space", "Ctrl+Alt+Space"},
        {"⌃⌥⇧⌘K", "Ctrl+Alt+Shift+Super+K"},
        {"⇧⌘↩", "Ctrl+Shift+↩"},
        {"⌥Space", "Alt+Space"},
        {"⌥⌘↑↓ · ⇧⌘⌫", "Ctrl+Alt+↑↓ · Ctrl+Shift+Backspace"},
        {"Key 105", "Key 105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyphs);
        EXPECT_EQ(desktopChordText(QString::fromUtf8(c.glyphs)), QString::fromUtf8(c.text));
    }
}

TEST(ShortcutTest, ShortcutsCompareAndHashByBothParts)
{
    std::unordered_set<Shortcut> set{{49, 2048}, {49, 2560}, {49, 2048}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE((Shortcut{49, 2048}), (Shortcut{50, 2048}));
}

namespace {

constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyC = 8;
constexpr std::uint32_t keyE = 14;
constexpr std::uint32_t keyK = 40;
constexpr std::uint32_t keyF5 = 96;
constexpr std::uint32_t keypad5 = 87;
constexpr std::uint32_t returnKey = 36;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t control = KeyCodes::control;
constexpr std::uint32_t shift = KeyCodes::shift;

} // namespace

TEST(ShortcutPolicyTest, WarningsOfAChord)
{
    using W = ShortcutPolicy::Warning;
    struct Case {
        const char* name;
        Shortcut chord;
        std::unordered_set<Shortcut> system;
        std::optional<QString> commandCharacter;
        std::vector<W> warnings;
    };
    const std::optional<QString> none;
    const std::optional<QString> c = QStringLiteral("c");
    const std::vector<Case> cases{
        {"⌥E types a character", {keyE, option}, {}, none, {W::typesCharacter}},
        {"⇧ aside", {keyE, option | shift}, {}, none, {W::typesCharacter}},
        {"on the keypad too", {keypad5, option}, {}, none, {W::typesCharacter}},
        {"⌃A edits text", {keyA, control}, {}, none, {W::editsText}},
        {"⌃⇧A edits text", {keyA, control | shift}, {}, none, {W::editsText}},
        {"⌘⌥E is no character", {keyE, command | option}, {}, none, {}},
        {"⌃⌥A is neither", {keyA, control | option}, {}, none, {}},
        {"F5 is no text key", {keyF5, option}, {}, none, {}},
        {"nor Return", {returnKey, option}, {}, none, {}},
        {"the system's chord", {KeyCodes::space, option}, {{KeyCodes::space, option}}, none, {W::system}},
        {"Caps Lock does not hide it",
         {KeyCodes::space, option | KeyCodes::alphaLock},
         {{KeyCodes::space, option}},
         none,
         {W::system}},
        {"another of the system's", {KeyCodes::space, option}, {{KeyCodes::space, control}}, none, {}},
        {"both, in order", {keyK, option}, {{keyK, option}}, none, {W::typesCharacter, W::system}},
        {"⌘⌥C copies all", {keyC, command | option}, {}, c, {W::copyAll}},
        {"by its character's lower case", {keyC, command | option}, {}, QStringLiteral("C"), {W::copyAll}},
        {"whatever key types it", {keyK, command | option}, {}, c, {W::copyAll}},
        {"not where it types another letter", {keyC, command | option}, {}, QStringLiteral("j"), {}},
        {"nor with no character", {keyC, command | option}, {}, none, {}},
        {"nor with ⇧", {keyC, command | option | shift}, {}, c, {}},
        {"nor with ⌃", {keyC, command | option | control}, {}, c, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ShortcutPolicy::warnings(test.chord, test.system, test.commandCharacter), test.warnings);
    }
}

TEST(ShortcutPolicyTest, KeySetsEndWhereTheyShould)
{
    const auto& friendly = ShortcutPolicy::commandFriendly();
    EXPECT_EQ(friendly.size(), 21u);
    for (std::uint32_t key : {KeyCodes::space, keyF5, std::uint32_t(122), std::uint32_t(90)}) // Space, F5, F1, F20
        EXPECT_TRUE(friendly.contains(key)) << key;
    for (std::uint32_t key : {keyK, returnKey, std::uint32_t(53)})
        EXPECT_FALSE(friendly.contains(key)) << key;

    const auto& text = ShortcutPolicy::textKeys();
    EXPECT_EQ(text.size(), 69u);
    for (std::uint32_t key : {0, 35, 37, 47, 50, 65, 71, 81, 89, 91, 95})
        EXPECT_TRUE(text.contains(key)) << key;
    for (std::uint32_t key : {36, 48, 49, 51, 53, 66, 70, 90, 96})
        EXPECT_FALSE(text.contains(key)) << key;
}
