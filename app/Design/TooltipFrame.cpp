/*
 * Works out where a tooltip window goes around its control, where the text sits inside it, and
 * which colours it takes in a dark or light scheme.
 */
#include "app/Design/TooltipFrame.h"

#include <cmath>

namespace pelk {

QRectF tooltipFrame(QRectF anchor, QSizeF fitting, std::optional<QRectF> screen)
{
    // With no screen the anchor is the area, so the place below always fails the bottom test and
    // the tooltip goes above.
    const QRectF area = screen.value_or(anchor);
    // A text 100.2 wide gives 101 + 14 = 115, so rounding never cuts the text short.
    const double width = std::ceil(fitting.width()) + 2 * TooltipMetrics::insetX;
    const double height = std::ceil(fitting.height()) + 2 * TooltipMetrics::insetY;
    const double margin = TooltipMetrics::screenMargin;

    double x = anchor.center().x() - width / 2;
    if (x <= area.left() + margin)
        x = area.left() + margin;
    // Checked second so that a tooltip wider than the screen keeps its
    // right end, where the control usually is, in view.
    if (area.right() - width - margin < x)
        x = area.right() - width - margin;

    double y = anchor.bottom() + TooltipMetrics::gap;
    if (y + height > area.bottom() - margin)
        y = anchor.top() - TooltipMetrics::gap - height;
    return QRectF(x, y, width, height);
}

QRectF tooltipLabelFrame(QSizeF fitting)
{
    return QRectF(QPointF(TooltipMetrics::insetX, TooltipMetrics::insetY), fitting);
}

TooltipColours TooltipColours::forScheme(bool dark)
{
    if (dark)
        return {rgba(0x2E2E30), rgba(0xFFFFFF, 0.88), rgba(0xFFFFFF, 0.16)};
    return {rgba(0xF5F5F5), rgba(0x000000, 0.85), rgba(0x000000, 0.14)};
}

} // namespace pelk
