/*
 * Notes activity on each call; ends the hover watch once only.
 */
#include "app/HUD/State/WatchActions.h"

namespace pelk {

void WatchActions::noteInteraction()
{
    noteActivity();
    if (openedByHover() && !userInteracted()) {
        setUserInteracted(true);
        stopHoverWatch();
    }
}

} // namespace pelk
