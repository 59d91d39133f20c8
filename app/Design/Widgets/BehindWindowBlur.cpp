/*
 * Fills a panel in up to two layers: a tint standing in for blur, then the surface's colour
 * thinned by its opacity.
 */
#include "app/Design/Widgets/BehindWindowBlur.h"

#include "app/Design/Widgets/Colors.h"

#include <QPainter>

#include <algorithm>

namespace pelk {

Rgba BehindWindowBlur::tint(Rgba colour) const
{
    // Replaces the colour's own alpha, whereas the top layer multiplies it: alpha 0.8 at opacity
    // 0.5 gives 0.4 there.
    colour.alpha = translucent ? 0.92 : 1.0;
    return colour;
}

void BehindWindowBlur::paint(QPainter& painter, const QPainterPath& area, Rgba colour) const
{
    painter.fillPath(area, toQColor(tint(colour)));
}

void PanelSurface::paint(QPainter& painter, const QPainterPath& area, const BehindWindowBlur& blur) const
{
    if (hasBlur())
        blur.paint(painter, area, colour);
    Rgba top = colour;
    top.alpha *= std::clamp(opacity, 0.0, 1.0);
    painter.fillPath(area, toQColor(top));
}

void PanelSurface::paint(QPainter& painter, QRectF area, const BehindWindowBlur& blur) const
{
    QPainterPath path;
    path.addRect(area);
    paint(painter, path, blur);
}

} // namespace pelk
