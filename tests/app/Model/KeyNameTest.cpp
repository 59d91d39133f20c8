/*
 * Checks how key codes, modifier masks and key presses become the text shown for shortcuts. Each
 * table case gives an input and the text or mask expected from it, and runs under a trace that
 * names the failing case. Where a layout matters, it is compiled from its name first and passed to
 * the KeyName function, so the same key code can give different letters: key 0 is A on "us" and Q
 * on "fr".
 */
#include "app/Model/KeyName.h"
#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace pelk::keyNameTest {
namespace {

using Layout = KeyboardLayouts::Layout;

std::unique_ptr<KeyboardLayouts> compiled(const char* layout)
{
    KeymapNames names;
    names.layout = QString::fromLatin1(layout);
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled(names);
    // ASSERT_TRUE returns without a value, so it cannot stand in a function that returns a
    // pointer; the layout's name goes into the message instead.
    EXPECT_TRUE(layouts) << layout;
    return layouts;
}

TEST(KeyNameTest, KeyLabels)
{
    struct Case {
        const char* layout;
        std::uint32_t key;
        QString label;
    };
    const std::vector<Case> cases{
        {"us", 0, "A"},
        {"fr", 0, "Q"},
        {"ru", 0, "Ф"}, // the current layout first
        {"us", 49, "Space"},
        {"fr", 49, "Space"}, // named keys are fixed
        {"us", 36, "\u21A9"},
        {"us", 51, "Backspace"},
        {"us", 117, "Delete"},
        {"us", 53, "Esc"},
        {"us", 48, "Tab"},
        {"us", 122, "F1"},
        {"us", 90, "F20"},
        {"us", 114, "Help"},
        {"us", 121, "\u21DF"},
        {"us", 255, "Key 255"}, // no layout has it
        {"us", 0x10000, "Key 65536"},
        {"fr", 33, "^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.key));
        EXPECT_EQ(KeyName::keyLabel(c.key, *compiled(c.layout)), c.label);
    }
}

TEST(KeyNameTest, CodesAbove16BitsTypeNothing)
{
    const auto us = compiled("us");
    EXPECT_EQ(KeyName::characterForKeyCode(0, Layout::current, 0, *us), QStringLiteral("a"));
    // 0x10000 has zeros in its low 16 bits, so cutting the code down to 16 bits would turn it into
    // key 0 and type "a".
    EXPECT_EQ(KeyName::characterForKeyCode(0x10000, Layout::current, 0, *us), std::nullopt);
}

TEST(KeyNameTest, ShortcutTexts)
{
    const auto us = compiled("us");
    const auto fr = compiled("fr");
    struct Case {
        Shortcut shortcut;
        // Borrowed from `us` and `fr` above, which must outlive the table.
        const KeyboardLayouts* layouts;
        QString display;
    };
    // Masks add up by bit: 256 is Ctrl, 512 Shift, 2048 Alt and 4096 Super, so 2560 = 2048 + 512
    // reads as Alt+Shift. With none of these bits set the display is empty, even though the key
    // has a name.
    const std::vector<Case> cases{
        {{49, 2048}, us.get(), "Alt+Space"},
        {{49, 2560}, us.get(), "Alt+Shift+Space"},
        {{49, 0x1B00}, us.get(), "Ctrl+Alt+Shift+Super+Space"}, // in this desktop's order
        {{36, 256}, us.get(), "Ctrl+↩"},
        {{51, 0x900}, us.get(), "Ctrl+Alt+Backspace"},
        {{0, 256}, fr.get(), "Ctrl+Q"},
        {{49, 0}, us.get(), ""},
        {{49, KeyCodes::alphaLock}, us.get(), ""}, // Caps Lock is no modifier of a chord
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        EXPECT_EQ(KeyName::shortcutDisplay(c.shortcut, *c.layouts), c.display);
    }
}

TEST(KeyNameTest, ShortcutCharacterFindsTheLatinLetterOfTheKey)
{
    struct Case {
        const char* layout;
        KeyPress press;
        QString character;
    };
    const std::vector<Case> cases{
        {"us", {8, "c", "C", KeyCodes::command, false}, "c"},
        {"ru", {8, "с", "с", KeyCodes::command, false}, "c"}, // Cyrillic es: the key's Latin c
        {"ru,us", {8, "с", "С", KeyCodes::command, false}, "c"},
        {"us", {8, "", "", KeyCodes::command, false}, "c"},   // no characters: the key decides
        {"fr", {0, "a", "a", KeyCodes::command, false}, "a"}, // ASCII stands as typed
        {"us", {255, "", "", KeyCodes::command, false}, ""},
        {"ru", {255, "ж", "ж", 0, false}, "ж"}, // nothing better to offer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.press.charactersIgnoringModifiers.toStdString());
        EXPECT_EQ(KeyName::shortcutCharacter(c.press, *compiled(c.layout)), c.character);
    }
}

// Keypad and group switch have no stored bit and drop out, so Shift with both still gives 0x200.
TEST(KeyNameTest, StoredModifiersOfQtModifiers)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        std::uint32_t stored;
    };
    const std::vector<Case> cases{
        {Qt::ControlModifier | Qt::AltModifier, 0x900},
        {Qt::MetaModifier, 0x1000},
        {Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier, 0x200},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 0x1B00},
        {Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(KeyName::storedModifiers(c.qt), c.stored);
    }
}

} // namespace
} // namespace pelk::keyNameTest
