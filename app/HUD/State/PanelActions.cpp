/*
 * Answers two questions about the panel's screens from what the implementing class reports, and
 * changes screens through its virtual methods.
 */
#include "app/HUD/State/PanelActions.h"

namespace pelk {

bool PanelActions::selectionIsOnScreen() const
{
    switch (screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
    case HUDScreen::allCards:
    case HUDScreen::card:
        return true;
    default:
        return false;
    }
}

void PanelActions::leaveTemplates()
{
    if (templatesCameFrom() == HUDScreen::capture) {
        // The capture text stays as it was.
        setScreen(HUDScreen::capture);
        clearFooterMessage();
    } else {
        // Names no row to stand on.
        backToSearch(std::nullopt, std::nullopt);
    }
}

} // namespace pelk
