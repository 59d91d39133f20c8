/*
 * Judges key chords and converts them between masks and text. Warnings come from comparing a chord
 * with fixed sets of key codes and with the desktop's shortcuts handed in by the caller. Writing
 * and reading modifiers both go by the index shared between the name table here and
 * KeyCodes::modifiers, so the two tables must keep the same order and length.
 */
#include "app/Platform/Shortcut.h"

#include "app/Platform/KeyCodes.h"

#include "core/Platform/Log.h"

namespace pelk {

const std::unordered_set<std::uint32_t>& ShortcutPolicy::commandFriendly()
{
    // Space, then F1 to F20.
    static const std::unordered_set<std::uint32_t> keys{
        KeyCodes::space, 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90,
    };
    return keys;
}

const std::unordered_set<std::uint32_t>& ShortcutPolicy::textKeys()
{
    // Built once, at the first call, so the returned reference stays good for later callers.
    static const std::unordered_set<std::uint32_t> keys = [] {
        std::unordered_set<std::uint32_t> codes;
        const auto range = [&](std::uint32_t first, std::uint32_t last) {
            for (std::uint32_t code = first; code <= last; ++code)
                codes.insert(code);
        };
        // Both ends of a range are included: 0 to 35 and then 37 to 47 leave out just 36.
        range(0, 35); // letters, digits and punctuation of the main block up to P
        range(37, 47);
        codes.insert(50);                                       // grave accent
        for (std::uint32_t code : {65, 67, 69, 71, 75, 76, 78}) // keypad . * + Clear / Enter -
            codes.insert(code);
        range(81, 89); // keypad = and 0 to 7
        range(91, 95); // keypad 8, 9; JIS yen, underscore, keypad comma
        return codes;
    }();
    return keys;
}

std::vector<ShortcutPolicy::Warning> ShortcutPolicy::warnings(Shortcut shortcut,
                                                              const std::unordered_set<Shortcut>& system,
                                                              const std::optional<QString>& commandCharacter)
{
    std::vector<Warning> found;
    // Bits outside the chord are dropped first; otherwise a stray one would defeat the exact
    // comparisons and the set lookup below.
    const std::uint32_t chord = shortcut.modifiers & KeyCodes::chordModifiers;
    // Shift changes which character a key types, not whether it types one.
    const std::uint32_t main = chord & ~KeyCodes::shift;
    const bool textKey = textKeys().contains(shortcut.keyCode);
    if (textKey && main == KeyCodes::option)
        found.push_back(Warning::typesCharacter);
    else if (textKey && main == KeyCodes::control)
        found.push_back(Warning::editsText);
    // Looked up with Shift kept, since the desktop may bind a chord with and without it to
    // different things.
    if (system.contains(Shortcut{shortcut.keyCode, chord}))
        found.push_back(Warning::system);
    // Needs exactly these two modifiers, so adding Shift avoids the warning. An unknown character
    // earns none, and "C" counts as "c".
    if (chord == (KeyCodes::command | KeyCodes::option) && commandCharacter
        && commandCharacter->toLower() == QStringLiteral("c"))
        found.push_back(Warning::copyAll);
    return found;
}

QStringList hintClauses(const QString& text)
{
    QStringList clauses;
    // "A ·  · B" splits into "A", an empty piece and "B"; the empty one is dropped.
    for (const QString& piece : text.split(QStringLiteral(" \u00B7 "))) {
        QString clause = piece.trimmed();
        if (!clause.isEmpty())
            clauses.append(clause);
    }
    return clauses;
}

const std::array<QLatin1StringView, 4>& modifierNames()
{
    static constexpr std::array<QLatin1StringView, 4> names{QLatin1StringView("Ctrl+"), QLatin1StringView("Alt+"),
                                                            QLatin1StringView("Shift+"), QLatin1StringView("Super+")};
    return names;
}

const std::array<QLatin1StringView, 5>& keyNames()
{
    static constexpr std::array<QLatin1StringView, 5> names{QLatin1StringView("Backspace"), QLatin1StringView("Delete"),
                                                            QLatin1StringView("Esc"), QLatin1StringView("Tab"),
                                                            QLatin1StringView("Space")};
    return names;
}

QString modifierText(std::uint32_t modifiers)
{
    QString text;
    // Goes by table order, not by the value of the bits, so a mask gives the same text however it
    // was put together.
    for (std::size_t rank = 0; rank < KeyCodes::modifiers.size(); ++rank) {
        if ((modifiers & KeyCodes::modifiers[rank].stored) != 0)
            text += modifierNames()[rank];
    }
    return text;
}

ChordParts splitChord(QStringView text, Qt::CaseSensitivity sensitivity)
{
    ChordParts parts;
    // Passes repeat until one strips nothing, which allows any order. "Shift+Ctrl+A" loses
    // "Shift+" in the first pass and "Ctrl+" in the second; the third finds none and leaves "A".
    for (bool found = true; found;) {
        found = false;
        for (std::size_t rank = 0; rank < KeyCodes::modifiers.size(); ++rank) {
            if (text.startsWith(modifierNames()[rank], sensitivity)) {
                parts.modifiers |= KeyCodes::modifiers[rank].stored;
                text = text.mid(modifierNames()[rank].size());
                found = true;
            }
        }
    }
    // A view into the caller's text, which must outlive the result; empty when the text held only
    // modifiers.
    parts.key = text;
    return parts;
}

const char* name(HotKeyProblem problem)
{
    switch (problem) {
    case HotKeyProblem::taken:
        return "taken";
    case HotKeyProblem::shared:
        return "shared";
    case HotKeyProblem::failed:
        return "failed";
    case HotKeyProblem::sameAsPanel:
        return "sameAsPanel";
    case HotKeyProblem::refused:
        return "refused";
    }
    // Reached only by a value outside the enumeration.
    return "failed";
}

} // namespace pelk
