/*
 * Turns a symbol name into line art and paints it at the size asked for. `unitPath` builds the
 * shape in a unit square and reports whether it is a solid one; `paintPanelSymbol` maps that path
 * onto a centred square in the box and then strokes it or fills it. Stroke widths are set after
 * the mapping, so they follow the final size and not the unit coordinates. No state is kept
 * between calls.
 */
#include "app/HUD/PanelSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pelk {

namespace {

// Every symbol is drawn in a unit square (0..1 both ways), stroked.
QPainterPath unitPath(const QString& name, bool& filled)
{
    // Names are compared whole, so "plus" does not catch "plus.rectangle" and the order of the
    // branches does not matter.
    QPainterPath p;
    // Reset on each call; the "checkmark.circle.fill" branch alone sets it.
    filled = false;
    if (name == QLatin1String("plus")) {
        p.moveTo(0.5, 0.1);
        p.lineTo(0.5, 0.9);
        p.moveTo(0.1, 0.5);
        p.lineTo(0.9, 0.5);
    } else if (name == QLatin1String("gearshape")) {
        // Eight teeth, 45 degrees apart, run from the rim at radius 0.3 out to 0.46: the first
        // goes from (0.8, 0.5) to (0.96, 0.5).
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            p.moveTo(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a));
            p.lineTo(0.5 + 0.46 * std::cos(a), 0.5 + 0.46 * std::sin(a));
        }
        p.addEllipse(QPointF(0.5, 0.5), 0.3, 0.3);
        p.addEllipse(QPointF(0.5, 0.5), 0.12, 0.12);
    } else if (name == QLatin1String("note.text")) {
        p.addRoundedRect(QRectF(0.12, 0.1, 0.76, 0.8), 0.12, 0.12);
        for (double y : {0.34, 0.5, 0.66}) {
            p.moveTo(0.28, y);
            // The exact comparison holds because `y` comes from the same literal in the list; it
            // makes the last text line shorter.
            p.lineTo(y == 0.66 ? 0.55 : 0.72, y);
        }
    } else if (name == QLatin1String("pencil")) {
        p.moveTo(0.16, 0.84);
        p.lineTo(0.22, 0.62);
        p.lineTo(0.7, 0.14);
        p.lineTo(0.86, 0.3);
        p.lineTo(0.38, 0.78);
        p.closeSubpath();
        p.moveTo(0.6, 0.24);
        p.lineTo(0.76, 0.4);
    } else if (name == QLatin1String("lock.shield")) {
        p.moveTo(0.5, 0.06);
        p.cubicTo(0.65, 0.16, 0.8, 0.18, 0.88, 0.18);
        p.cubicTo(0.88, 0.6, 0.72, 0.82, 0.5, 0.94);
        p.cubicTo(0.28, 0.82, 0.12, 0.6, 0.12, 0.18);
        p.cubicTo(0.2, 0.18, 0.35, 0.16, 0.5, 0.06);
        p.addRect(QRectF(0.36, 0.46, 0.28, 0.2));
        p.moveTo(0.41, 0.46);
        // Angles grow anticlockwise in Qt, so -180 from the left side sweeps over the top, making
        // the shackle from x 0.41 to 0.59.
        p.arcTo(QRectF(0.41, 0.32, 0.18, 0.26), 180, -180);
    } else if (name == QLatin1String("rectangle.topthird.inset.filled")) {
        p.addRoundedRect(QRectF(0.06, 0.16, 0.88, 0.68), 0.1, 0.1);
        p.addRect(QRectF(0.16, 0.26, 0.68, 0.14));
    } else if (name == QLatin1String("hand.wave")) {
        for (int i = 0; i < 4; ++i) {
            // Fingers stand at x 0.3, 0.43, 0.56 and 0.69. The palm's curve below starts and ends
            // at the first and last of these, so a change of spacing must move it too.
            const double x = 0.3 + i * 0.13;
            p.moveTo(x, 0.7);
            p.lineTo(x, 0.2 + (i == 0 || i == 3 ? 0.08 : 0));
        }
        p.moveTo(0.3, 0.7);
        p.cubicTo(0.3, 0.92, 0.69, 0.92, 0.69, 0.7);
        p.moveTo(0.3, 0.62);
        p.lineTo(0.14, 0.48);
    } else if (name == QLatin1String("archivebox")) {
        p.addRect(QRectF(0.08, 0.16, 0.84, 0.2));
        p.addRect(QRectF(0.14, 0.36, 0.72, 0.5));
        p.moveTo(0.4, 0.52);
        p.lineTo(0.6, 0.52);
    } else if (name == QLatin1String("rectangle.stack")) {
        p.addRoundedRect(QRectF(0.1, 0.34, 0.8, 0.56), 0.08, 0.08);
        p.moveTo(0.18, 0.24);
        p.lineTo(0.82, 0.24);
        p.moveTo(0.26, 0.12);
        p.lineTo(0.74, 0.12);
    } else if (name == QLatin1String("doc.on.doc")) {
        p.addRoundedRect(QRectF(0.3, 0.08, 0.56, 0.66), 0.08, 0.08);
        // The rear sheet is left open where the front one covers it: it starts on the front
        // sheet's left edge and ends on its bottom edge.
        p.moveTo(0.3, 0.26);
        p.lineTo(0.14, 0.26);
        p.lineTo(0.14, 0.92);
        p.lineTo(0.66, 0.92);
        p.lineTo(0.66, 0.74);
    } else if (name == QLatin1String("plus.rectangle")) {
        p.addRoundedRect(QRectF(0.06, 0.16, 0.88, 0.68), 0.1, 0.1);
        p.moveTo(0.5, 0.32);
        p.lineTo(0.5, 0.68);
        p.moveTo(0.32, 0.5);
        p.lineTo(0.68, 0.5);
    } else if (name == QLatin1String("lightbulb")) {
        p.moveTo(0.38, 0.68);
        p.cubicTo(0.38, 0.54, 0.2, 0.5, 0.2, 0.34);
        p.cubicTo(0.2, 0.1, 0.8, 0.1, 0.8, 0.34);
        p.cubicTo(0.8, 0.5, 0.62, 0.54, 0.62, 0.68);
        p.closeSubpath();
        p.moveTo(0.4, 0.8);
        p.lineTo(0.6, 0.8);
        p.moveTo(0.44, 0.92);
        p.lineTo(0.56, 0.92);
    } else if (name == QLatin1String("externaldrive.badge.checkmark")) {
        p.addRoundedRect(QRectF(0.06, 0.4, 0.7, 0.4), 0.1, 0.1);
        p.moveTo(0.16, 0.6);
        p.lineTo(0.3, 0.6);
        p.moveTo(0.62, 0.26);
        p.lineTo(0.74, 0.38);
        p.lineTo(0.94, 0.12);
    } else if (name == QLatin1String("checkmark")) {
        p.moveTo(0.14, 0.54);
        p.lineTo(0.4, 0.8);
        p.lineTo(0.86, 0.2);
    } else if (name == QLatin1String("checkmark.circle.fill")) {
        // The path holds just the disc; the caller adds the white tick.
        filled = true;
        p.addEllipse(QPointF(0.5, 0.5), 0.44, 0.44);
    } else {
        p.addEllipse(QPointF(0.5, 0.5), 0.4, 0.4);
    }
    return p;
}

} // namespace

void paintPanelSymbol(QPainter& painter, const QString& name, QRectF box, QColor colour, double pointSize)
{
    // A 20 by 16 box with `pointSize` 13 gives min(20, 16, 14.95), a side of 14.95.
    const double side = std::min({box.width(), box.height(), pointSize * 1.15});
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    bool filled = false;
    const QPainterPath unit = unitPath(name, filled);
    QTransform toBox;
    // Qt applies the later call to the points first: they are scaled, then moved, so (0.5, 0.5)
    // lands on the box's centre.
    toBox.translate(square.left(), square.top());
    toBox.scale(side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(toBox.map(unit));
        QPainterPath tick;
        tick.moveTo(0.3, 0.52);
        tick.lineTo(0.45, 0.66);
        tick.lineTo(0.7, 0.36);
        painter.setPen(QPen(Qt::white, std::max(1.0, side * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without this the disc's brush would also fill the area the open tick encloses.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(toBox.map(tick));
    } else {
        // The line is never thinner than 1: a side of 10 would give 0.85 and gets 1, a side of 20
        // gets 1.7.
        painter.setPen(QPen(colour, std::max(1.0, side * 0.085), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(toBox.map(unit));
    }
    painter.restore();
}

} // namespace pelk
