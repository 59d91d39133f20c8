#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace pelk {

// The names an XKB keymap is compiled from. `layout` and `variant` list one
// entry per group, separated by commas ("us,ru").
struct KeymapNames {
    QString rules = QStringLiteral("evdev");
    QString model = QStringLiteral("pc105");
    QString layout = QStringLiteral("us");
    QString variant;
    QString options;
};

// The keyboard layouts that key names and shortcut characters are read
// from: what a key types on the layout the user types with now, and on an
// ASCII-capable one, so that a shortcut still has a Latin letter under a
// Cyrillic, Greek or kana layout.
class KeyboardLayouts {
public:
    enum class Layout {
        current,
        // The first group of the keymap whose letter keys type Latin
        // letters, else a "us" keymap compiled from names.
        asciiCapable,
    };

    virtual ~KeyboardLayouts() = default;

    // The text that the key with stored code `keyCode` types on `layout`
    // under the stored modifier mask `modifiers`, as a key cap shows it (a
    // dead key gives its accent); none when the key types nothing there, the
    // layout is unknown or no key has that code.
    virtual std::optional<QString> character(Layout layout, std::uint32_t keyCode, std::uint32_t modifiers) const = 0;

    // The desktop's layouts: when the application runs on X11, the server's
    // keymap with its active group as the current layout, followed as the
    // user switches groups or keymaps. Elsewhere (Wayland, no display) there
    // is no current layout and the "us" fallback is the ASCII-capable one.
    static std::unique_ptr<KeyboardLayouts> system();
    // A keymap compiled from `names` whose group `activeGroup` is current;
    // null when the names compile to no keymap.
    static std::unique_ptr<KeyboardLayouts> compiled(const KeymapNames& names, std::uint32_t activeGroup = 0);
};

} // namespace pelk
