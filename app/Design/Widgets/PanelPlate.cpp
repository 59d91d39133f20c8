/*
 * Works out the measurements, colours and position of a panel button's plate from the arguments
 * alone, with no widget or stored state behind them, so a caller asks again whenever scale,
 * palette or button state changes.
 */
#include "app/Design/Widgets/PanelPlate.h"

#include <algorithm>

namespace pelk {

QSizeF PanelPlateMetrics::plateSize(QSizeF labelSize) const
{
    return {labelSize.width() + 2 * horizontalInset, labelSize.height() + 2 * verticalInset};
}

PanelPlateMetrics panelPlateMetrics(PanelButtonStyle style, double factor)
{
    if (style.small)
        return {10 * factor, 7 * factor, 2.5 * factor, 5 * factor};
    return {11.5 * factor, 12 * factor, 6 * factor, 7 * factor};
}

PanelPlateLook panelPlateLook(PanelButtonStyle style, const Palette& palette, bool hovering, bool enabled, bool pressed)
{
    const bool lit = hovering && enabled;
    PanelPlateLook look;
    if (style.primary) {
        look.fill = lit ? palette.actionHover : palette.action;
        look.text = palette.onAction;
    } else {
        look.fill = withOpacity(palette.accent, lit ? 0.16 : 0.09);
        look.text = palette.value;
    }
    // Disabled outranks pressed: a disabled button that is down gets 0.4, not 0.7.
    look.opacity = !enabled ? 0.4 : pressed ? 0.7 : 1.0;
    return look;
}

QRectF centredPlate(QRectF bounds, QSizeF plateSize)
{
    const QSizeF size(std::min(plateSize.width(), bounds.width()), std::min(plateSize.height(), bounds.height()));
    QRectF plate(QPointF(), size);
    plate.moveCenter(bounds.center());
    return plate;
}

Rgba withOpacity(Rgba colour, double opacity)
{
    // Scales the alpha the colour already has: 0.5 times 0.16 gives 0.08.
    colour.alpha *= opacity;
    return colour;
}

} // namespace pelk
