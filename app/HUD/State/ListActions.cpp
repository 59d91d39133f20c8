/*
 * Combines the virtual calls of the list and panel interfaces into two shared operations, a check
 * on the selection and a copy, keeping no state here.
 */
#include "app/HUD/State/ListActions.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/HUDOnboarding.h"

namespace pelk {

bool ListActions::selectionCanPreview() const
{
    const std::optional<HUDRow> row = selectedRow();
    return (row && row->is<HUDRow::ExternalFile>()) || selectedAttachment().has_value();
}

void copySelectedText(const Strings& strings, ListActions& list, PanelActions& panel, const QString& text,
                      const StashField* valueOf, HUDOnboarding& onboarding)
{
    // A null `valueOf` ends the test early, so text from a name or title is copied unmarked.
    list.copyText(text, valueOf && valueOf->isSensitive);
    if (valueOf) {
        onboarding.copiedField();
        list.recordUse(valueOf->id);
    }
    panel.flash(strings.say("copied"), false, PanelActions::flashSeconds);
}

} // namespace pelk
