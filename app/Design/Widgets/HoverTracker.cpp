#include "app/Design/Widgets/HoverTracker.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace pelk {

HoverTracker::HoverTracker(QWidget* control, HitArea hitArea)
    : QObject(control), m_control(control), m_hitArea(std::move(hitArea))
{
    // Moves without a button held reach the control only with tracking on;
    // the filter sees them even while the control is disabled.
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        setHovering(inside(static_cast<QEnterEvent*>(event)->position()));
        break;
    case QEvent::MouseMove:
        setHovering(inside(static_cast<QMouseEvent*>(event)->position()));
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        setHovering(false);
        break;
    default:
        break;
    }
    return false;
}

bool HoverTracker::inside(QPointF position) const
{
    if (m_hitArea)
        return m_hitArea(position);
    return QRectF(m_control->rect()).contains(position);
}

void HoverTracker::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    Q_EMIT hoveringChanged(hovering);
}

} // namespace pelk
