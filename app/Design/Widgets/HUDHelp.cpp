#include "app/Design/Widgets/HUDHelp.h"

#include "app/Design/Widgets/HUDTooltip.h"

#include <QEvent>
#include <QWidget>

namespace pelk {

HUDHelp* HUDHelp::attach(QWidget* control, const QString& text, HUDTooltip& tooltip)
{
    return new HUDHelp(control, text, tooltip);
}

HUDHelp::HUDHelp(QWidget* control, const QString& text, HUDTooltip& tooltip)
    : QObject(control), m_control(control), m_text(text), m_tooltip(&tooltip)
{
    control->installEventFilter(this);
}

// Destroyed with its control, or alone when the control loses its help.
HUDHelp::~HUDHelp() { hideIfOwner(); }

bool HUDHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (m_tooltip)
            m_tooltip->schedule(m_text, m_control);
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        hideIfOwner();
        break;
    case QEvent::ParentChange:
        // Taken out of every window: the control is now a window of its own.
        if (!m_control->parentWidget())
            hideIfOwner();
        break;
    default:
        break;
    }
    return false;
}

void HUDHelp::hideIfOwner()
{
    if (m_tooltip && m_tooltip->owner() == m_control)
        m_tooltip->hide();
}

} // namespace pelk
