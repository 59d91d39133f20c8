#pragma once

#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyPress.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/Shortcut.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace pelk {

// The texts of keys and chords the user sees, from stored key codes and
// modifier masks, and the character a key types on the user's layouts.
namespace KeyName {

// The fixed label of a named key (Space, Backspace, ↩, F1 …); otherwise what the key
// types without modifiers on the current layout, else on the ASCII-capable
// one, upper-cased; else "Key " and the code.
QString keyLabel(std::uint32_t keyCode, const KeyboardLayouts& layouts);

// What the key types on `layout` under the stored mask; none for a code
// above 0xFFFF or when the layout has nothing for the key.
std::optional<QString> characterForKeyCode(std::uint32_t keyCode, KeyboardLayouts::Layout layout,
                                           std::uint32_t modifiers, const KeyboardLayouts& layouts);

// The lower-case character that identifies the pressed key for command
// shortcuts: what it types without modifiers, unless that is nothing or
// not ASCII, in which case what the same key types on the ASCII-capable
// layout. So under a Cyrillic, Greek or kana layout a command shortcut
// still matches by the Latin letter of its key.
QString shortcutCharacter(const KeyPress& event, const KeyboardLayouts& layouts);

// The stored mask of Qt's modifiers, which the platform's key-event table
// also reads.
using KeyCodes::storedModifiers;

// A chord as text, "Alt+Space"; empty when the mask holds none of the four
// modifiers.
QString shortcutDisplay(Shortcut shortcut, const KeyboardLayouts& layouts);

} // namespace KeyName

} // namespace pelk
