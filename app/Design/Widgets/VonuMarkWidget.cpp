/*
 * Strokes the mark's curves into a pixmap and copies that to the screen until something it depends
 * on changes. The setters store a value and ask for a repaint; paintEvent compares the current
 * inputs with those of the kept pixmap and calls paint if one differs. An input added to the
 * drawing must therefore join DrawnAs too, or the old picture would stay.
 */
#include "app/Design/Widgets/VonuMarkWidget.h"

#include "app/Design/Strings.h"
#include "app/Design/VonuMark.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace pelk {

VonuMarkWidget::VonuMarkWidget(const Strings& strings, QWidget* parent) : QWidget(parent), m_strings(strings)
{
    setAccessibleName(m_strings.say("logoAccessibilityLabel"));
}

void VonuMarkWidget::setColour(QColor colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void VonuMarkWidget::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    update();
}

void VonuMarkWidget::setBlinking(bool blinking)
{
    if (blinking == m_blinking)
        return;
    m_blinking = blinking;
    update();
}

// The aspect is height over width: 0.72 would make a width of 20 give 14.
int VonuMarkWidget::heightForWidth(int width) const { return int(std::lround(width * VonuMark::aspect())); }

QSize VonuMarkWidget::sizeHint() const { return QSize(20, heightForWidth(20)); }

void VonuMarkWidget::paint(QPainter& painter, QSizeF size, QColor colour, double lineWidth, bool blinking)
{
    const VonuMarkGeometry geometry = VonuMark::layout(size, lineWidth, blinking);
    QPen pen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const VonuMarkGeometry::Face& face : geometry.faces) {
        // Each curve starts where the last one ended; closing the path joins its two ends instead
        // of capping them.
        QPainterPath path(face.start);
        for (const VonuMarkGeometry::Curve& curve : face.curves)
            path.quadTo(curve.control, curve.end);
        path.closeSubpath();
        painter.drawPath(path);
    }
    for (const VonuMarkGeometry::EyeFrame& eye : geometry.eyes) {
        // A shut eye is a line stroked with the pen, an open one a filled ellipse without an
        // outline.
        if (geometry.eyesShut) {
            painter.drawLine(geometry.shutLine(eye));
            continue;
        }
        QPainterPath ellipse;
        ellipse.setFillRule(Qt::WindingFill);
        ellipse.addEllipse(VonuMarkGeometry::openEye);
        // Carries the ellipse shared by the eyes into this eye's frame: a point (x, y) lands on c
        // + x·u + y·v, so (1, 0) lands on c + u.
        const QTransform toCanvas(eye.u.x(), eye.u.y(), eye.v.x(), eye.v.y(), eye.c.x(), eye.c.y());
        painter.fillPath(toCanvas.map(ellipse), colour);
    }
    painter.restore();
}

void VonuMarkWidget::paintEvent(QPaintEvent*)
{
    const DrawnAs wanted{size(), m_colour, m_lineWidth, m_blinking, devicePixelRatioF()};
    if (m_drawn.isNull() || wanted != m_drawnAs) {
        // Sized in device pixels: 20 × 14 at ratio 2 makes 40 × 28. With the ratio set before the
        // painter opens, paint still works in widget coordinates.
        QPixmap drawn(size() * wanted.ratio);
        drawn.setDevicePixelRatio(wanted.ratio);
        drawn.fill(Qt::transparent);
        QPainter canvas(&drawn);
        paint(canvas, QSizeF(size()), m_colour, m_lineWidth, m_blinking);
        // The painter must let go of the pixmap before it is moved from.
        canvas.end();
        m_drawn = std::move(drawn);
        m_drawnAs = wanted;
    }
    QPainter painter(this);
    painter.drawPixmap(QPoint(), m_drawn);
}

void VonuMarkWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(m_strings.say("logoAccessibilityLabel"));
    QWidget::changeEvent(event);
}

} // namespace pelk
