/*
 * Draws a filled star, either as a widget sized from the interface scale or through the static
 * paint into a box on another painter.
 */
#include "app/Design/Widgets/FavoriteMark.h"

#include "app/Design/Widgets/DesignContext.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pelk {

FavoriteMark::FavoriteMark(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FavoriteMark::setColour(QColor colour)
{
    m_colour = colour;
    update();
}

QSize FavoriteMark::sizeHint() const
{
    // Rounded up to hold the whole side: at scale 1.15 it is 12.65, so the hint is 13 by 13.
    const int s = int(std::ceil(side(DesignContext::scaleFor(this))));
    return QSize(s, s);
}

void FavoriteMark::paint(QPainter& painter, QRectF box, QColor colour)
{
    const double radius = std::min(box.width(), box.height()) / 2;
    // The star sits a little low in its box, as the symbol does, so that it
    // lines up with the text beside it.
    const QPointF centre = box.center() + QPointF(0, radius * 0.06);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart from straight up, alternate between tip and notch: a box 11
        // wide gives radii of 5.5 and 2.475.
        const double r = i % 2 == 0 ? radius : radius * 0.45;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline rounds the tips and reaches 0.06 of the radius beyond the path.
    painter.setPen(QPen(colour, radius * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPath(star);
    painter.restore();
}

void FavoriteMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double s = std::min(width(), height());
    paint(painter, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_colour);
}

} // namespace pelk
