// Where a pending drop goes: the destination chips and their filter, the
// save into a chosen card, the scratch section's own moves, and putting a
// row or the scratchpad's text into the scratch card.
#include "app/HUD/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/DropChips.h"
#include "app/HUD/HUDState.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFiles.h"

#include <filesystem>

namespace pelk {

namespace {

// Turns a missing list into an empty one, so the chip calls need no case for null. The empty list
// is static, which keeps the returned reference valid.
const std::vector<SharedCard>& listOf(const CardList& cards)
{
    static const std::vector<SharedCard> none;
    return cards ? *cards : none;
}

bool cameFromScratch(const std::optional<PendingDrop>& drop) { return drop && drop->fromScratch; }

} // namespace

// --- Chips

const DropChoiceIndex& HUDController::dropChoiceIndex() const
{
    // Folded once per published list: the store replaces the list on every
    // change, so its identity tells a stale index.
    const CardList& cards = m_store.cards();
    if (!m_dropChoiceIndex || m_dropChoiceIndex->cards() != cards)
        m_dropChoiceIndex = std::make_unique<DropChoiceIndex>(cards);
    return *m_dropChoiceIndex;
}

std::optional<int> HUDController::scratchChipIndex() const
{
    return DropChips::scratchChip(listOf(m_store.cards()).size(), cameFromScratch(m_state->pendingDrop()));
}

PendingDrop::Destination HUDController::dropDestination(int chip) const
{
    return DropChips::destination(chip, listOf(m_store.cards()), cameFromScratch(m_state->pendingDrop()));
}

std::optional<int> HUDController::dropChipIndex(const std::optional<PendingDrop::Destination>& destination) const
{
    return DropChips::index(destination, listOf(m_store.cards()), cameFromScratch(m_state->pendingDrop()));
}

std::optional<int> HUDController::dropDestinationIndex() const
{
    const auto& drop = m_state->pendingDrop();
    return drop ? dropChipIndex(drop->destination) : std::nullopt;
}

// A drop without a destination counts as gone, as after saveDrop found its card missing. A new
// card or the scratch card never does, and neither does the absence of a drop.
bool HUDController::dropDestinationIsGone() const
{
    const auto& drop = m_state->pendingDrop();
    if (!drop)
        return false;
    if (!drop->destination)
        return true;
    if (drop->destination->kind != PendingDrop::Destination::Kind::card)
        return false;
    return m_store.card(drop->destination->cardID) == nullptr;
}

std::vector<int> HUDController::dropChipOrder() const
{
    return DropChips::order(listOf(m_store.cards()).size(), cameFromScratch(m_state->pendingDrop()));
}

std::vector<int> HUDController::dropChoices() const
{
    const auto& drop = m_state->pendingDrop();
    const QString query = drop ? trimmedQuery(drop->cardQuery) : QString();
    return dropChoiceIndex().choices(query, Strings::say("scratchTitle"), cameFromScratch(drop));
}

void HUDController::selectDropDestination(int chip)
{
    const auto& pending = m_state->pendingDrop();
    if (!pending || pending->isSaving)
        return;
    PendingDrop drop = *pending;
    drop.destination = dropDestination(chip);
    m_state->setPendingDrop(std::move(drop));
}

void HUDController::setDropQuery(const QString& query)
{
    const auto& pending = m_state->pendingDrop();
    if (!pending || pending->isSaving || pending->cardQuery == query)
        return;
    PendingDrop drop = *pending;
    drop.cardQuery = query;
    // Stored before the choices are read, because dropChoices takes the query from the pending
    // drop.
    m_state->setPendingDrop(std::move(drop));
    // Typing picks the first match; clearing keeps the choice.
    if (trimmedQuery(query).isEmpty())
        return;
    const std::vector<int> choices = dropChoices();
    // When nothing matches, the earlier destination stays.
    if (!choices.empty())
        selectDropDestination(choices.front());
}

// --- Saving into a chosen card

void HUDController::saveDrop()
{
    const auto& pending = m_state->pendingDrop();
    if (!pending || pending->isSaving || !pending->destination)
        return;
    // A new card and the scratch card have save paths of their own; only an existing card
    // continues below.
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
    const SharedCard card = m_store.card(pending->destination->cardID);
    PendingDrop drop = *pending;
    if (!card) {
        // The card went meanwhile: the user picks again.
        drop.destination.reset();
        m_state->setPendingDrop(std::move(drop));
        return;
    }
    // Marked before the intake starts, so that a second save or a change to the drop returns early
    // while it runs.
    drop.isSaving = true;
    m_state->setPendingDrop(drop);
    const std::uint64_t generation = m_dismissGeneration;
    // The text is not appended here. completeSaveIntoCard does that when the intake reports back,
    // and uses the captured generation to tell whether the drop is still current.
    const bool moved = prepareSaveIntoCard(drop, *card);
    QPointer<HUDController> self = this;
    const Uuid cardID = card->id;
    const QString cardTitle = QString::fromStdString(card->title);
    m_store.attachWithResult(drop.attachments, cardID, false,
                             [self, drop, cardID, cardTitle, generation, moved](const AttachmentIntakeResult& result) {
        if (self)
            self->completeSaveIntoCard(drop, cardID, cardTitle, generation, moved, false, result);
    });
}

// --- The scratch section

bool HUDController::canMoveSelectedScratchItem() const
{
    const auto row = selectedRow();
    if (!row || !Store::scratchItemID(*row))
        return false;
    // Moving is offered only in the default list, where the query is blank, and in the open
    // scratch card; search results and other cards refuse it.
    switch (m_state->screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        return trimmedQuery(m_state->query()).isEmpty();
    case HUDScreen::card:
        return m_state->openCardID() == StashCard::scratchID();
    default:
        return false;
    }
}

void HUDController::moveSelectedScratchItem(int step)
{
    const auto row = selectedRow();
    if (!row)
        return;
    const auto item = Store::scratchItemID(*row);
    if (!item || !m_store.moveScratchItem(*item, step))
        return;
    // The id is taken before the rows are rebuilt, because the index no longer points at the item
    // after the move.
    const QString movedID = row->id();
    const int remembered = m_state->selectedIndex();
    if (m_state->screen() == HUDScreen::card)
        m_state->setRows(HUDRowList(m_store.scratchRows()));
    else
        m_state->setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    const HUDRowList& rows = m_state->rows();
    int index = -1;
    // Finds the item again by its id, so the selection follows it: moved from row 3 to row 4, it
    // is selected at 4.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id() == movedID) {
            index = static_cast<int>(i);
            break;
        }
    }
    // An item missing from the new rows leaves the selection near its old place: a remembered
    // index of 5 with three rows gives 2, and an empty list gives 0.
    if (index < 0)
        index = std::min(std::max(static_cast<int>(rows.size()) - 1, 0), remembered);
    m_state->setSelectedIndex(index);
    m_state->normalizeSelection(1);
}

