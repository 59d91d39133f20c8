#pragma once

#include "app/Design/Palette.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace pelk {

// What stands for the blur of the desktop behind a translucent panel. X11
// has no blur without a compositor's own protocol, so the layer is a frosted
// tint of the surface's colour: opaque when no compositor runs (the window
// cannot be see-through), and nearly opaque over a compositor, so that text
// on a translucent surface stays readable without a real blur.
struct BehindWindowBlur {
    // A compositing manager runs, so the panel's window may be translucent.
    bool translucent = false;

    // The tint the stand-in paints under a surface of `colour`.
    Rgba tint(Rgba colour) const;
    void paint(QPainter& painter, const QPainterPath& area, Rgba colour) const;
};

// A panel surface: the blur stand-in, only while `opacity` is below 1, then
// `colour` at `opacity` over it, filling `area`.
struct PanelSurface {
    Rgba colour;
    double opacity = 1;

    bool hasBlur() const { return opacity < 1; }
    void paint(QPainter& painter, const QPainterPath& area, const BehindWindowBlur& blur) const;
    void paint(QPainter& painter, QRectF area, const BehindWindowBlur& blur) const;
};

} // namespace pelk
