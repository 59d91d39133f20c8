/*
 * Paints a rounded plate around a control, growing the control's rectangle first and laying the
 * hover tint over the fill in the same shape.
 */
#include "app/Design/Widgets/HoverPlate.h"

#include "app/Design/Palette.h"
#include "app/Design/Widgets/Colors.h"

#include <QPainter>

namespace pelk {

// With an outset of 4, a 20 by 20 control at (10, 10) gets a 28 by 28 plate at (6, 6).
QRectF HoverPlate::plateRect(QRectF controlRect) const
{
    return controlRect.adjusted(-outset, -outset, outset, outset);
}

void paintHoverPlate(QPainter& painter, QRectF controlRect, const HoverPlate& plate, bool hovering,
                     const Palette& palette)
{
    const QRectF rect = plate.plateRect(controlRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate.fill);
    painter.drawRoundedRect(rect, plate.radius, plate.radius);
    if (plate.isLit(hovering)) {
        painter.setBrush(toQColor(palette.controlHover));
        painter.drawRoundedRect(rect, plate.radius, plate.radius);
    }
    painter.restore();
}

} // namespace pelk
