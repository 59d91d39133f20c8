/*
 * Shows the trash and restores or permanently deletes the cards in it. The actions change the
 * store first and then call refreshTrash, which rebuilds the rows or leaves the screen once
 * nothing is left. The permanent deletions take two calls: the first arms the shared state and
 * shows a warning, the second deletes. When the store fails, a flash says so and the rows stay.
 */
#include "app/HUD/Roles/ListController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"

#include <algorithm>

namespace pelk {

namespace {

// A null list counts as empty, so callers may dereference it once this is false.
bool isEmpty(const TrashList& trash) { return !trash || trash->empty(); }

} // namespace

void ListController::showTrash()
{
    if (isEmpty(m_store.trashed())) {
        m_panel.flash(m_env.strings.say("trashIsEmpty"), false, flashSeconds);
        return;
    }
    m_state.setScreen(HUDScreen::trash);
    m_state.setOpenCardID(std::nullopt);
    m_state.setRows(HUDRowList(m_store.trashRows()));
    m_state.setSelectedIndex(0);
    m_state.setFooterMessage(std::nullopt);
    // A deletion armed on the screen just left must not carry over to this one.
    m_state.disarm();
    m_state.normalizeSelection(1);
}

void ListController::restoreSelection()
{
    const std::optional<HUDRow> row = selectedRow();
    const auto* trashed = row ? row->as<HUDRow::Trashed>() : nullptr;
    if (!trashed)
        return;
    const StashCard& card = trashed->trashed->card;
    if (!m_store.restore(card.id)) {
        m_panel.flash(m_env.strings.say("couldNotRestore"), false, flashSeconds);
        return;
    }
    refreshTrash(m_env.strings.say("restored", QString::fromStdString(card.title)));
}

void ListController::purgeSelection()
{
    const std::optional<HUDRow> row = selectedRow();
    const auto* trashed = row ? row->as<HUDRow::Trashed>() : nullptr;
    if (!trashed)
        return;
    const StashCard& card = trashed->trashed->card;
    const QString title = QString::fromStdString(card.title);
    // The armed state holds a card id, so a warning given for one card does not let the next press
    // delete another; that press arms the other card instead.
    if (m_state.purgeArmed() != card.id) {
        armWith(m_env.strings.say("armPurge", title), [&] { m_state.setPurgeArmed(card.id); });
        return;
    }
    // Disarmed before the attempt, so after a failure both presses are needed again.
    m_state.disarm();
    if (!m_store.purge(card.id)) {
        m_panel.flash(m_env.strings.say("couldNotDeleteCard"), false, flashSeconds);
        return;
    }
    refreshTrash(m_env.strings.say("deletedPermanently", title));
}

void ListController::emptyTrash()
{
    if (isEmpty(m_store.trashed()))
        return;
    // Kept apart from purgeArmed: a press that confirms one card's deletion cannot empty the
    // trash.
    if (!m_state.emptyTrashArmed()) {
        const auto count = static_cast<std::int64_t>(m_store.trashed()->size());
        armWith(m_env.strings.say("armEmptyTrash", m_env.strings.say("cards", Strings::Count{count})),
                [&] { m_state.setEmptyTrashArmed(true); });
        return;
    }
    m_state.disarm();
    if (!m_store.emptyTrash()) {
        m_panel.flash(m_env.strings.say("couldNotEmptyTrash"), false, flashSeconds);
        return;
    }
    refreshTrash(m_env.strings.say("trashEmptied"));
}

void ListController::refreshTrash(const QString& message)
{
    if (isEmpty(m_store.trashed())) {
        m_panel.backToSearch(std::nullopt, std::nullopt);
    } else {
        const int remembered = m_state.selectedIndex();
        m_state.setRows(HUDRowList(m_store.trashRows()));
        // If 4 rows remain, last is 3: a remembered 4 becomes 3, a remembered 1 stays.
        const int last = static_cast<int>(m_state.rows().size()) - 1;
        m_state.setSelectedIndex(std::min(remembered, last));
        m_state.normalizeSelection(1);
    }
    m_panel.flash(message, false, flashSeconds);
}

} // namespace pelk