// Gives the rows of the scratch section as a range whose end is excluded, or nothing when the
// screen shows no such section or it has no items.
std::optional<HUDActions::RowRange> HUDController::scratchSectionRows() const
{
    const HUDScreen screen = m_state->screen();
    const bool listOfDefaults =
        (screen == HUDScreen::idle || screen == HUDScreen::search) && trimmedQuery(m_state->query()).isEmpty();
    const bool scratchCard = screen == HUDScreen::card && m_state->openCardID() == StashCard::scratchID();
    if (!listOfDefaults && !scratchCard)
        return std::nullopt;
    const HUDRowList& rows = m_state->rows();
    std::optional<std::size_t> lower;
    // Takes the first unbroken run: scratch rows at 2, 3 and 4 followed by another kind at 5 give
    // 2 to 5. A run that reaches the end of the list is closed by the row count below.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool scratch = Store::scratchItemID(rows.at(i)).has_value();
        if (!lower && scratch)
            lower = i;
        else if (lower && !scratch)
            return RowRange{*lower, i};
    }
    if (!lower)
        return std::nullopt;
    return RowRange{*lower, rows.size()};
}

void HUDController::keepScratchItemInCard()
{
    const auto row = selectedRow();
    if (!row)
        return;
    // Only a field or an attachment of the scratch card qualifies; any other row ends the call
    // before a drop is begun.
    std::optional<PendingDrop::ScratchItem> item;
    if (const auto* field = row->as<HUDRow::Field>(); field && field->cardID == StashCard::scratchID())
        item = PendingDrop::ScratchItem::text(field->field);
    else if (const auto* file = row->as<HUDRow::Attachment>(); file && file->cardID == StashCard::scratchID())
        item = PendingDrop::ScratchItem::file(file->attachment);
    if (!item)
        return;
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return;
    // A field's value becomes the drop's text. A file is held in fromScratch alone, so saving
    // moves it instead of taking it in as an attachment.
    if (const StashField* field = item->textField())
        drop->text = field->value;
    drop->fromScratch = std::move(item);
    // The item is already in the scratch card, so that destination gives way to a new card.
    if (drop->destination && drop->destination->kind == PendingDrop::Destination::Kind::scratch)
        drop->destination = PendingDrop::Destination::newCard();
    keepWaiting(std::move(*drop));
}

