#include "app/Platform/Shortcut.h"

#include "app/Platform/KeyCodes.h"

#include "core/Platform/Log.h"

#include <algorithm>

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
    static const std::unordered_set<std::uint32_t> keys = [] {
        std::unordered_set<std::uint32_t> codes;
        const auto range = [&](std::uint32_t first, std::uint32_t last) {
            for (std::uint32_t code = first; code <= last; ++code)
                codes.insert(code);
        };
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
    const std::uint32_t chord = shortcut.modifiers & KeyCodes::chordModifiers;
    // Shift changes which character a key types, not whether it types one.
    const std::uint32_t main = chord & ~KeyCodes::shift;
    const bool textKey = textKeys().contains(shortcut.keyCode);
    if (textKey && main == KeyCodes::option)
        found.push_back(Warning::typesCharacter);
    else if (textKey && main == KeyCodes::control)
        found.push_back(Warning::editsText);
    if (system.contains(Shortcut{shortcut.keyCode, chord}))
        found.push_back(Warning::system);
    if (chord == (KeyCodes::command | KeyCodes::option) && commandCharacter
        && commandCharacter->toLower() == QStringLiteral("c"))
        found.push_back(Warning::copyAll);
    return found;
}

QStringList hintClauses(const QString& text)
{
    QStringList clauses;
    for (const QString& piece : text.split(QStringLiteral(" \u00B7 "))) {
        QString clause = piece.trimmed();
        if (!clause.isEmpty())
            clauses.append(clause);
    }
    return clauses;
}

std::optional<QString> desktopKeyLabel(const QString& symbol)
{
    if (symbol.size() != 1)
        return std::nullopt;
    if (const std::optional<int> rank = desktopModifierRank(symbol))
        return QString::fromLatin1(KeyCodes::modifiers[std::size_t(*rank)].desktopName) + QLatin1Char('+');
    switch (symbol.at(0).unicode()) {
    case 0x232B:
        return QStringLiteral("Backspace");
    case 0x2326:
        return QStringLiteral("Delete");
    case 0x238B:
        return QStringLiteral("Esc");
    case 0x21E5:
        return QStringLiteral("Tab");
    case 0x2423:
        return QStringLiteral("Space");
    default:
        return std::nullopt;
    }
}

std::optional<int> desktopModifierRank(const QString& symbol)
{
    if (symbol.size() != 1)
        return std::nullopt;
    for (std::size_t rank = 0; rank < KeyCodes::modifiers.size(); ++rank) {
        if (KeyCodes::modifiers[rank].glyph == symbol.at(0).unicode())
            return int(rank);
    }
    return std::nullopt;
}

QString desktopChordText(const QString& text)
{
    QString ordered = text;
    for (qsizetype i = 0; i < ordered.size();) {
        qsizetype end = i;
        while (end < ordered.size() && desktopModifierRank(QString(ordered.at(end))))
            ++end;
        std::sort(ordered.begin() + i, ordered.begin() + end,
                  [](QChar a, QChar b) { return *desktopModifierRank(QString(a)) < *desktopModifierRank(QString(b)); });
        i = end == i ? i + 1 : end;
    }
    return desktopKeyText(ordered);
}

QString desktopKeyText(const QString& text)
{
    QString named;
    named.reserve(text.size() * 2);
    for (const QChar character : text) {
        if (const std::optional<QString> label = desktopKeyLabel(QString(character)))
            named += *label;
        else
            named += character;
    }
    return named;
}

void logWithDesktopKeys(std::string_view line)
{
    logLine(desktopKeyText(QString::fromUtf8(line.data(), qsizetype(line.size()))).toStdString());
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
    return "failed";
}

} // namespace pelk
