#include "app/HUD/State/ShortcutChord.h"

#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t control = KeyCodes::control;

TEST(ShortcutChordTest, ParsesTheChordsHintsWrite)
{
    struct Case {
        QString glyphs;
        std::optional<ShortcutChord> chord;
    };
    const std::vector<Case> cases{
        {"⌘⇧d", ShortcutChord{command | shift, "d", 0}},
        {"⇧⌘D", ShortcutChord{command | shift, "d", 0}}, // any order; letters lower-cased
        {"⌘N", ShortcutChord{command, "n", 0}},
        {"⌘,", ShortcutChord{command, ",", 0}},
        {"⇧↩", ShortcutChord{shift, "\r", KeyCodes::returnKey}},
        {"↩", ShortcutChord{0, "\r", KeyCodes::returnKey}},
        {"⌘⌫", ShortcutChord{command, "\x7f", KeyCodes::deleteKey}},
        {"⌘⌥⌫", ShortcutChord{command | option, "\x7f", KeyCodes::deleteKey}},
        {"⌘⌥c", ShortcutChord{command | option, "c", 0}},
        {"⌃space", ShortcutChord{control, " ", KeyCodes::space}},
        {"esc", ShortcutChord{0, "\x1b", KeyCodes::escape}},
        {"⌘⌘n", ShortcutChord{command, "n", 0}},
        {"", std::nullopt},
        {"⌘", std::nullopt},
        {"⌥x", std::nullopt}, // Option needs Command
        {"⌥↩", std::nullopt},
        {"⌘⌥↩", std::nullopt}, // with ⌘⌥ only a letter or ⌫
        {"⌘⌥,", std::nullopt},
        {"⌘⌥é", std::nullopt}, // a letter, but no ASCII key
        {"⌘/", std::nullopt},
        {"⌘[", std::nullopt},
        {"⌘=", std::nullopt},
        {"⌘1", std::nullopt},
        {"⌘↑", std::nullopt},
        {"⌘é", std::nullopt},
        {"⌘ab", std::nullopt},
        {"a", std::nullopt}, // a letter needs Command
        {"⇧,", std::nullopt},
        {"Esc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs.toStdString());
        const std::optional<ShortcutChord> chord = ShortcutChord::parse(c.glyphs);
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
    const KeyPress key = ShortcutChord{command | option, "\x7f", KeyCodes::deleteKey}.keyPress();
    EXPECT_EQ(key.keyCode, KeyCodes::deleteKey);
    EXPECT_EQ(key.characters, "\x7f");
    EXPECT_EQ(key.charactersIgnoringModifiers, "\x7f");
    EXPECT_EQ(key.modifiers, command | option);
    EXPECT_FALSE(key.isRepeat);
}

} // namespace
} // namespace pelk
