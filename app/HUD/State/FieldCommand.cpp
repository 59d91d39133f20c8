/*
 * Maps a key code and its chord modifiers to the command a one-line field reports. A combination
 * without an entry gives none.
 */
#include "app/HUD/State/FieldCommand.h"

#include "app/Platform/KeyCodes.h"

namespace pelk {

std::optional<FieldCommand::Selector> FieldCommand::selectorFor(const KeyPress& key)
{
    // Bits outside the chord mask are dropped first, so they cannot spoil the exact comparisons
    // below.
    const std::uint32_t chord = key.modifiers & KeyCodes::chordModifiers;
    switch (key.keyCode) {
    case KeyCodes::upArrow:
        return chord == 0 ? std::optional(Selector::moveUp) : std::nullopt;
    case KeyCodes::downArrow:
        return chord == 0 ? std::optional(Selector::moveDown) : std::nullopt;
    case KeyCodes::rightArrow:
        return chord == 0 ? std::optional(Selector::moveRight) : std::nullopt;
    case KeyCodes::tab:
        if (chord == 0)
            return Selector::tab;
        // The whole chord must match: Shift+Tab is a backtab, while Shift and Alt with Tab give
        // none.
        return chord == KeyCodes::shift ? std::optional(Selector::backtab) : std::nullopt;
    case KeyCodes::returnKey:
        if (chord == 0)
            return Selector::returnKey;
        return chord == KeyCodes::option ? std::optional(Selector::altReturn) : std::nullopt;
    case KeyCodes::escape:
        return chord == 0 ? std::optional(Selector::escape) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace pelk
