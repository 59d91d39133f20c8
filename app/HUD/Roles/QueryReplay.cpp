/*
 * Brings a key typed elsewhere into the query in two steps: the search rows are reset at once, and
 * a job posted to the main queue then places the key's text.
 */
#include "app/HUD/Roles/QueryReplay.h"

#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/QueryFieldEditor.h"

#include "core/Platform/MainQueue.h"

#include <QPointer>

namespace pelk::QueryReplay {

namespace {

void replay(PanelActions& panel, const std::optional<KeyPress>& key)
{
    const QString typed = key ? key->characters : QString();
    QueryFieldEditor* editor = panel.queryFieldEditor();
    // Editing is asked about only after the focus attempt has succeeded.
    const bool editing = editor && editor->focusFirstTextField() && editor->isEditing();
    if (editing)
        editor->moveCaretToEnd();
    if (typed.isEmpty())
        return;
    if (!editing) {
        panel.setQuery(panel.query() + typed);
        return;
    }
    // Text is non-empty only when a key was given, so the key can be dereferenced here.
    if (editor->offerToInputMethod(*key))
        return;
    editor->insertAtCaret(typed);
}

} // namespace

void begin(const HUDActions& actions, MainQueue& queue, const std::optional<KeyPress>& key)
{
    begin(actions.panel, actions.lifetime, queue, key);
}

void begin(PanelActions& panel, QObject& lifetime, MainQueue& queue, const std::optional<KeyPress>& key)
{
    panel.resetSearchRows();
    // The panel is a plain pointer, touched only while the lifetime object exists, so it must live
    // at least as long.
    queue.post([panel = &panel, alive = QPointer<QObject>(&lifetime), key] {
        if (alive)
            replay(*panel, key);
    });
}

} // namespace pelk::QueryReplay
