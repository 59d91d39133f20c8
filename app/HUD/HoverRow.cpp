#include "app/HUD/HoverRow.h"

#include <QEnterEvent>

namespace pelk {

HoverRow::HoverRow(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HoverRow::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void HoverRow::enterEvent(QEnterEvent*) { setHovering(true); }

void HoverRow::leaveEvent(QEvent*) { setHovering(false); }

} // namespace pelk
