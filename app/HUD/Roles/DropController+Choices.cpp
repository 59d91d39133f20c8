// Where a pending drop goes: the destination chips and their filter, the
// save into a chosen card, an item of the scratch card taken into a card,
// and the scratchpad's text and files put into the scratch card.
#include "app/HUD/Roles/DropController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/HUDCallbacks.h"
#include "app/HUD/State/DropChips.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

namespace {

// A null list reads as an empty one. The empty vector is static so that the returned reference
// outlives the call; otherwise the reference points into the caller's list and is good only as
// long as that list is.
const std::vector<SharedCard>& listOf(const CardList& cards)
{
    static const std::vector<SharedCard> none;
    return cards ? *cards : none;
}

bool cameFromScratch(const std::optional<PendingDrop>& drop) { return drop && drop->fromScratch; }

} // namespace

// --- Chips

const DropChoiceIndex& DropController::dropChoiceIndex() const
{
    // Folded once per published list: the store replaces the list on every
    // change, so its identity tells a stale index.
    const CardList& cards = m_store.cards();
    if (!m_dropChoiceIndex || m_dropChoiceIndex->cards() != cards)
        m_dropChoiceIndex = std::make_unique<DropChoiceIndex>(cards);
    // The reference is good only until a call that finds another list, since that call destroys
    // this index.
    return *m_dropChoiceIndex;
}

std::optional<int> DropController::scratchChipIndex() const
{
    return DropChips::scratchChip(listOf(m_store.cards()).size(), cameFromScratch(m_state.pendingDrop()));
}

// A chip number means something only for the current cards and the current origin of the drop:
// both are read anew on each call, so a number kept across a change in either may stand for
// another destination.
PendingDrop::Destination DropController::dropDestination(int chip) const
{
    return DropChips::destination(chip, listOf(m_store.cards()), cameFromScratch(m_state.pendingDrop()));
}

std::optional<int> DropController::dropChipIndex(const std::optional<PendingDrop::Destination>& destination) const
{
    return DropChips::index(destination, listOf(m_store.cards()), cameFromScratch(m_state.pendingDrop()));
}

std::optional<int> DropController::dropDestinationIndex() const
{
    const auto& drop = m_state.pendingDrop();
    return drop ? dropChipIndex(drop->destination) : std::nullopt;
}

bool DropController::dropDestinationIsGone() const
{
    const auto& drop = m_state.pendingDrop();
    if (!drop)
        return false;
    // saveDrop clears the destination when its card has vanished, so a drop without one counts as
    // gone, while no drop at all does not.
    if (!drop->destination)
        return true;
    if (drop->destination->kind != PendingDrop::Destination::Kind::card)
        return false;
    return m_store.card(drop->destination->cardID) == nullptr;
}

std::vector<int> DropController::dropChipOrder() const
{
    return DropChips::order(listOf(m_store.cards()).size(), cameFromScratch(m_state.pendingDrop()));
}

// Works from the stored drop, so a new query must be stored before this is called; without a drop
// the query is empty.
std::vector<int> DropController::dropChoices() const
{
    const auto& drop = m_state.pendingDrop();
    const QString query = drop ? trimmedQuery(drop->cardQuery) : QString();
    return dropChoiceIndex().choices(query, m_desktop.strings.say("scratchTitle"), cameFromScratch(drop));
}

// Does nothing while a save is running, so the destination on show stays the one being saved to.
void DropController::selectDropDestination(int chip)
{
    const auto& pending = m_state.pendingDrop();
    if (!pending || pending->isSaving)
        return;
    // The stored drop is changed through a copy that is set back whole.
    PendingDrop drop = *pending;
    drop.destination = dropDestination(chip);
    m_state.setPendingDrop(std::move(drop));
}

void DropController::setDropQuery(const QString& query)
{
    const auto& pending = m_state.pendingDrop();
    if (!pending || pending->isSaving || pending->cardQuery == query)
        return;
    PendingDrop drop = *pending;
    drop.cardQuery = query;
    m_state.setPendingDrop(std::move(drop));
    // Typing picks the first match; clearing keeps the choice.
    if (trimmedQuery(query).isEmpty())
        return;
    // Read after the new query is stored, since the choices are taken from it. When nothing
    // matches, the destination chosen before stays.
    const std::vector<int> choices = dropChoices();
    if (!choices.empty())
        selectDropDestination(choices.front());
}

// --- Saving into a chosen card

