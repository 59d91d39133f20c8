#include "app/HUD/RowLook.h"

#include "app/Design/Strings.h"
#include "app/Design/UIScale.h"
#include "app/Platform/Shortcut.h"

#include <algorithm>

namespace pelk::RowLook {

namespace {

bool isModifier(QChar c)
{
    return c == QChar(0x2318) || c == QChar(0x2325) || c == QChar(0x21E7) || c == QChar(0x2303);
}

bool isSymbolKey(QChar c)
{
    static constexpr char16_t keys[] = {0x21A9, 0x232B, 0x2326, 0x21E5, 0x2423, 0x238B,
                                        0x2191, 0x2193, 0x2190, 0x2192, 0x283F};
    return std::find(std::begin(keys), std::end(keys), c.unicode()) != std::end(keys);
}

bool isChordCharacter(const QString& clause, qsizetype i)
{
    const QChar c = clause[i];
    return isModifier(c) || isSymbolKey(c) || (c.isLetter() && i > 0 && isModifier(clause[i - 1]));
}

// "space" or "esc" starting at i and not followed by a letter.
qsizetype namedKeyLength(const QString& clause, qsizetype i)
{
    for (const QLatin1String name : {QLatin1String("space"), QLatin1String("esc")}) {
        if (QStringView(clause).mid(i).startsWith(name)) {
            const qsizetype j = i + name.size();
            if (j == clause.size() || !clause[j].isLetter())
                return name.size();
        }
    }
    return 0;
}

} // namespace

RowText text(QString content, TextStyle style, PaletteRole color, int lineLimit, TextElide elide)
{
    RowText result;
    result.text = std::move(content);
    result.style = style;
    result.color = color;
    result.lineLimit = lineLimit;
    result.elide = elide;
    return result;
}

PaletteRole muted(bool selected) { return selected ? &Palette::onSelectionMuted : &Palette::muted; }

double scaled(double base) { return UIScale::scaled(base); }

TextStyle style(double baseSize, TextWeight weight, bool monospaced)
{
    return TextStyle{scaled(baseSize), weight, monospaced, 0};
}

std::optional<PaletteRole> plate(bool selected, bool hovering)
{
    if (selected)
        return &Palette::selection;
    if (hovering)
        return &Palette::hoverOverlay;
    return std::nullopt;
}

double valueClearTail(int actionCount)
{
    return std::max(0.0, scaled(4 + (actionWidth + actionSpacing) * (actionCount - 1) - fadeWidth));
}

RowActionModel editAction()
{
    return {QStringLiteral("pencil"), QStringLiteral("⌘E"), Strings::say("editCardTooltip"), std::nullopt, true};
}

RowActionModel trashAction(bool armed)
{
    // An armed button is tinted and shows no plate: the next press deletes.
    return {QStringLiteral("trash"), QStringLiteral("⌘⌫"), Strings::say("accessibilityDelete"),
            armed ? std::optional<PaletteRole>(&Palette::accent) : std::nullopt, !armed};
}

RowActionModel favoriteAction(bool isFavorite, bool selected)
{
    if (!isFavorite)
        return {QStringLiteral("star"), QStringLiteral("⌘D"), Strings::say("accessibilityFavorite"), std::nullopt, true};
    return {QStringLiteral("star.fill"), QStringLiteral("⌘D"), Strings::say("accessibilityUnfavorite"),
            selected ? &Palette::accentOnSelection : &Palette::accent, true};
}

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

KeyHintModel keyHint(const QString& hint, PaletteRole color)
{
    KeyHintModel result;
    const TextStyle small = style(10, TextWeight::medium, true);
    if (hint.startsWith(QChar(0x21A9))) {
        result.glyph = text(QString(QChar(0x21A9)), style(16, TextWeight::regular, true), color, 1, TextElide::none);
        result.rest = text(trimSpaces(hint.mid(1)), small, color, 1, TextElide::none);
    } else {
        result.rest = text(hint, small, color, 1, TextElide::none);
    }
    return result;
}

std::vector<HintPart> hintParts(const QString& clause)
{
    std::vector<HintPart> parts;
    qsizetype p = 0;
    const qsizetype n = clause.size();
    while (p < n) {
        if (clause[p].isSpace()) {
            ++p;
            continue;
        }
        if (const qsizetype named = namedKeyLength(clause, p)) {
            parts.push_back({clause.mid(p, named), true});
            p += named;
            continue;
        }
        if (isChordCharacter(clause, p)) {
            qsizetype e = p;
            while (e < n && isChordCharacter(clause, e))
                ++e;
            parts.push_back({clause.mid(p, e - p), true});
            p = e;
            continue;
        }
        qsizetype e = p;
        while (e < n && namedKeyLength(clause, e) == 0 && !isChordCharacter(clause, e))
            ++e;
        const QString words = trimSpaces(clause.mid(p, e - p));
        if (!words.isEmpty())
            parts.push_back({words, false});
        p = e;
    }
    return parts;
}

RowKeyHintModel rowKeyHint(const QString& hint, PaletteRole color)
{
    RowKeyHintModel result;
    result.height = scaled(16);
    const TextStyle small = style(10, TextWeight::medium, true);
    bool first = true;
    for (const QString& clause : hintClauses(hint)) {
        RowKeyHintModel::Clause entry;
        if (!first)
            entry.separator = text(QString(QChar(0x00B7)), small, color, 1, TextElide::none);
        first = false;
        for (const HintPart& part : hintParts(clause)) {
            if (part.isKey && part.text == QString(QChar(0x283F)))
                entry.parts.push_back({text(part.text, style(15), color, 1, TextElide::none), true});
            else
                entry.parts.push_back({text(part.text, small, color, 1, TextElide::none), part.isKey});
        }
        result.clauses.push_back(std::move(entry));
    }
    return result;
}

} // namespace pelk::RowLook
