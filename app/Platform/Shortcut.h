#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <optional>
#include <unordered_set>
#include <vector>

namespace pelk {

// A global hot key as stored: a key code and a modifier mask in the stored
// numbering, which the hot-key backend maps to X keycodes and masks.
struct Shortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

} // namespace pelk

template <> struct std::hash<pelk::Shortcut> {
    std::size_t operator()(const pelk::Shortcut& s) const noexcept
    {
        return std::hash<std::uint64_t>{}((std::uint64_t(s.keyCode) << 32) | s.modifiers);
    }
};

namespace pelk {

// Why a global hot key could not be registered.
enum class HotKeyProblem { taken, shared, failed, sameAsPanel, refused };
// The case's name, as the log lines give it.
const char* name(HotKeyProblem problem);

// The rules that judge a chord offered for a global hot key, and the
// verdicts texts and settings speak of.
struct ShortcutPolicy {
    // The two global hot keys: the HUD's and the scratchpad's.
    enum class Target { panel, scratchpad };
    // Why a chord (or a reset to the default) is refused, in message order;
    // `unknownKey`: a key with no stored code (Pause, Print Screen), which
    // no desktop could be asked to bind.
    enum class Refusal { sameAsPanel, sameAsScratchpad, needsModifier, commandKey, copyAll, unknownKey };
    // Warnings about a chord that is accepted, in the order they are given.
    enum class Warning { typesCharacter, editsText, system, copyAll };

    // The keys that may carry Ctrl as their only modifier besides Shift:
    // Space and F1 to F20. Any other key with Ctrl alone is refused.
    static const std::unordered_set<std::uint32_t>& commandFriendly();
    // The keys that type a character: letters, digits, the punctuation of
    // the main block, the ISO section key, the keypad's characters and
    // Enter, and the JIS yen, underscore and keypad-comma keys. Return,
    // Tab, Space, Delete and Escape are not among them.
    static const std::unordered_set<std::uint32_t>& textKeys();

    // The desktop's own global shortcuts, read now: GNOME's keybindings
    // under a GNOME desktop, KDE's global shortcuts under Plasma; empty
    // elsewhere or when they cannot be read. Modifiers keep only the four
    // chord bits.
    static std::unordered_set<Shortcut> systemShortcuts();

    // The warnings `shortcut` earns: `typesCharacter` (Alt alone on a text
    // key) or `editsText` (Super alone on a text key), Shift aside; `system`
    // when `system` holds the chord; `copyAll` for Ctrl+Alt on the key that
    // types "c" with Ctrl, `commandCharacter` being that character as the caller found
    // it on the current layout.
    static std::vector<Warning> warnings(Shortcut shortcut, const std::unordered_set<Shortcut>& system,
                                         const std::optional<QString>& commandCharacter);
};

// The clauses of a key hint: the text split at every " · ", each piece
// trimmed of white space and line feeds, empty pieces dropped.
QStringList hintClauses(const QString& text);

// Keys as texts and hints write them, the way this desktop's menus do: the
// modifiers' names with their "+" in the order Ctrl, Alt, Shift, Super, then
// the key, a character, a glyph that reads the same everywhere (↩, arrows)
// or a name ("Backspace", "Delete", "Esc", "Tab", "Space", "F1" …):
// "Ctrl+Alt+Backspace", "Alt+Space".

// The four modifiers' names with their "+", "Ctrl+" … "Super+", in the
// order of KeyCodes::modifiers.
const std::array<QLatin1StringView, 4>& modifierNames();
// The keys written by name that could read as words: "Backspace",
// "Delete", "Esc", "Tab", "Space".
const std::array<QLatin1StringView, 5>& keyNames();
// The names of the mask's modifiers in desktop order, "Ctrl+Shift+"; bits
// beyond the four are ignored.
QString modifierText(std::uint32_t modifiers);

// A chord text taken apart: the stored mask of its leading modifier names
// (any order, repeats allowed) and the rest, its key.
struct ChordParts {
    std::uint32_t modifiers = 0;
    QStringView key;
};
ChordParts splitChord(QStringView text, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

} // namespace pelk