void DropController::saveDrop()
{
    const auto& pending = m_state.pendingDrop();
    if (!pending || pending->isSaving || !pending->destination)
        return;
    switch (pending->destination->kind) {
    case PendingDrop::Destination::Kind::newCard:
        createCardFromDrop();
        return;
    case PendingDrop::Destination::Kind::scratch:
        saveDropToScratch();
        return;
    case PendingDrop::Destination::Kind::card:
        break;
    }
    // Holds the card through this call, so that it can still be read after the state has been set.
    const SharedCard card = m_store.card(pending->destination->cardID);
    PendingDrop drop = *pending;
    if (!card) {
        // The card went meanwhile: the user picks again.
        drop.destination.reset();
        m_state.setPendingDrop(std::move(drop));
        return;
    }
    // Set before the store is asked: from here on a second save, a new destination and a new query
    // are all turned away.
    drop.isSaving = true;
    m_state.setPendingDrop(drop);
    const std::uint64_t generation = m_panel.dismissGeneration();
    const bool moved = prepareSaveIntoCard(drop, *card);
    // The result may come after the controller is gone, so it is held weakly, and the drop, the
    // card's id and its title are copied rather than read from the card then.
    QPointer<DropController> self = this;
    const Uuid cardID = card->id;
    const QString cardTitle = QString::fromStdString(card->title);
    m_store.attachWithResult(drop.attachments, cardID, false,
                             [self, drop, cardID, cardTitle, generation, moved](const AttachmentIntakeResult& result) {
                                 if (self)
                                     self->completeSaveIntoCard(drop, cardID, cardTitle, generation, moved, false,
                                                                result);
                             });
}

// --- The scratch card

void DropController::keepScratchItem(PendingDrop::ScratchItem item)
{
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return;
    // The field belongs to the item, so its value is copied before the item is moved into the
    // drop. An item without a text field leaves the drop's text as it is.
    if (const StashField* field = item.textField())
        drop->text = field->value;
    drop->fromScratch = std::move(item);
    // An item that came from the scratch card is not sent back there: that destination becomes a
    // new card.
    if (drop->destination && drop->destination->kind == PendingDrop::Destination::Kind::scratch)
        drop->destination = PendingDrop::Destination::newCard();
    keepWaiting(std::move(*drop));
}

void DropController::keepScratchpadText(const QString& text, const Uuid& handOver, std::function<void()> refused)
{
    // Everything below waits for the unlock, by which time the controller may be gone.
    QPointer<DropController> self = this;
    m_lock.unlock(std::move(refused), [self, text, handOver](bool unlocked) {
        if (!self || !unlocked)
            return;
        DropController& drops = *self;
        std::optional<PendingDrop> drop = drops.beginDrop();
        if (!drop) {
            // A hidden panel is brought up first, so that the message has somewhere to show.
            if (!drops.m_host.isShown())
                drops.m_host.showSearch(false);
            drops.m_panel.flash(drops.m_desktop.strings.say("finishWritingFirst"), false, PanelActions::flashSeconds);
            return;
        }
        const std::string handed = text.toStdString();
        // With "a" handed over first, a following "b" replaces it, and the older id goes with its
        // text. If a file was attached in between, "b" is appended instead, giving "a", an empty
        // line and "b", with both ids kept. Appending clears the mark, so a later "c" is appended
        // too.
        if (!drop->text || (drop->text == drop->scratchpadOnlyText && drop->attachments.empty())) {
            // A newer hand-over replaces an older one that is all the drop holds.
            drop->text = handed;
            drop->scratchpadHandOvers = {handOver};
            drop->scratchpadOnlyText = handed;
        } else {
            drop->text = *drop->text + "\n\n" + handed;
            drop->scratchpadHandOvers.push_back(handOver);
            drop->scratchpadOnlyText.reset();
        }
        drops.keepWaiting(std::move(*drop));
        drops.m_host.claimKeyboardFocus();
    });
}

// `done` is told false when the unlock fails or the controller is gone, else whether the store
// took the text. `refused` is handed to the lock and is not called here.
void DropController::putScratchpadTextInScratch(const QString& text, std::function<void()> refused,
                                                std::function<void(bool)> done)
{
    QPointer<DropController> self = this;
    m_lock.unlock(std::move(refused), [self, text, done = std::move(done)](bool unlocked) {
        if (!self || !unlocked) {
            if (done)
                done(false);
            return;
        }
        const bool put = self->m_store.putInScratch(text.toStdString(), true);
        // The list is refreshed only for text that was put in, and only while the panel is shown.
        if (put && self->m_host.isShown())
            self->m_panel.refreshDefaultList();
        if (done)
            done(put);
    });
}

// The callback holds the strings and the panel unowned, with `alive` passed along to tell whether
// the controller still exists. The strings must outlive the intake, because the result's message
// is built from them before that can be checked.
void DropController::putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                                  std::function<void()> then)
{
    m_store.attachWithResult(files, StashCard::scratchID(), false,
                             [&strings = m_desktop.strings, panel = &m_panel, alive = QPointer<QObject>(this), name,
                              then = std::move(then)](const AttachmentIntakeResult& result) {
                                 HUDCallbacks::settleScratchIntake(strings, *panel, alive, name, then, result.kept,
                                                                   result.message(strings));
                             });
}

// Reports the ids gathered in a drop's scratchpadHandOvers; a drop without scratchpad text has
// none, and the owner is then not called.
void DropController::scratchpadTextLanded(const std::vector<Uuid>& handOvers) const
{
    if (!handOvers.empty() && m_onScratchpadTextLanded)
        m_onScratchpadTextLanded(handOvers);
}

} // namespace pelk
