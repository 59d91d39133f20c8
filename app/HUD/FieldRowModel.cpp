/*
 * Decides what a field row shows and where each part goes, without touching a widget or a font.
 * `make` turns the inputs into texts, colours and flags; the caller measures those texts, and
 * passes the same sizes to `height` and `layout`, which must agree on paddings and gaps. `oneLine`
 * and `source` are a pair: the first flattens line breaks and records where each unit came from,
 * the second uses that record to turn a selection back into the raw text.
 */
#include "app/HUD/FieldRowModel.h"

#include "app/Design/Strings.h"

#include <algorithm>

namespace pelk {

namespace {

// Covers LF, VT, FF, CR, NEL and the Unicode line and paragraph separators. Each is a single
// UTF-16 unit, so text can be tested unit by unit.
bool isLineBreak(char16_t u)
{
    return u == 0x000A || u == 0x000B || u == 0x000C || u == 0x000D || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Lone surrogates, which a cut between the units of a pair leaves, become
// U+FFFD.
QString repaired(const QString& units)
{
    QString result = units;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        // A complete pair is stepped over whole; otherwise its low half would be taken for a lone
        // surrogate in the next round.
        if (c.isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace

// For "a,", CR LF, "b" the result is "a, b" with origins 0, 1, 2, 4: the CR gives the space and
// the LF gives nothing. The comma test looks at the input, not at the output, so two LFs in a row
// give two separators: "a, , b".
FieldRowModel::OneLine FieldRowModel::oneLine(const QString& text)
{
    OneLine result;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const qsizetype before = out.size();
        if (!isLineBreak(u))
            out.append(text[i]);
        else if (i > 0 && u == 0x000A && text[i - 1].unicode() == 0x000D)
            ; // the LF of a CR LF pair: the CR made the separator
        else if (i > 0 && text[i - 1] == QLatin1Char(','))
            out.append(QLatin1Char(' '));
        else
            out.append(QLatin1String(", "));
        // A step adds zero, one or two units, and each gets an origin, so `origin` stays exactly
        // as long as the text.
        for (qsizetype k = before; k < out.size(); ++k)
            result.origin.push_back(i);
    }
    result.text = out;
    return result;
}

QString FieldRowModel::source(qsizetype location, qsizetype length, const QString& raw,
                              const std::vector<qsizetype>& origin)
{
    // An empty `origin`, which `make` leaves when the value is drawn unchanged, makes each
    // selection fail here and return an empty string. The caller has to take such a selection from
    // the text itself.
    if (length < 1 || location < 0 || std::size_t(location + length) > origin.size())
        return {};
    const qsizetype start = origin[std::size_t(location)];
    // The end is one past the last selected unit's source. For "a", CR LF, "b", drawn as "a, b",
    // the origins are 0, 1, 1, 3; selecting the separator gives start 1 and end 2, and the LF
    // check below moves the end to 3.
    qsizetype end = origin[std::size_t(location + length - 1)] + 1;
    if (end < raw.size() && raw[end - 1].unicode() == 0x000D && raw[end].unicode() == 0x000A)
        ++end;
    return repaired(raw.mid(start, end - start));
}

FieldRowModel FieldRowModel::make(const Strings& strings, RowLook look, const FieldRowInputs& in)
{
    FieldRowModel m;
    m.look = look;
    const StashField& field = in.field;
    const bool selected = in.isSelected;
    const bool multiline = field.isMultiline();
    const bool masked = field.isSensitive && !in.isRevealed;
    // A value that keeps its line breaks aligns the row's parts to the top; otherwise they are
    // centred.
    m.alignTop = multiline && !in.singleLine;
    m.plate = RowLook::plate(selected, in.isHovering);
    m.labelWidth = in.labelWidth;

    // The name: a blank one says so; a selectable one is the name as stored.
    const QString name = QString::fromStdString(field.name);
    const int nameLines = in.singleLine ? 1 : 0;
    if (name.trimmed().isEmpty()) {
        m.name = RowLook::text(strings.say("fieldNameEmpty"), look.style(11.5), RowLook::muted(selected), 1);
    } else {
        m.name = RowLook::text(name, look.style(11.5), RowLook::muted(selected), nameLines);
        m.name.selectable = in.hasCopySelection;
    }

    if (masked) {
        m.pill = RowLook::text(strings.say("hidden"), look.style(9.5, TextWeight::regular, true),
                               selected ? &Palette::hiddenPillTextOnSelection : &Palette::hiddenPillText, 1,
                               TextElide::none);
        m.pillHelp = in.hasReveal ? QStringLiteral("Ctrl+R") : QString();
    }

    // The drawn value: one line in the search list, the raw value otherwise.
    const QString shown = QString::fromStdString(field.displayValue(in.isRevealed));
    const bool hasBreak = std::any_of(shown.begin(), shown.end(), [](QChar c) { return isLineBreak(c.unicode()); });
    m.drawn.raw = shown;
    // Flattening happens only when there is a break to replace. In the other case `origin` stays
    // empty, which means that the drawn text equals `raw`.
    if ((!multiline || in.singleLine) && hasBreak) {
        OneLine line = oneLine(shown);
        m.drawn.text = std::move(line.text);
        m.drawn.origin = std::move(line.origin);
    } else {
        m.drawn.text = shown;
    }
    const int valueLines = (multiline && !in.singleLine) ? 0 : 1;
    m.value = RowLook::text(m.drawn.text, look.style(13, TextWeight::regular, true),
                            selected ? &Palette::onSelection : &Palette::value, valueLines);
    // While masked, the drawn text stands in for the value, so it is not offered for selection.
    m.value.selectable = in.hasCopySelection && !masked;
    if (masked)
        m.value.style.tracking = look.scaled(0.78);

    if (selected)
        m.copyHint = look.keyHint(strings.say("copyHint"), &Palette::hintOnSelection);
    else {
        m.copyGlyph = RowLook::text(QStringLiteral("⧉"), look.style(16, TextWeight::regular, true), &Palette::copyGlyph,
                                    1, TextElide::none);
    }

    if (in.cardTitle) {
        m.cardLine = RowLook::text(*in.cardTitle, look.style(10, TextWeight::regular, true),
                                   selected ? &Palette::onSelectionMuted : &Palette::rowSubtitle);
        // Beside a value of several lines the card title goes below the whole row; otherwise it
        // sits under the name, in the name's column.
        m.cardLineUnderRow = multiline && !in.singleLine;
    }

    // The actions that exist, in strip order.
    if (in.hasPopOut && !field.isSensitive)
        RowLook::appendAction(m.actions, Action::popOut,
                              RowActionModel{QStringLiteral("macwindow.on.rectangle"), QStringLiteral("Ctrl+Y"),
                                             strings.say("accessibilityPopOut"), std::nullopt, true});
    if (in.canPerformShortcut)
        RowLook::appendAction(m.actions, Action::edit, RowLook::editAction(strings));
    if (in.hasDiscard)
        RowLook::appendAction(m.actions, Action::trash, RowLook::trashAction(strings, in.isDiscardArmed));
    if (in.hasToggleFavorite)
        RowLook::appendAction(m.actions, Action::favorite,
                              RowLook::favoriteAction(strings, field.isFavorite, selected));
    // The order matters from here: the count needs the finished list, `actionsShowing` needs the
    // count and the slot, and the tail and star need `actionsShowing`.
    m.actionCount = int(m.actions.size());
    m.trashArmed = in.isDiscardArmed;
    // Pop out and edit do not open the slot by themselves. A row with just those two, and no
    // favourite mark, counts 2 actions but does not show them, even under the pointer.
    m.hasTrailingSlot = in.hasToggleFavorite || in.hasDiscard || field.isFavorite;
    m.actionsShowing = m.actionCount >= 1 && m.hasTrailingSlot && (in.isHovering || in.voiceOver || in.isDiscardArmed);
    m.clearTail = m.actionsShowing ? look.valueClearTail(m.actionCount) : 0;
    // The star gives way while the strip shows, because the strip is laid over its slot.
    m.starOpacity = (field.isFavorite && !m.actionsShowing) ? 1 : 0;
    m.starColor = selected ? &Palette::accentOnSelection : &Palette::accent;

    if (in.hasReorder) {
        m.handle = RowLook::text(QStringLiteral("⠿"), look.style(15), RowLook::muted(selected), 1, TextElide::none);
        // Off hover the handle is transparent but still present, so `layout` keeps its room and
        // nothing shifts when the pointer enters.
        m.handle->opacity = in.isHovering ? 1 : 0;
    }
    return m;
}

double FieldRowModel::height(const FieldRowMetrics& metrics) const
{
    const double s = look.scaled(1);
    const bool cardUnderName = cardLine && !cardLineUnderRow;
    const double nameColumn = metrics.nameHeight + (cardUnderName ? 2 * s + metrics.cardLineHeight : 0);
    // At scale 1, a name of 14 with a card line of 12 under it makes a column of 14 + 2 + 12 = 28.
    // With a lower value and pill, the row is 28 + 16 = 44 high; the 16 is the 8 above and 8 below
    // that `layout` leaves.
    double line = std::max({nameColumn, metrics.valueHeight, 16 * s});
    if (pill)
        line = std::max(line, metrics.pill.height());
    if (cardLine && cardLineUnderRow)
        line += 2 * s + metrics.cardLineHeight;
    return line + 16 * s;
}

FieldRowModel::Geometry FieldRowModel::layout(QSizeF size, const FieldRowMetrics& metrics) const
{
    const double s = look.scaled(1);
    const double slot = RowLook::trailingSlotWidth * s;
    Geometry g;
    const double top = 8 * s;
    const double bottom = size.height() - 8 * s;
    const double mainBottom = (cardLine && cardLineUnderRow) ? bottom - 2 * s - metrics.cardLineHeight : bottom;
    // A box of height h on the main line, by the row alignment.
    const auto place = [&](double left, double width, double h) {
        // At scale 1 in a row 44 high without a card line below, the main line runs from 8 to 36,
        // so a centred box of 16 starts at 8 + (28 - 16) / 2 = 14.
        const double y = alignTop ? top : top + (mainBottom - top - h) / 2;
        // In a row too narrow for its parts the width stops at zero instead of turning negative.
        return QRectF(left, y, std::max(0.0, width), h);
    };

    double left = 12 * s;
    double right = size.width() - 12 * s;
    const bool cardUnderName = cardLine && !cardLineUnderRow;
    const double nameColumnHeight = metrics.nameHeight + (cardUnderName ? 2 * s + metrics.cardLineHeight : 0);
    const QRectF nameColumn = place(left, labelWidth, nameColumnHeight);
    g.name = QRectF(nameColumn.left(), nameColumn.top(), labelWidth, metrics.nameHeight);
    if (cardUnderName)
        g.cardLine = QRectF(nameColumn.left(), g.name.bottom() + 2 * s, labelWidth, metrics.cardLineHeight);
    else if (cardLine)
        g.cardLine = QRectF(left, mainBottom + 2 * s, right - left, metrics.cardLineHeight);
    left += labelWidth + 12 * s;

    if (handle) {
        // The handle spans the full main line instead of going through `place`, and it is taken
        // first, so it ends up outermost.
        g.handle = QRectF(right - slot, top, slot, mainBottom - top);
        right -= slot + 12 * s;
    }
    const double copyHeight = 16 * s;
    g.copy = place(right - metrics.copyWidth, metrics.copyWidth, copyHeight);
    right -= metrics.copyWidth + 12 * s;

    if (pill) {
        g.pill = place(left, metrics.pill.width(), metrics.pill.height());
        left += metrics.pill.width() + 9 * s;
    }
    // Saved before the star takes its slot, so that the action strip can start at the same edge
    // and cover the star.
    const double valueLineRight = right;
    if (hasTrailingSlot) {
        g.star = place(right - slot, slot, 16 * s);
        right -= slot + 12 * s;
    }
    g.value = place(left, right - left, metrics.valueHeight);
    // Both ends at the value's right edge mean no fade; they move left only while the strip shows.
    g.fadeEnd = g.value.right();
    g.fadeStart = g.value.right();
    if (actionsShowing) {
        g.fadeEnd = g.value.right() - clearTail;
        g.fadeStart = g.fadeEnd - RowLook::fadeWidth * s;
        // The strip lies over the value line, flush with its trailing edge.
        double x = valueLineRight;
        // Placed from the last action leftwards, each rectangle inserted at the front, so that
        // `g.actions[i]` belongs to `actions[i]`.
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
            g.actions.insert(g.actions.begin(), place(x - slot, slot, 16 * s));
            x -= slot + RowLook::actionSpacing * s;
        }
    }
    return g;
}

} // namespace pelk
