#pragma once

#include <cstdint>
#include <optional>

namespace pelk {

// Keys and modifiers in the numbering the settings store: virtual key codes
// and modifier masks of the Carbon keyboard model. The desktop speaks X
// keycodes (evdev codes + 8); this table joins the two.
namespace KeyCodes {

// Carbon modifier bits. On Linux ⌘ is Ctrl, ⌥ is Alt, ⌃ is Super and ⇧ is
// Shift; alphaLock is Caps Lock.
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t alphaLock = 0x400;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
// The four modifiers a chord is made of.
inline constexpr std::uint32_t chordModifiers = command | shift | option | control;

inline constexpr std::uint32_t space = 49;

// The X keycode of the key with the given Carbon key code, or none for a
// code no PC keyboard key stands for. Covers the letters, digits and
// punctuation of the main block (ANSI, ISO and JIS), the editing and
// navigation keys, F1 to F20 and the keypad; modifier keys alone are no key
// of a chord and are left out.
std::optional<std::uint32_t> xKeycode(std::uint32_t carbonKeyCode);
// The Carbon key code of an X keycode, or none; the inverse of `xKeycode`.
std::optional<std::uint32_t> carbonKeyCode(std::uint32_t xKeycode);

} // namespace KeyCodes

} // namespace pelk
