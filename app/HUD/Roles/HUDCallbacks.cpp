/*
 * Holds the work that is left for after an operation returns: closing the panel later, and
 * reporting how an intake into the scratch card went. Both check the controller's lifetime before
 * they touch the panel.
 */
#include "app/HUD/Roles/HUDCallbacks.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDActions.h"

namespace pelk::HUDCallbacks {

MainQueue::Pending closeAfter(const HUDActions& actions, MainQueue& queue, double delay)
{
    return closeAfter(actions.panel, actions.lifetime, queue, delay);
}

MainQueue::Pending closeAfter(PanelActions& panel, QObject& lifetime, MainQueue& queue, double delay)
{
    // The generation is read when the close is posted and compared when it runs: posted at 7 and
    // found at 8, the close does nothing.
    return queue.postAfter(MainQueue::Seconds(delay), [panel = &panel, alive = QPointer<QObject>(&lifetime),
                                                       generation = panel.dismissGeneration()] {
        if (alive && panel->dismissGeneration() == generation)
            panel->dismiss(true, false);
    });
}

void settleScratchIntake(const Strings& strings, PanelActions& panel, const QPointer<QObject>& alive,
                         const QString& displayName, const std::function<void()>& followUp, std::int64_t kept,
                         const std::optional<QString>& message)
{
    if (followUp)
        followUp();
    // Tested after the follow-up, so that a controller which went away during it is not touched.
    if (!alive)
        return;
    if (kept < 1) {
        panel.flash(message.value_or(strings.say("couldNotPutInScratch")), false, PanelActions::flashSeconds);
        return;
    }
    panel.flash(strings.say("copiedToScratch", displayName), false, PanelActions::flashSeconds);
    panel.refreshDefaultList();
}

} // namespace pelk::HUDCallbacks
