/*
 * Turns groups of keymap entries into the frames, texts and divider positions that the content
 * view later paints. Caps are measured through callbacks, broken into rows by FlowRow and stacked
 * in a key column, with the action's text beside it. One running y goes down the page through
 * legend, headings and entries, so the order of the steps is the order on screen. The key column's
 * width is settled over all groups before the first entry is placed, which keeps the texts
 * aligned.
 */
#include "app/App/KeymapLayout.h"

#include "app/Design/Strings.h"
#include "app/Platform/Shortcut.h"

#include <algorithm>
#include <cmath>

namespace pelk {

namespace FlowRow {

// Greedy and in one pass. With width 100, spacing 4 and items 40, 50 and 30 wide, the first two
// make a row of 94; the third would bring it to 128, so it starts a second row of width 30.
std::vector<Row> arrange(double width, const std::vector<QSizeF>& sizes, double spacing)
{
    std::vector<Row> rows;
    Row current;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width();
        // The test for an empty row lets an item wider than `width` into a fresh row; without it
        // an empty row would be pushed ahead of that item.
        if (!current.items.empty() && current.width + spacing + w > width) {
            rows.push_back(current);
            current = Row{};
            current.width = w;
        } else if (!current.items.empty()) {
            current.width += spacing + w;
        } else {
            current.width = w;
        }
        current.items.push_back(i);
        current.height = std::max(current.height, sizes[i].height());
    }
    // The last row is still open when the loop ends. No items give no rows at all.
    if (!current.items.empty())
        rows.push_back(current);
    return rows;
}

QSizeF size(const std::vector<Row>& rows, double spacing)
{
    // Needed before the subtraction below: the row count is unsigned, so 0 - 1 would wrap to a
    // huge number.
    if (rows.empty())
        return {0, 0};
    double width = 0;
    double height = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    return {width, height + spacing * static_cast<double>(rows.size() - 1)};
}

std::vector<QRectF> place(const std::vector<Row>& rows, const std::vector<QSizeF>& sizes, QPointF origin,
                          double spacing)
{
    // Indexed like `sizes`, not by row, so a caller can pair frame i with text i. The rows must
    // come from `arrange` over the same sizes.
    std::vector<QRectF> frames(sizes.size());
    double y = origin.y();
    for (const auto& row : rows) {
        double x = origin.x();
        for (std::size_t index : row.items) {
            frames[index] = QRectF(QPointF(x, y), sizes[index]);
            x += sizes[index].width() + spacing;
        }
        y += row.height + spacing;
    }
    return frames;
}

} // namespace FlowRow

namespace {

// True for a cap that is a written word, which is set smaller and not bold. Single characters,
// chords with a plus and the names in keyNames() are not words; a symbol outside ASCII rules a
// text out too, while accented letters do not.
bool isWordCap(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f && !c.isLetter())
            return false;
    const auto& keys = keyNames();
    return text.size() > 1 && !text.contains(QLatin1Char('+'))
           && std::find(keys.begin(), keys.end(), text) == keys.end();
}

