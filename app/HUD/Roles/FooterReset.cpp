#include "app/HUD/Roles/FooterReset.h"

#include "app/HUD/State/HUDActions.h"

#include <QPointer>

namespace pelk {

FooterReset::FooterReset(MainQueue& queue) : m_queue(queue) { }

FooterReset::~FooterReset() { cancel(); }

void FooterReset::start(const HUDActions& actions, double seconds) { start(actions.panel, actions.lifetime, seconds); }

void FooterReset::start(PanelActions& panel, QObject& lifetime, double seconds)
{
    cancel();
    m_pending = m_queue.postAfter(MainQueue::Seconds(seconds), [panel = &panel, alive = QPointer<QObject>(&lifetime)] {
        if (alive)
            panel->clearFooterMessage();
    });
}

void FooterReset::cancel()
{
    m_pending.cancel();
    m_pending = {};
}

} // namespace pelk