void HUDController::keepScratchpadText(const QString& text, const Uuid& handOver, std::function<void()> refused)
{
    QPointer<HUDController> self = this;
    m_lock.unlock(std::move(refused), [self, text, handOver](bool unlocked) {
        if (!self || !unlocked)
            return;
        HUDController& hud = *self;
        // Begun only after the unlock, since beginDrop may turn a drop away while the panel is
        // locked.
        std::optional<PendingDrop> drop = hud.beginDrop();
        if (!drop) {
            // A hidden panel could not show the message, so it is opened first.
            if (!hud.m_isShown)
                hud.showSearch(false);
            hud.flash(Strings::say("finishWritingFirst"), false, flashSeconds);
            return;
        }
        const std::string handed = text.toStdString();
        // If the drop holds only an earlier hand-over "a", a new "b" replaces it along with its
        // id. If it holds other text or also has files, "b" is appended after a blank line and
        // both ids are kept.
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
        hud.keepWaiting(std::move(*drop));
        // Comes after keepWaiting, which clears the focus in the window.
        hud.claimKeyboardFocus();
    });
}

void HUDController::putScratchpadTextInScratch(const QString& text, std::function<void()> refused,
                                               std::function<void(bool)> done)
{
    QPointer<HUDController> self = this;
    m_lock.unlock(std::move(refused), [self, text, done = std::move(done)](bool unlocked) {
        // The caller is answered on this path too, so it learns that the text was not put away.
        if (!self || !unlocked) {
            if (done)
                done(false);
            return;
        }
        const bool put = self->m_store.putInScratch(text.toStdString(), true);
        if (put && self->m_isShown)
            self->refreshDefaultList();
        if (done)
            done(put);
    });
}

// --- ⌘K: a row into the scratch card

void HUDController::putSelectionInScratch()
{
    const auto row = selectedRow();
    if (!row)
        return;
    if (const auto* field = row->as<HUDRow::Field>()) {
        if (field->cardID == StashCard::scratchID())
            flash(Strings::say("alreadyInScratch"), false, flashSeconds);
        return;
    }
    if (const auto* attachment = row->as<HUDRow::Attachment>()) {
        if (attachment->cardID == StashCard::scratchID()) {
            flash(Strings::say("alreadyInScratch"), false, flashSeconds);
            return;
        }
        QPointer<HUDController> self = this;
        const QString name = QString::fromStdString(attachment->attachment.fileName);
        // Once a lease is granted, every path must release it: at once when the controller or the
        // scratch card is missing, otherwise through the follow-up given to putInScratch.
        requestLease(attachment->attachment, AttachmentPurpose::dragOut,
                     [self, name](std::shared_ptr<AttachmentLease> lease) {
            if (!lease)
                return;
            if (!self) {
                lease->release();
                return;
            }
            const PendingAttachment pending = PendingAttachment::make(lease->url(), nullptr, self->m_env.securityScopes);
            if (!self->m_store.ensureScratch()) {
                lease->release();
                self->flash(Strings::say("couldNotPutInScratch"), false, flashSeconds);
                return;
            }
            // The decrypted copy goes once the intake is done with it.
            self->putInScratch({pending}, name, [lease] { lease->release(); });
        });
        return;
    }
    if (const auto* external = row->as<HUDRow::ExternalFile>()) {
        // Checked before access to the file is asked for or the scratch card is fetched.
        if (!stillThere(external->file))
            return;
        const std::filesystem::path& url = external->file.url;
        const PendingAttachment pending =
            PendingAttachment::make(url, m_env.recentFiles ? m_env.recentFiles->access(url) : nullptr,
                                    m_env.securityScopes);
        if (!m_store.ensureScratch()) {
            flash(Strings::say("couldNotPutInScratch"), false, flashSeconds);
            return;
        }
        putInScratch({pending}, QString::fromStdString(url.filename().string()), nullptr);
    }
}

void HUDController::putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                                 std::function<void()> then)
{
    QPointer<HUDController> self = this;
    m_store.attachWithResult(files, StashCard::scratchID(), false,
                             [self, name, then = std::move(then)](const AttachmentIntakeResult& result) {
        // Runs before the controller is checked and whatever the result, so a leased copy is
        // released even when the panel has gone.
        if (then)
            then();
        if (!self)
            return;
        if (result.kept < 1) {
            self->flash(result.message().value_or(Strings::say("couldNotPutInScratch")), false, flashSeconds);
            return;
        }
        self->flash(Strings::say("copiedToScratch", name), false, flashSeconds);
        self->refreshDefaultList();
    });
}

} // namespace pelk
