/*
 * Changes the fields, flags and focus of the draft being edited. The draft lives in m_state:
 * methods that reshape it copy it, change the copy and hand it back whole through setDraft, while
 * smaller changes go through updateDraft. Focus names a field by id, not by position, so it
 * survives reordering but has to be looked up before an edit and set anew when its field is
 * removed. Moving the focus also disarms a pending warning and then lets applyEditFocus settle
 * where keys go.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/HUDWindow.h"
#include "app/HUD/State/WatchActions.h"

#include <algorithm>

namespace pelk {

namespace {

// The position of the field the focus names; none for any other focus.
std::optional<std::size_t> focusedField(const EditDraft& draft)
{
    if (!draft.focus.isField())
        return std::nullopt;
    for (std::size_t i = 0; i < draft.fields.size(); ++i)
        if (draft.fields[i].id == draft.focus.id())
            return i;
    return std::nullopt;
}

} // namespace

// The callback gets the field by reference and returns the message to flash. Without a draft, or
// with focus on something other than a field, it is not called and nothing is flashed.
void EditController::changeFocusedField(const std::function<QString(DraftField&)>& change)
{
    if (!m_state.draft())
        return;
    EditDraft draft = *m_state.draft();
    const std::optional<std::size_t> field = focusedField(draft);
    if (!field)
        return;
    const QString message = change(draft.fields[*field]);
    m_state.setDraft(std::move(draft));
    m_panel.flash(message, false, flashSeconds);
}

void EditController::setEditFocus(const EditFocus& focus)
{
    const std::optional<EditDraft>& draft = m_state.draft();
    // Setting the focus it already has does nothing, except while the card's delete is armed: then
    // the call goes on, so that the warning is dropped.
    if (!draft || (draft->focus == focus && !draft->deleteArmed))
        return;
    m_state.updateDraft([&](EditDraft& d) { d.focus = focus; });
    m_state.disarm();
    applyEditFocus();
}

void EditController::applyEditFocus()
{
    // Text lines take the keyboard themselves when their line is focused;
    // an attachment row has no text view, so keys must reach the tables.
    if (m_state.draft() && m_state.draft()->focus.kind() == EditFocus::Kind::attachment)
        m_desktop.window.clearFocus();
}

void EditController::addDraftField()
{
    m_state.updateDraft([](EditDraft& draft) {
        draft.fields.push_back(DraftField::blank());
        draft.focus = EditFocus::fieldName(draft.fields.back().id);
        draft.deleteArmed = false;
    });
}

void EditController::removeDraftField(const Uuid& fieldID)
{
    if (!m_state.draft())
        return;
    EditDraft draft = *m_state.draft();
    const auto found = std::find_if(draft.fields.begin(), draft.fields.end(),
                                    [&](const DraftField& field) { return field.id == fieldID; });
    if (found == draft.fields.end())
        return;
    const auto at = static_cast<std::size_t>(found - draft.fields.begin());
    draft.fields.erase(found);
    // The draft keeps at least one row. Focus goes to the row that moved into the gap, or to the
    // new last one: removing index 2 of 3 leaves two rows, and min(2, 1) is 1.
    if (draft.fields.empty())
        draft.fields.push_back(DraftField::blank());
    draft.focus = EditFocus::fieldName(draft.fields[std::min(at, draft.fields.size() - 1)].id);
    m_state.setDraft(std::move(draft));
}

void EditController::toggleDraftFavorite(bool wholeCard)
{
    if (!m_state.draft())
        return;
    EditDraft draft = *m_state.draft();
    // With wholeCard set, or with no field in focus, the flag of the card itself is toggled.
    // Either way just the draft changes, so the message speaks of what saving will do.
    const std::optional<std::size_t> field = wholeCard ? std::nullopt : focusedField(draft);
    QString message;
    if (field) {
        bool& flag = draft.fields[*field].isFavorite;
        flag = !flag;
        message = m_desktop.strings.say(flag ? "fieldFavoriteOnSave" : "notFieldFavoriteOnSave");
    } else {
        draft.isFavorite = !draft.isFavorite;
        message = m_desktop.strings.say(draft.isFavorite ? "favoriteOnSave" : "notFavoriteOnSave");
    }
    m_state.setDraft(std::move(draft));
    m_panel.flash(message, false, flashSeconds);
}

void EditController::toggleDraftSensitive()
{
    changeFocusedField([&strings = m_desktop.strings](DraftField& field) {
        field.isSensitive = !field.isSensitive;
        return strings.say(field.isSensitive ? "hiddenByDefault" : "shownByDefault");
    });
}

void EditController::cycleDraftFieldType(int step)
{
    changeFocusedField([&strings = m_desktop.strings, step](DraftField& field) {
        field.type = cycledFieldType(field.type, step);
        // A type picked by hand is settled even when it is plain text, which editDraft would
        // otherwise leave open to guessing on save.
        field.typeIsSettled = true;
        return strings.say("fieldTypeIsNow", strings.fieldTypeName(field.type));
    });
}

void EditController::moveDraftField(int step)
{
    if (!m_state.draft())
        return;
    // A step past either end gives an index that the overload below rejects, so the row stays put
    // and does not wrap around.
    if (const std::optional<std::size_t> field = focusedField(*m_state.draft()))
        moveDraftField(static_cast<int>(*field), static_cast<int>(*field) + step);
}

void EditController::moveDraftField(int from, int to)
{
    if (!m_state.draft())
        return;
    EditDraft draft = *m_state.draft();
    const int count = static_cast<int>(draft.fields.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    // Copied first, since erase destroys the original. The row is out of the list before it goes
    // back in, so "to" is its final index: moving 0 to 2 in A, B, C leaves B, C and then gives B,
    // C, A.
    DraftField moved = draft.fields[static_cast<std::size_t>(from)];
    draft.fields.erase(draft.fields.begin() + from);
    draft.fields.insert(draft.fields.begin() + to, moved);
    // If focus is already on the moved row it stays on the same part, name or value.
    if (!(draft.focus.isField() && draft.focus.id() == moved.id))
        draft.focus = EditFocus::fieldName(moved.id);
    m_state.setDraft(std::move(draft));
    applyEditFocus();
}

void EditController::moveEditFocus(int step)
{
    if (!m_state.draft())
        return;
    const std::vector<EditFocus> order = m_state.draft()->focusOrder();
    const auto found = std::find(order.begin(), order.end(), m_state.draft()->focus);
    if (found == order.end())
        return;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    const std::ptrdiff_t at = found - order.begin();
    // A C++ remainder takes the sign of the dividend, so count is added before the second one:
    // from position 0 of 5, step -1 gives -1, then 4, the last place.
    const std::ptrdiff_t next = ((at + step) % count + count) % count;
    if (next == at)
        return;
    m_state.updateDraft([&](EditDraft& d) { d.focus = order[static_cast<std::size_t>(next)]; });
    m_state.disarm();
    applyEditFocus();
}

bool EditController::handleEditFieldCommand(FieldCommand::Selector selector)
{
    // Noted before the switch, so a key that is not handled here still counts as interaction.
    m_watch.noteInteraction();
    switch (selector) {
    case FieldCommand::Selector::tab:
    case FieldCommand::Selector::returnKey:
        moveEditFocus(1);
        return true;
    case FieldCommand::Selector::backtab:
        moveEditFocus(-1);
        return true;
    case FieldCommand::Selector::escape:
        cancelEdit();
        return true;
    default:
        return false;
    }
}

} // namespace pelk
