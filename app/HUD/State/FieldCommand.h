#pragma once

#include "app/Platform/KeyPress.h"

#include <optional>

namespace pelk {

// What a one-line text field of the panel reports before it performs one
// of its editing commands, so that the field's owner can take the command
// over: which command, and whether the caret stands at the end of the text.
struct FieldCommand {
    // The commands the panel's handlers answer; every other one is `other`.
    enum class Selector {
        moveUp,
        moveDown,
        moveRight,
        tab,
        backtab, // Shift+Tab
        returnKey,
        // Alt+Return: a line break the field itself would not take.
        altReturn,
        escape,
        other,
    };

    Selector selector = Selector::other;
    // The end of the selection (start plus length, in UTF-16 units) is at or
    // beyond the end of the text; so an empty field says true.
    bool caretAtEnd = false;

    // The command a key stands for in a one-line field: the arrow, Tab,
    // Return and Escape keys alone (Shift+Tab, Alt+Return); none for the
    // keys the field edits or moves with by itself.
    static std::optional<Selector> selectorFor(const KeyPress& key);

    friend bool operator==(const FieldCommand&, const FieldCommand&) = default;
};

} // namespace pelk
