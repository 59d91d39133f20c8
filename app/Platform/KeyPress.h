#pragma once

#include <QString>

#include <cstdint>

namespace pelk {

// A key event as the model reads it, in the numbering the settings store
// (stored key codes and modifier masks), so that the model needs no GUI
// types. KeyEvent::keyPress fills it in from the windows' key events.
struct KeyPress {
    std::uint32_t keyCode = 0;           // stored key code
    QString characters;                  // what the key typed, modifiers applied
    QString charactersIgnoringModifiers; // what it types without modifiers (Shift aside)
    std::uint32_t modifiers = 0;         // stored modifier mask
    bool isRepeat = false;               // auto-repeat of a held key
};

} // namespace pelk
