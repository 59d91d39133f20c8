/*
 * Provides two deferred reactions for the panel, a delayed dismissal and the report that ends a
 * scratch intake; both check a weak pointer before touching the panel.
 */
#include "app/HUD/HUDCallbacks.h"

#include "app/Design/Strings.h"
#include "app/HUD/HUDActions.h"

namespace pelk::HUDCallbacks {

MainQueue::Pending closeAfter(HUDActions& actions, MainQueue& queue, double delay)
{
    return queue.postAfter(MainQueue::Seconds(delay),
                           [weak = QPointer<HUDActions>(&actions), generation = actions.dismissGeneration()] {
                               // The generation captured at posting must still match: if it went
                               // from 4 to 5 meanwhile, this late close does nothing.
                               if (weak && weak->dismissGeneration() == generation)
                                   weak->dismiss(true, false);
                           });
}

void settleScratchIntake(const QPointer<HUDActions>& actions, const QString& displayName,
                         const std::function<void()>& followUp, std::int64_t kept,
                         const std::optional<QString>& message)
{
    // Runs before the pointer check, so the follow-up happens even when the panel is gone.
    if (followUp)
        followUp();
    if (!actions)
        return;
    if (kept < 1) {
        actions->flash(message.value_or(Strings::say("couldNotPutInScratch")), false, HUDActions::flashSeconds);
        return;
    }
    actions->flash(Strings::say("copiedToScratch", displayName), false, HUDActions::flashSeconds);
    actions->refreshDefaultList();
}

} // namespace pelk::HUDCallbacks
