/*
 * Checks both directions of a shortcut chord: parsing the text shown in a hint into modifiers,
 * characters and a key code, and turning a chord back into the key press that a click on the hint
 * stands for. A table lists accepted spellings with their chord and rejected ones with no value.
 */
#include "app/HUD/State/ShortcutChord.h"

#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace pelk::shortcutChordTest {
namespace {

// The names differ from the keys written in the hints: in the table below, Ctrl gives command, Alt
// gives option and Super gives control.
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t control = KeyCodes::control;

TEST(ShortcutChordTest, ParsesTheChordsHintsWrite)
{
    // An empty `chord` means that parsing must fail. A key code of 0 marks chords known by their
    // character alone, while Return, Backspace, space and esc also carry a code.
    struct Case {
        QString glyphs;
        std::optional<ShortcutChord> chord;
    };
    const std::vector<Case> cases{
        {"Ctrl+Shift+d", ShortcutChord{command | shift, "d", 0}},
        {"Shift+Ctrl+D", ShortcutChord{command | shift, "d", 0}}, // any order; letters lower-cased
        {"Ctrl+N", ShortcutChord{command, "n", 0}},
        {"Ctrl+,", ShortcutChord{command, ",", 0}},
        {"Shift+↩", ShortcutChord{shift, "\r", KeyCodes::returnKey}},
        {"↩", ShortcutChord{0, "\r", KeyCodes::returnKey}},
        {"Ctrl+Backspace", ShortcutChord{command, "\x7f", KeyCodes::deleteKey}},
        {"Ctrl+Alt+Backspace", ShortcutChord{command | option, "\x7f", KeyCodes::deleteKey}},
        {"Ctrl+Alt+c", ShortcutChord{command | option, "c", 0}},
        {"Super+space", ShortcutChord{control, " ", KeyCodes::space}},
        {"esc", ShortcutChord{0, "\x1b", KeyCodes::escape}},
        {"Ctrl+Ctrl+n", ShortcutChord{command, "n", 0}},
        {"", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Alt+x", std::nullopt}, // Alt needs Ctrl
        {"Alt+↩", std::nullopt},
        {"Ctrl+Alt+↩", std::nullopt}, // with Ctrl+Alt only a letter or Backspace
        {"Ctrl+Alt+,", std::nullopt},
        {"Ctrl+Alt+é", std::nullopt}, // a letter, but no ASCII key
        {"Ctrl+/", std::nullopt},
        {"Ctrl+[", std::nullopt},
        {"Ctrl+=", std::nullopt},
        {"Ctrl+1", std::nullopt},
        {"Ctrl+↑", std::nullopt},
        {"Ctrl+é", std::nullopt},
        {"Ctrl+ab", std::nullopt},
        {"a", std::nullopt}, // a letter needs Ctrl
        {"Shift+,", std::nullopt},
        {"Esc", std::nullopt},
        {"ctrl+n", std::nullopt}, // names as the hints write them
        {"Ctrl+Tab", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs.toStdString());
        const std::optional<ShortcutChord> chord = ShortcutChord::parse(c.glyphs);
        // Both must agree on having a value before the fields are compared. The assertion leaves
        // the test otherwise, so c.chord is never read while empty.
        ASSERT_EQ(chord.has_value(), c.chord.has_value());
        if (chord) {
            EXPECT_EQ(chord->modifiers, c.chord->modifiers);
            EXPECT_EQ(chord->characters, c.chord->characters);
            EXPECT_EQ(chord->keyCode, c.chord->keyCode);
        }
    }
}

TEST(ShortcutChordTest, AClickReplaysTheChordAsAFirstPress)
{
    // Backspace with Ctrl and Alt held keeps "\x7f" in both character fields, since the modifiers
    // travel only in their own field. It is not a repeat, so handlers that ignore held keys still
    // take it.
    const KeyPress key = ShortcutChord{command | option, "\x7f", KeyCodes::deleteKey}.keyPress();
    EXPECT_EQ(key.keyCode, KeyCodes::deleteKey);
    EXPECT_EQ(key.characters, "\x7f");
    EXPECT_EQ(key.charactersIgnoringModifiers, "\x7f");
    EXPECT_EQ(key.modifiers, command | option);
    EXPECT_FALSE(key.isRepeat);
}

} // namespace
} // namespace pelk::shortcutChordTest
