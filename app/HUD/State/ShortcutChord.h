#pragma once

#include "app/Platform/KeyPress.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace pelk {

// A chord as key hints and buttons write it ("Ctrl+Shift+D", "Shift+↩",
// "esc"), parsed so that a click can replay it through the key tables.
struct ShortcutChord {
    std::uint32_t modifiers = 0; // stored mask; only the four chord bits
    QString characters;          // one character, lower case for letters
    std::uint16_t keyCode = 0;   // the named keys' code; 0 for letters and the comma

    // Modifier names (Ctrl+ Alt+ Shift+ Super+, any order) then the key: ↩,
    // Backspace, "space" or "esc" with any modifiers; with Ctrl also a single
    // ASCII letter or a comma. Alt needs Ctrl, and Ctrl+Alt takes only a
    // letter or Backspace. Anything else (digits, "/", "[", "=", arrows) is
    // none, so hints showing it cannot be clicked.
    static std::optional<ShortcutChord> parse(QStringView text);

    // The key-down a click on the chord stands for: its characters with
    // and without modifiers, not a repeat.
    KeyPress keyPress() const;

    friend bool operator==(const ShortcutChord&, const ShortcutChord&) = default;
};

} // namespace pelk
