#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pelk {

struct Palette;

// The rounded plate behind a small control that acts when clicked (a symbol,
// a short text, a key cap, a chip): it reaches `outset` beyond the control
// on every side, so it may overlap the neighbours, and is painted in `fill`
// with the palette's `controlHover` tint over it while the pointer is on the
// control itself (a HoverTracker on the control, not on the plate). With
// `isActive` false it never shows the tint.
struct HoverPlate {
    double outset = 0;
    double radius = 0;
    QColor fill = Qt::transparent;
    bool isActive = true;

    QRectF plateRect(QRectF controlRect) const;
    bool isLit(bool hovering) const { return hovering && isActive; }
};

// Paints `plate` around the control at `controlRect` (in the painter's
// coordinates): `fill`, then the tint when lit.
void paintHoverPlate(QPainter& painter, QRectF controlRect, const HoverPlate& plate, bool hovering,
                     const Palette& palette);

} // namespace pelk
