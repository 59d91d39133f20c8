/*
 * Notes activity each time, but marks the panel used only once.
 */
#include "app/HUD/WatchActions.h"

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
