/*
 * Builds shared panel behaviour out of the interface's own smaller calls: counting an interaction,
 * judging the selection, leaving templates, replaying a clicked shortcut and copying text. The
 * methods reach the panel's state only through those calls, so they keep none of their own.
 */
#include "app/HUD/HUDActions.h"

#include "app/Design/Strings.h"
#include "app/Model/HUDOnboarding.h"
#include "app/Platform/KeyCodes.h"

#include "core/Platform/ScopeExit.h"

namespace pelk {

void HUDActions::noteInteraction()
{
    noteActivity();
    // The hover watch ends at the first interaction after a hover opening; the flag keeps later
    // interactions from stopping it again.
    if (openedByHover() && !userInteracted()) {
        setUserInteracted(true);
        stopHoverWatch();
    }
}

bool HUDActions::selectionIsOnScreen() const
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

bool HUDActions::selectionCanQuickLook() const
{
    const std::optional<HUDRow> row = selectedRow();
    return (row && row->is<HUDRow::ExternalFile>()) || selectedAttachment().has_value();
}

void HUDActions::leaveTemplates()
{
    if (templatesCameFrom() == HUDScreen::capture) {
        // The capture text stays as it was.
        setScreen(HUDScreen::capture);
        clearFooterMessage();
    } else {
        backToSearch(std::nullopt, std::nullopt);
    }
}

void HUDActions::performShortcut(const ShortcutChord& chord)
{
    const KeyPress key = chord.keyPress();
    setDeliveringClick(true);
    // Cleared on every way out, so that no later typed key passes for a click.
    const ScopeExit delivered([this] { setDeliveringClick(false); });
    if ((chord.modifiers & KeyCodes::command) != 0)
        handleKeyEquivalent(key);
    else
        handleKeyDown(key);
}

void HUDActions::copySelectedText(const QString& text, const StashField* valueOf, HUDOnboarding* onboarding)
{
    // Only the value of a sensitive field sets the second argument; text given without its field
    // never does.
    copyText(text, valueOf && valueOf->isSensitive);
    if (valueOf) {
        if (onboarding)
            onboarding->copiedField();
        recordUse(valueOf->id);
    }
    flash(Strings::say("copied"), false, flashSeconds);
}

} // namespace pelk
