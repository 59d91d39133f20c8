#pragma once

#include <Qt>

#include <array>
#include <cstdint>
#include <optional>

namespace pelk {

// Keys and modifiers in the numbering the settings store: key codes that
// name key positions and a modifier mask, kept as settings files hold them.
// The desktop speaks X keycodes (evdev codes + 8); this table joins the two.
namespace KeyCodes {

// Stored modifier bits, named as the settings files know them: `command` is
// Ctrl, `option` Alt, `control` Super and `shift` Shift; alphaLock is Caps
// Lock.
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t alphaLock = 0x400;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
// The four modifiers a chord is made of.
inline constexpr std::uint32_t chordModifiers = command | shift | option | control;

// One chord modifier under each name it goes by, so that every layer that
// translates a mask reads the same pairing.
struct Modifier {
    std::uint32_t stored;
    Qt::KeyboardModifier qt;
    // The X core protocol's mask bit (ShiftMask 1, ControlMask 4, Mod1 8,
    // Mod4 64).
    std::uint16_t x11;
    // As this desktop's menus write it, before a "+".
    const char* desktopName;
    // As the XDG shortcuts format writes a trigger's modifier.
    const char* triggerName;
};
// In this desktop's order: Ctrl, Alt, Shift, Super.
inline constexpr std::array<Modifier, 4> modifiers{{
    {command, Qt::ControlModifier, 4, "Ctrl", "CTRL"},
    {option, Qt::AltModifier, 8, "Alt", "ALT"},
    {shift, Qt::ShiftModifier, 1, "Shift", "SHIFT"},
    {control, Qt::MetaModifier, 64, "Super", "LOGO"},
}};
// The X core mask of a stored mask; bits beyond the chord are dropped.
constexpr std::uint16_t x11Modifiers(std::uint32_t stored)
{
    std::uint16_t mask = 0;
    for (const Modifier& modifier : modifiers) {
        if ((stored & modifier.stored) != 0)
            mask = std::uint16_t(mask | modifier.x11);
    }
    return mask;
}

// The keys the panel answers by their code.
inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t tab = 48;
inline constexpr std::uint32_t space = 49;
inline constexpr std::uint32_t deleteKey = 51; // backspace
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t keypadEnter = 76;
inline constexpr std::uint32_t leftArrow = 123;
inline constexpr std::uint32_t rightArrow = 124;
inline constexpr std::uint32_t downArrow = 125;
inline constexpr std::uint32_t upArrow = 126;
// A code no key has: what a key event without a known key carries, so that
// it is never taken for the key at code 0 (A).
inline constexpr std::uint32_t noKey = 0xFFFF;

// The X keycode of the key with the given stored key code, or none for a
// code no PC keyboard key stands for. Covers the letters, digits and
// punctuation of the main block (ANSI, ISO and JIS), the editing and
// navigation keys, F1 to F20 and the keypad; modifier keys alone are no key
// of a chord and are left out.
std::optional<std::uint32_t> xKeycode(std::uint32_t storedKeyCode);
// The stored key code of an X keycode, or none; the inverse of `xKeycode`.
std::optional<std::uint32_t> storedKeyCode(std::uint32_t xKeycode);

// The stored mask of Qt's modifiers: Ctrl is `command`, Alt `option`, Meta
// (Super) `control`, Shift `shift`; the keypad and group-switch flags are
// dropped.
std::uint32_t storedModifiers(Qt::KeyboardModifiers modifiers);

} // namespace KeyCodes

} // namespace pelk
