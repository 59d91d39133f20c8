/*
 * Builds the plain values a list row is drawn from: fonts, texts, plate colours, icon actions and
 * key hints. Colours are given as members of Palette, so which colour a role means is settled when
 * a painter applies it to a palette. Font sizes and gaps in the results have already gone through
 * scaled(), so a painter must not scale them again. The hint builders cut a string into pieces and
 * send each through style() and text(), which keeps the pieces of one hint alike.
 */
#include "app/HUD/RowLook.h"

#include "app/HUD/KeyHint.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Platform/Shortcut.h"

#include <algorithm>

namespace pelk {

RowLook RowLook::of(const QWidget* widget) { return RowLook(DesignContext::scaleFor(widget)); }

// Opacity and `selectable` keep their defaults; a caller that wants others sets them on the
// result.
RowText RowLook::text(QString content, TextStyle style, PaletteRole color, int lineLimit, TextElide elide)
{
    RowText result;
    result.text = std::move(content);
    result.style = style;
    result.color = color;
    result.lineLimit = lineLimit;
    result.elide = elide;
    return result;
}

PaletteRole RowLook::muted(bool selected) { return selected ? &Palette::onSelectionMuted : &Palette::muted; }

TextStyle RowLook::style(double baseSize, TextWeight weight, bool monospaced) const
{
    return TextStyle{scaled(baseSize), weight, monospaced, 0};
}

std::optional<PaletteRole> RowLook::plate(bool selected, bool hovering)
{
    if (selected)
        return &Palette::selection;
    if (hovering)
        return &Palette::hoverOverlay;
    return std::nullopt;
}

// One action gives 4 − 12 = −8, which becomes 0; two give 4 + 25 − 12 = 17 and three give 42, or
// 63 at scale 1.5. A count of 0 also ends at 0.
double RowLook::valueClearTail(int actionCount) const
{
    return std::max(0.0, scaled(4 + (actionWidth + actionSpacing) * (actionCount - 1) - fadeWidth));
}

RowActionModel RowLook::editAction(const Strings& strings)
{
    return {QStringLiteral("pencil"), QStringLiteral("Ctrl+E"), strings.say("editCardTooltip"), std::nullopt, true};
}

RowActionModel RowLook::trashAction(const Strings& strings, bool armed)
{
    // An armed button is tinted and shows no plate: the next press deletes.
    return {QStringLiteral("trash"), QStringLiteral("Ctrl+Backspace"), strings.say("accessibilityDelete"),
            armed ? std::optional<PaletteRole>(&Palette::accent) : std::nullopt, !armed};
}

RowActionModel RowLook::favoriteAction(const Strings& strings, bool isFavorite, bool selected)
{
    if (!isFavorite)
        return {QStringLiteral("star"), QStringLiteral("Ctrl+D"), strings.say("accessibilityFavorite"), std::nullopt,
                true};
    return {QStringLiteral("star.fill"), QStringLiteral("Ctrl+D"), strings.say("accessibilityUnfavorite"),
            selected ? &Palette::accentOnSelection : &Palette::accent, true};
}

QString RowLook::trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Separator_Space takes in the no-break space too, while a line feed and U+2028 belong to
    // other categories and stay.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (begin < end && blank(text[begin]))
        ++begin;
    // In a text of nothing but blanks the first loop has already brought `begin` to `end`, so this
    // one does not run and the result is empty.
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

KeyHintModel RowLook::keyHint(const QString& hint, PaletteRole color) const
{
    KeyHintModel result;
    result.glyphGap = scaled(5);
    const TextStyle small = style(10, TextWeight::medium, true);
    // "↩ Paste" becomes the glyph "↩" at 16 points and the rest "Paste" at 10; the space between
    // them is trimmed because glyphGap takes its place. A lone "↩" leaves an empty rest.
    if (hint.startsWith(QChar(0x21A9))) {
        result.glyph = text(QString(QChar(0x21A9)), style(16, TextWeight::regular, true), color, 1, TextElide::none);
        result.rest = text(trimSpaces(hint.mid(1)), small, color, 1, TextElide::none);
    } else {
        result.rest = text(hint, small, color, 1, TextElide::none);
    }
    return result;
}

RowKeyHintModel RowLook::rowKeyHint(const QString& hint, PaletteRole color) const
{
    RowKeyHintModel result;
    result.height = scaled(16);
    result.partGap = scaled(4);
    result.separatorGap = scaled(5);
    const TextStyle small = style(10, TextWeight::medium, true);
    bool first = true;
    for (const QString& clause : hintClauses(hint)) {
        RowKeyHintModel::Clause entry;
        if (!first)
            entry.separator = text(QString(QChar(0x00B7)), small, color, 1, TextElide::none);
        first = false;
        for (const KeyHint::Part& part : KeyHint::parts(clause)) {
            const bool isKey = part.kind == KeyHint::Part::Kind::key;
            // U+283F is drawn at 15 points in the proportional face instead of the small
            // monospaced one, yet it is still marked as a key.
            if (isKey && part.string == QString(QChar(0x283F)))
                entry.parts.push_back({text(part.string, style(15), color, 1, TextElide::none), true});
            else
                entry.parts.push_back({text(part.string, small, color, 1, TextElide::none), isKey});
        }
        result.clauses.push_back(std::move(entry));
    }
    return result;
}

} // namespace pelk
