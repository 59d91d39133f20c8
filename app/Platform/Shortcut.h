#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace pelk {

// A global hot key as stored: a key code and a modifier mask in the stored
// (Carbon) numbering, which the hot-key backend maps to X keycodes and masks.
struct Shortcut {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// Why a global hot key could not be registered.
enum class HotKeyProblem { taken, shared, failed, sameAsPanel };

// The verdicts on a chord offered for a global hot key. The rules that reach
// them come with the hot-key services; the values are shared here so that
// texts and settings can speak of them.
struct ShortcutPolicy {
    // The two global hot keys: the HUD's and the scratchpad's.
    enum class Target { panel, scratchpad };
    // Why a chord (or a reset to the default) is refused, in message order.
    enum class Refusal { sameAsPanel, sameAsScratchpad, needsModifier, commandKey, copyAll };
    // Warnings about a chord that is accepted.
    enum class Warning { typesCharacter, editsText, system, copyAll };
};

// The clauses of a key hint: the text split at every " · ", each piece
// trimmed of white space and line feeds, empty pieces dropped.
QStringList hintClauses(const QString& text);

} // namespace pelk

template <> struct std::hash<pelk::Shortcut> {
    std::size_t operator()(const pelk::Shortcut& s) const noexcept
    {
        return std::hash<std::uint64_t>{}((std::uint64_t(s.keyCode) << 32) | s.modifiers);
    }
};
