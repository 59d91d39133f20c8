/*
 * Paints diagonal stripes and an optional label into a rectangle, either as a widget or straight
 * onto a caller's painter. The static paint does the drawing from its arguments alone; paintEvent
 * hands it the widget's rectangle, label, palette and scale.
 */
#include "app/Design/Widgets/StripedPlaceholder.h"

#include "app/Design/Palette.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pelk {

StripedPlaceholder::StripedPlaceholder(QWidget* parent) : QWidget(parent) { }

void StripedPlaceholder::setLabel(const std::optional<QString>& label)
{
    m_label = label;
    update();
}

std::vector<double> StripedPlaceholder::stripeStarts(double width, double height, double scale)
{
    // A stripe runs as far right as it rises, so starting at −height covers the upper left corner:
    // 20 × 10 at scale 1 gives −10, −2, 6 and 14. `scale` must be above zero, or x would never
    // advance to the width.
    std::vector<double> starts;
    const double step = 8 * scale;
    for (double x = -height; x < width; x += step)
        starts.push_back(x);
    return starts;
}

void StripedPlaceholder::paint(QPainter& painter, QRectF rect, const std::optional<QString>& label,
                               const Palette& palette, double scale)
{
    painter.save();
    // Stripes overrun the rectangle on both sides; intersecting cuts them off and keeps a clip the
    // caller has set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath stripes;
    const double h = rect.height();
    for (const double x : stripeStarts(rect.width(), h, scale)) {
        stripes.moveTo(rect.left() + x, rect.bottom());
        stripes.lineTo(rect.left() + x + h, rect.top());
    }
    painter.setPen(QPen(toQColor(palette.placeholderStripe), 4 * scale));
    painter.drawPath(stripes);
    if (label) {
        const QFont font = Design::font(9.5 * scale, QFont::Normal, Design::FontDesign::monospaced);
        const QFontMetricsF metrics(font);
        const double side = 8 * scale;
        // The label's line keeps 8 scaled points from the left, right and bottom edges; longer
        // text ends in an ellipsis.
        const QRectF line(rect.left() + side, rect.bottom() - side - metrics.height(), rect.width() - 2 * side,
                          metrics.height());
        painter.setFont(font);
        painter.setPen(toQColor(palette.muted));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(*label, Qt::ElideRight, line.width()));
    }
    painter.restore();
}

void StripedPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_label, DesignContext::paletteFor(this), DesignContext::scaleFor(this));
}

} // namespace pelk
