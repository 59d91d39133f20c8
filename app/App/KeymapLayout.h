#pragma once

#include "app/Services/Keymap.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class Strings;

// The wrapping layout of key caps: items in order, a new row when the next
// one would pass the width; an item wider than the width gets a row of its
// own and is never shrunk.
namespace FlowRow {

struct Row {
    std::vector<std::size_t> items;
    double width = 0;
    double height = 0;
};

std::vector<Row> arrange(double width, const std::vector<QSizeF>& sizes, double spacing);
// The size the rows take: the widest row, the rows' heights with spacing
// between them.
QSizeF size(const std::vector<Row>& rows, double spacing);
// Each item's frame, rows from `origin` downwards, items top-aligned.
std::vector<QRectF> place(const std::vector<Row>& rows, const std::vector<QSizeF>& sizes, QPointF origin,
                          double spacing);

} // namespace FlowRow

// Where the keymap content draws everything, in points scaled by `scale`.
struct KeymapContentLayout {
    struct Cap {
        QRectF frame;
        QString text;
        bool isWord = false;
    };
    struct Entry {
        std::vector<Cap> caps;
        // "keymapUnassigned" in the key column when there is no cap.
        bool unassigned = false;
        QRectF keyColumn;
        QRectF textFrame;
        QString text;
        bool onlyHere = false;
        QPointF markCentre;
        // A divider above the entry, none for the first of a group.
        std::optional<double> dividerY;
        double dividerLeft = 0;
        double dividerRight = 0;
    };
    struct Header {
        QRectF frame;
        QString title;
        QString icon;
    };

    std::optional<QRectF> legend;
    std::optional<QRectF> noMatches;
    std::vector<Header> headers;
    std::vector<QRectF> boxes;
    std::vector<Entry> entries;
    double height = 0;

    // Measures a text at a point size (already scaled), bold or not.
    using Measure = std::function<QSizeF(const QString& text, double size, bool bold)>;
    // Measures a cap's text at a point size before the scale, which it
    // applies itself (the window typesets caps as key hints).
    using MeasureCap = std::function<QSizeF(const QString& text, double size, double scale)>;

    // Without `measureCap`, caps are measured as text, bold unless a word.
    // `notes` gives, for a key token, a note that follows the entry's text
    // (a hot key that is not available), none for most.
    static KeymapContentLayout build(const Strings& strings, const std::vector<KeymapGroup>& groups, bool searching,
                                     double width, double scale, const Keymap::Display& display, const Measure& measure,
                                     const MeasureCap& measureCap = {}, const Keymap::Display& notes = {});
    // A cap's point size before the scale.
    static double capSize(bool isWord) { return isWord ? 11 : 12; }
    // The caps' width and its wrapping.
    static constexpr double keyColumnWidth = 128;
    static constexpr double capSpacing = 4;
};

} // namespace pelk
