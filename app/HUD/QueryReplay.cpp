/*
 * Carries a key press into the search field. The search rows are reset at once and the typing is
 * posted to the queue; when it runs, the text goes to the field's editor or, when none takes the
 * focus, onto the end of the query.
 */
#include "app/HUD/QueryReplay.h"

#include "app/HUD/HUDActions.h"
#include "app/HUD/QueryFieldEditor.h"

#include "core/Platform/MainQueue.h"

#include <QPointer>

namespace pelk::QueryReplay {

namespace {

void replay(HUDActions& actions, const std::optional<KeyPress>& key)
{
    const QString typed = key ? key->characters : QString();
    QueryFieldEditor* editor = actions.queryFieldEditor();
    const bool editing = editor && editor->focusFirstTextField() && editor->isEditing();
    if (editing)
        editor->moveCaretToEnd();
    if (typed.isEmpty())
        return;
    if (!editing) {
        actions.setQuery(actions.query() + typed);
        return;
    }
    // An editor that answers false, as QueryFieldView does, gets the characters inserted at its
    // caret instead.
    if (editor->offerToInputMethod(*key))
        return;
    editor->insertAtCaret(typed);
}

} // namespace

void begin(HUDActions& actions, MainQueue& queue, const std::optional<KeyPress>& key)
{
    actions.resetSearchRows();
    queue.post([weak = QPointer<HUDActions>(&actions), key] {
        if (weak)
            replay(*weak, key);
    });
}

} // namespace pelk::QueryReplay
