#pragma once

#include "app/HUD/RowLook.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace pelk {

// Drawing of the row models: their fonts, texts, plates and icons.
namespace RowPainting {

QFont font(const TextStyle& style);
// The text as QTextLayout should break it. QTextLayout breaks a line only
// at U+2028 and draws a line feed as nothing, where QFontMetrics, which
// sizes the rows, breaks at each line feed: each becomes U+2028, one unit
// for one, so positions into the text still hold.
QString withLineSeparators(QString text);
double lineHeight(const TextStyle& style);
double textWidth(const RowText& text);

// The text in `rect`, in its colour and opacity, cut as its model says,
// vertically centred when it fits on one line.
void paintText(QPainter& painter, const RowText& text, QRectF rect, const Palette& palette);
// The rounded plate behind a row.
void paintPlate(QPainter& painter, RowLook look, QRectF rect, PaletteRole role, const Palette& palette);
// An icon by its symbol name ("pencil", "trash", "star", "star.fill",
// "macwindow.on.rectangle", "rectangle.stack", "copy"), about 11 points tall,
// centred in `rect`.
void paintSymbol(QPainter& painter, RowLook look, const QString& symbol, QRectF rect, QColor color);
// A key hint: the large Return glyph and the rest, left to right from
// `rect`'s left edge; answers the width drawn.
double paintKeyHint(QPainter& painter, const KeyHintModel& hint, QRectF rect, const Palette& palette);
double keyHintWidth(const KeyHintModel& hint);
double paintRowKeyHint(QPainter& painter, const RowKeyHintModel& hint, QRectF rect, const Palette& palette);
double rowKeyHintWidth(const RowKeyHintModel& hint);

// The plate a lifted row is drawn on, and the lift's shadow below the row
// (radius 8, 3 down, at the row's own scale), which the row's parent draws
// around it.
void paintLiftedBacking(QPainter& painter, RowLook look, QRectF rect, const Palette& palette);
void setLiftShadow(QWidget& row, bool lifted, const Palette& palette);
// How many lifted rows' shadow images were made.
extern int madeLiftShadows;

// The ✕ that takes a waiting item away: monospaced 16 in `copyGlyph`.
RowText removeGlyph(RowLook look);
// The ✕ in `glyphRect` on its hover plate (outset 3, radius 4), lit while
// the pointer is on it.
void paintRemoveGlyph(QPainter& painter, RowLook look, QRectF glyphRect, bool hovering, const Palette& palette);
// A rounded rectangle's dashed border drawn inside its edge in `colour`:
// butt caps, miter joins (limit 10), from phase 0. The line keeps `lineWidth`
// at every scale; `dash` and `gap` are lengths already scaled.
void paintDashedBorder(QPainter& painter, QRectF rect, double radius, double lineWidth, double dash, double gap,
                       QColor colour);

// Whether a screen reader is running.
bool screenReaderActive();

} // namespace RowPainting

} // namespace pelk
