#pragma once

#include <QString>
#include <QStringList>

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
    // Why a chord (or a reset to the default) is refused, in message order.
    enum class Refusal { sameAsPanel, sameAsScratchpad, needsModifier, commandKey, copyAll };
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

// How this desktop names a key that texts and hints write as a key symbol:
// ⌘ "Ctrl+", ⌥ "Alt+", ⇧ "Shift+", ⌃ "Super+", ⌫ "Backspace", ⌦ "Delete",
// ⎋ "Esc", ⇥ "Tab", ␣ "Space". None for anything else (arrows and ↩ read
// the same everywhere). Only what is drawn changes: hints are parsed as
// written.
std::optional<QString> desktopKeyLabel(const QString& symbol);
// A chord or key text as this desktop names it: every key symbol above
// replaced by its name, "⌥⇧Space" becoming "Alt+Shift+Space".
QString desktopKeyText(const QString& text);
// Where a modifier symbol goes in a chord as this desktop writes it: Ctrl,
// Alt, Shift, Super (⌘ ⌥ ⇧ ⌃); none for anything else.
std::optional<int> desktopModifierRank(const QString& symbol);
// A chord text as this desktop writes it: desktopKeyText with each run of
// modifier symbols in desktop order first, "⌥⌘Space" becoming
// "Ctrl+Alt+Space".
QString desktopChordText(const QString& text);
// Writes a diagnostic line (core's logLine) with its key symbols named as
// above: the hot-key lines name their chords in symbols.
void logWithDesktopKeys(std::string_view line);

} // namespace pelk
