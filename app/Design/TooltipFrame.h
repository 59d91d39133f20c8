#pragma once

#include "app/Design/Palette.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace pelk {

// The HUD's tooltip window: its measures and where it goes. Lengths are
// logical pixels and follow the desktop's tooltips, so none is multiplied by
// the interface scale.
struct TooltipMetrics {
    // The text wraps at this width.
    static constexpr double maxTextWidth = 320;
    // The text's inset from the window's left and top edges.
    static constexpr double insetX = 7;
    static constexpr double insetY = 4;
    // Between the control and the tooltip.
    static constexpr double gap = 6;
    // The least distance from a screen edge.
    static constexpr double screenMargin = 4;
    static constexpr double cornerRadius = 5;
};

// The tooltip's window in global coordinates (y downwards) for a text of
// `fitting` size under the control at `anchor`, on `screen` (the anchor
// itself stands in for a missing screen). Centred under the control and kept
// 4 pixels inside the screen's sides, the right one winning when the
// tooltip is wider than the screen; above the control when it would pass
// the screen's bottom.
QRectF tooltipFrame(QRectF anchor, QSizeF fitting, std::optional<QRectF> screen);
// The text's frame inside that window.
QRectF tooltipLabelFrame(QSizeF fitting);

// The tooltip's colours under a light or a dark window. Our own pair rather
// than the desktop's tooltip palette: that one follows the system theme,
// while the tooltip must match the HUD window it belongs to whatever the
// system prefers.
struct TooltipColours {
    Rgba fill;
    Rgba text;
    Rgba edge;

    static TooltipColours forScheme(bool dark);
};

} // namespace pelk
