/*
 * Checks how key chords are written, read back, compared and judged. The first tests turn modifier
 * masks into text and text into masks plus a key, and split hint lines into clauses. The later
 * ones feed ShortcutPolicy a chord, the set of the system's chords and the character the key
 * types, and expect an ordered list of warnings. Masks use the names of KeyCodes while texts use
 * the desktop's: command is written Ctrl, option Alt and control Super.
 */
#include "app/Platform/Shortcut.h"

#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>
#include <vector>

namespace shortcutTest {

using namespace pelk;

TEST(ShortcutTest, HintClausesSplitTrimAndDropEmptyPieces)
{
    struct Case {
        QString text;
        QStringList clauses;
    };
    // A clause ends at a dot with blanks around it. In the second text there are only blanks
    // between the two dots, so that piece vanishes instead of becoming an empty clause.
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

TEST(ShortcutTest, ModifiersAreWrittenByNameInThisDesktopsOrder)
{
    using namespace KeyCodes;
    // The order of the names is fixed and does not follow the mask's bits or how the mask was put
    // together.
    const struct {
        std::uint32_t mask;
        const char* text;
    } cases[] = {
        {command, "Ctrl+"},
        {option | command, "Ctrl+Alt+"},
        {control | option | shift | command, "Ctrl+Alt+Shift+Super+"},
        {shift | control, "Shift+Super+"},
        {alphaLock | 0x1, ""}, // bits beyond the four are no modifier of a chord
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(modifierText(c.mask), QString::fromUtf8(c.text));
    }
}

TEST(ShortcutTest, ChordTextsSplitIntoModifiersAndKey)
{
    using namespace KeyCodes;
    // Modifier names are taken from the front, each with its "+", and what remains is the key.
    // "Ctrl++" thus loses "Ctrl+" and leaves "+", "Ctrl+" leaves an empty key, and a repeated
    // "Super+" sets the same bit twice. If the case does not match, the whole text is the key.
    const struct {
        const char* text;
        Qt::CaseSensitivity sensitivity;
        std::uint32_t modifiers;
        const char* key;
    } cases[] = {
        {"Ctrl+Alt+Backspace", Qt::CaseSensitive, command | option, "Backspace"},
        {"Shift+Ctrl+↩", Qt::CaseSensitive, command | shift, "↩"}, // any order
        {"Super+Super+K", Qt::CaseSensitive, control, "K"},
        {"Alt+Space", Qt::CaseSensitive, option, "Space"},
        {"Ctrl+", Qt::CaseSensitive, command, ""},
        {"Ctrl++", Qt::CaseSensitive, command, "+"},
        {"ctrl+e", Qt::CaseSensitive, 0, "ctrl+e"},
        {"ctrl+e", Qt::CaseInsensitive, command, "e"},
        {"Ctrl", Qt::CaseSensitive, 0, "Ctrl"}, // a name without its "+" is a key
        {"Key 105", Qt::CaseSensitive, 0, "Key 105"},
        {"", Qt::CaseSensitive, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const ChordParts parts = splitChord(text, c.sensitivity);
        EXPECT_EQ(parts.modifiers, c.modifiers);
        EXPECT_EQ(parts.key.toString(), QString::fromUtf8(c.key));
    }
    // The names are those of the modifier table, in its order.
    for (std::size_t rank = 0; rank < modifiers.size(); ++rank)
        EXPECT_EQ(QString(modifierNames()[rank]), QString::fromLatin1(modifiers[rank].desktopName) + u'+');
}

TEST(ShortcutTest, ShortcutsCompareAndHashByBothParts)
{
    // The third entry repeats the first and is dropped, while the second differs in its modifiers
    // alone and stays, which makes two.
    std::unordered_set<Shortcut> set{{49, 2048}, {49, 2560}, {49, 2048}};
    EXPECT_EQ(set.size(), 2u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_NE((Shortcut{49, 2048}), (Shortcut{50, 2048}));
}

namespace {

// Zero is a real key code, so it cannot serve as a mark for "no key".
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
        // The character the chord's key types, handed in by the caller. It decides the copy-all
        // warning in place of the key code: keyK typing "c" is warned about, keyC typing "j" is
        // not.
        std::optional<QString> commandCharacter;
        // Compared as a list, so the order counts: typesCharacter comes before system when both
        // apply.
        std::vector<W> warnings;
    };
    const std::optional<QString> none;
    const std::optional<QString> c = QStringLiteral("c");
    // The modifiers must match closely. Alt, with or without Shift, types a character on a text
    // key, but adding Ctrl or Super ends that. Copy-all needs exactly Ctrl+Alt. Alt+Space brings
    // only the system's warning, since Space is not among the text keys.
    const std::vector<Case> cases{
        {"Alt+E types a character", {keyE, option}, {}, none, {W::typesCharacter}},
        {"Shift aside", {keyE, option | shift}, {}, none, {W::typesCharacter}},
        {"on the keypad too", {keypad5, option}, {}, none, {W::typesCharacter}},
        {"Super+A edits text", {keyA, control}, {}, none, {W::editsText}},
        {"Shift+Super+A edits text", {keyA, control | shift}, {}, none, {W::editsText}},
        {"Ctrl+Alt+E is no character", {keyE, command | option}, {}, none, {}},
        {"Alt+Super+A is neither", {keyA, control | option}, {}, none, {}},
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
        {"Ctrl+Alt+C copies all", {keyC, command | option}, {}, c, {W::copyAll}},
        {"by its character's lower case", {keyC, command | option}, {}, QStringLiteral("C"), {W::copyAll}},
        {"whatever key types it", {keyK, command | option}, {}, c, {W::copyAll}},
        {"not where it types another letter", {keyC, command | option}, {}, QStringLiteral("j"), {}},
        {"nor with no character", {keyC, command | option}, {}, none, {}},
        {"nor with Shift", {keyC, command | option | shift}, {}, c, {}},
        {"nor with Super", {keyC, command | option | control}, {}, c, {}},
    };
    // Not named c as in the other loops, because c is the optional character above.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ShortcutPolicy::warnings(test.chord, test.system, test.commandCharacter), test.warnings);
    }
}

TEST(ShortcutPolicyTest, KeySetsEndWhereTheyShould)
{
    const auto& friendly = ShortcutPolicy::commandFriendly();
    // The size catches a key added or lost anywhere in the set, which the few samples below could
    // miss.
    EXPECT_EQ(friendly.size(), 21u);
    // The plain numbers are cast because a braced list in a range-for needs a single type for all
    // its elements.
    for (std::uint32_t key : {KeyCodes::space, keyF5, std::uint32_t(122), std::uint32_t(90)}) // Space, F5, F1, F20
        EXPECT_TRUE(friendly.contains(key)) << key;
    for (std::uint32_t key : {keyK, returnKey, std::uint32_t(53)})
        EXPECT_FALSE(friendly.contains(key)) << key;

    const auto& text = ShortcutPolicy::textKeys();
    EXPECT_EQ(text.size(), 69u);
    // The text keys are no unbroken range: 36 lies between 35 and 37, 48 and 49 between 47 and 50,
    // and 90 between 89 and 91, and the next loop expects each of these to be absent.
    for (std::uint32_t key : {0, 35, 37, 47, 50, 65, 71, 81, 89, 91, 95})
        EXPECT_TRUE(text.contains(key)) << key;
    for (std::uint32_t key : {36, 48, 49, 51, 53, 66, 70, 90, 96})
        EXPECT_FALSE(text.contains(key)) << key;
}

} // namespace shortcutTest
