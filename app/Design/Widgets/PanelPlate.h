#pragma once

#include "app/Design/Palette.h"

#include <QRectF>
#include <QSizeF>

namespace pelk {

// The two choices a panel button's caller makes: a solid plate in the
// action colour (primary) or a faint accent tint, at the normal or small size.
struct PanelButtonStyle {
    bool primary = false;
    bool small = false;
};

// A panel button's lengths at interface size `factor`, in logical pixels.
struct PanelPlateMetrics {
    double fontSize;
    double horizontalInset;
    double verticalInset;
    double radius;

    // The plate around a label of `labelSize`.
    QSizeF plateSize(QSizeF labelSize) const;
};

PanelPlateMetrics panelPlateMetrics(PanelButtonStyle style, double factor);

// How a panel button is drawn in one state. The plate is lit while the
// pointer is on it and the button is enabled; `opacity` applies to the plate
// and its label as one.
struct PanelPlateLook {
    Rgba fill;
    Rgba text;
    double opacity;
};

PanelPlateLook panelPlateLook(PanelButtonStyle style, const Palette& palette, bool hovering, bool enabled,
                              bool pressed);

// The plate of `plateSize` centred in `bounds` (the widget may be laid out
// larger than the plate), shrunk to fit if it is smaller.
QRectF centredPlate(QRectF bounds, QSizeF plateSize);

// `colour` with its opacity multiplied by `opacity`.
Rgba withOpacity(Rgba colour, double opacity);

} // namespace pelk