// The narrowest width at most `width` that keeps the caps in as many rows as
// `width` does: the rows come out even, with no cap left alone on the last.
double balancedWidth(double width, const std::vector<QSizeF>& sizes, double spacing)
{
    // Four caps of 40 with spacing 4 in a width of 128 wrap as three and one. The search tries 84,
    // which still gives two rows, then finds every smaller width gives four, so it returns 84 and
    // the caps wrap as two and two.
    const std::size_t count = FlowRow::arrange(width, sizes, spacing).size();
    if (count < 2)
        return width;
    // Nothing narrower than the widest cap is worth trying, as that cap would overflow its row.
    double low = 0;
    for (const QSizeF& size : sizes)
        low = std::max(low, size.width());
    double high = width;
    // `high` holds at each step a width that keeps the row count, so it is the one returned. The
    // search stops within a quarter of a point, or after 24 halvings.
    for (int i = 0; i < 24 && high - low > 0.25; ++i) {
        const double middle = (low + high) / 2;
        if (FlowRow::arrange(middle, sizes, spacing).size() <= count)
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace

KeymapContentLayout KeymapContentLayout::build(const Strings& strings, const std::vector<KeymapGroup>& groups,
                                               bool searching, double width, double scale,
                                               const Keymap::Display& display, const Measure& measure,
                                               const MeasureCap& measureCap, const Keymap::Display& notes)
{
    const double s = scale;
    KeymapContentLayout layout;
    const double left = 24 * s;
    const double right = width - 24 * s;
    double y = 12 * s;

    // The legend explains the mark beside entries that are not on screen, so it takes room only
    // when at least one such entry is listed.
    bool anyOffScreen = false;
    for (const auto& group : groups)
        for (const auto& entry : group.second)
            anyOffScreen = anyOffScreen || !entry.onScreen;
    if (anyOffScreen) {
        const QSizeF text = measure(strings.say("keymapOnlyHere"), 11 * s, false);
        layout.legend = QRectF(left, y, 5 * s + 6 * s + text.width(), text.height());
        y += text.height() + 10 * s;
    }
    if (groups.empty()) {
        const QSizeF text = measure(strings.say("keymapNoMatches"), 13 * s, false);
        y += 48 * s;
        layout.noMatches = QRectF(left, y, right - left, text.height());
        y += text.height();
    }

    // Each entry's caps as shown, and their sizes.
    const auto capsOf = [&](const KeymapEntry& source) {
        std::pair<std::vector<QString>, std::vector<QSizeF>> caps;
        for (const auto& token : source.keys) {
            // A token with no display text is dropped. An entry that loses all its tokens this way
            // is laid out as unassigned.
            auto shown = display(token);
            if (!shown || shown->isEmpty())
                continue;
            const bool word = isWordCap(*shown);
            // The two callbacks differ in what they expect: `measureCap` gets the unscaled size
            // and the scale, `measure` a size already scaled.
            const QSizeF inner =
                measureCap ? measureCap(*shown, capSize(word), s) : measure(*shown, capSize(word) * s, !word);
            caps.first.push_back(*shown);
            caps.second.emplace_back(inner.width() + 12 * s, inner.height() + 4 * s);
        }
        return caps;
    };
    // The key column holds the widest cap, so that none reaches into the
    // text beside it ("Ctrl+Shift+Backspace" in a larger font or scale).
    double keyWidth = keyColumnWidth * s;
    for (const auto& group : groups)
        for (const auto& source : group.second)
            for (const QSizeF& size : capsOf(source).second)
                keyWidth = std::max(keyWidth, size.width());

    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& [section, entries] = groups[g];
        double rowsLeft = left;
        double rowsRight = right;
        double boxTop = y;
        // Only search results get headings and boxes. The rows are then inset by 12 on both sides,
        // and `boxTop` moves below the heading so that the box encloses the rows alone.
        if (searching) {
            y += (g == 0 ? 4 : 22) * s;
            const QString title = KeymapSections::title(strings, section);
            const QSizeF text = measure(title, 13 * s, true);
            layout.headers.push_back({QRectF(left + 4 * s, y, text.width() + 20 * s, text.height()), title,
                                      KeymapSections::symbol(section)});
            y += text.height() + 8 * s;
            boxTop = y;
            rowsLeft = left + 12 * s;
            rowsRight = right - 12 * s;
            y += 2 * s;
        }
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const auto& source = entries[e];
            Entry entry;
            if (e > 0) {
                entry.dividerY = y;
                entry.dividerLeft = rowsLeft;
                entry.dividerRight = rowsRight;
            }
            y += 7 * s;
            // The height is not known until the caps are wrapped; it is filled in below.
            entry.keyColumn = QRectF(rowsLeft, y, keyWidth, 0);
            const auto [texts, sizes] = capsOf(source);
            double keyHeight = 0;
            if (texts.empty()) {
                entry.unassigned = true;
                keyHeight = measure(strings.say("keymapUnassigned"), 12 * s, false).height();
            } else {
                const auto rows =
                    FlowRow::arrange(balancedWidth(keyWidth, sizes, capSpacing * s), sizes, capSpacing * s);
                const auto frames = FlowRow::place(rows, sizes, QPointF(rowsLeft, y), capSpacing * s);
                for (std::size_t i = 0; i < texts.size(); ++i)
                    entry.caps.push_back({frames[i], texts[i], isWordCap(texts[i])});
                keyHeight = FlowRow::size(rows, capSpacing * s).height();
            }
            entry.keyColumn.setHeight(keyHeight);
            const double textLeft = rowsLeft + keyWidth + 16 * s;
            // The mark needs a gap of 6 and a dot of 5, which is taken from the text's width so
            // that it stays inside the row.
            const double markRoom = source.onScreen ? 0 : 11 * s;
            // At scale 1 and width 520, outside a search with the narrowest key column, the text
            // runs from 168 to 496, which is 328 wide. The floor of 10 keeps the division below
            // from meeting zero or a negative width.
            const double textWidth = std::max(10.0, rowsRight - textLeft - markRoom);
            entry.text = strings.say(source.action.toLatin1().constData());
            if (notes)
                for (const auto& token : source.keys)
                    if (const std::optional<QString> note = notes(token))
                        entry.text += QStringLiteral(" \u00B7 ") + *note;
            const QSizeF textSize = measure(entry.text, 13 * s, false);
            // The line count comes from the unwrapped width: a text of 400 in 328 counts as two
            // lines. An empty text still takes one.
            const double lines = std::max(1.0, std::ceil(textSize.width() / textWidth));
            entry.textFrame = QRectF(textLeft, y + 2 * s, textWidth, textSize.height() * lines);
            entry.onlyHere = !source.onScreen;
            if (entry.onlyHere) {
                // The mark follows the text's end on a single line, or the right edge of the
                // text's frame once it wraps. Its height is that of the first line in both cases.
                const double textEnd = textLeft + std::min(textSize.width(), textWidth);
                entry.markCentre = QPointF(textEnd + 6 * s + 2.5 * s, y + 2 * s + textSize.height() / 2);
            }
            // The taller of the two columns sets the row's height; the extra 2 is the offset at
            // which the text starts.
            y += std::max(keyHeight, entry.textFrame.height() + 2 * s) + 7 * s;
            layout.entries.push_back(std::move(entry));
        }
        if (searching) {
            y += 2 * s;
            layout.boxes.emplace_back(left, boxTop, right - left, y - boxTop);
        }
    }
    layout.height = y + 24 * s;
    return layout;
}

} // namespace pelk
