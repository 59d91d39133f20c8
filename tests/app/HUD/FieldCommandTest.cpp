/*
 * Checks which key presses in a one-line field turn into panel commands and which are left to the
 * field. The table pairs a key code and its modifiers with the expected selector.
 */
#include "app/HUD/State/FieldCommand.h"

#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace pelk::fieldCommandTest {
namespace {

using Selector = FieldCommand::Selector;

TEST(FieldCommandTest, KeysThatBecomeCommandsOfAOneLineField)
{
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint32_t modifiers;
        // Empty means the key is no command and the field handles it itself.
        std::optional<Selector> selector;
    };
    // Modifiers must match exactly: return alone, with option and with command give three
    // different results. Caps lock is left out of that comparison, or the arrows would stop
    // working while it is on.
    const std::vector<Case> cases{
        {"up", KeyCodes::upArrow, 0, Selector::moveUp},
        {"down", KeyCodes::downArrow, 0, Selector::moveDown},
        {"right", KeyCodes::rightArrow, 0, Selector::moveRight},
        {"tab", KeyCodes::tab, 0, Selector::tab},
        {"shift tab", KeyCodes::tab, KeyCodes::shift, Selector::backtab},
        {"return", KeyCodes::returnKey, 0, Selector::returnKey},
        {"alt return", KeyCodes::returnKey, KeyCodes::option, Selector::altReturn},
        {"escape", KeyCodes::escape, 0, Selector::escape},
        {"caps lock is no modifier", KeyCodes::upArrow, KeyCodes::alphaLock, Selector::moveUp},
        // The field moves and selects with these itself.
        {"shift right", KeyCodes::rightArrow, KeyCodes::shift, std::nullopt},
        {"option right", KeyCodes::rightArrow, KeyCodes::option, std::nullopt},
        {"left", KeyCodes::leftArrow, 0, std::nullopt},
        {"command return", KeyCodes::returnKey, KeyCodes::command, std::nullopt},
        {"letter", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two texts of the key press stay empty, so the choice rests on code and modifiers
        // alone.
        EXPECT_EQ(FieldCommand::selectorFor(KeyPress{c.code, {}, {}, c.modifiers, false}), c.selector);
    }
}

} // namespace
} // namespace pelk::fieldCommandTest
