/*
 * Works out which card, field or file the selection stands for, and reorders, favourites or
 * deletes it. Each change goes to the store first; if the store refuses, a message is flashed and
 * the rows stay as they were. After a success the rows are rebuilt from the store and the
 * selection is placed again, by row id after a favourite changes or moves, by position after a
 * card moves or something is deleted. Deletion takes two presses, with the armed id kept in the
 * panel's state between them.
 */
#include "app/HUD/Roles/ListController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/FooterTexts.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"

#include <algorithm>

namespace pelk {

namespace {

QString titleOf(const StashCard& card) { return QString::fromStdString(card.title); }

// The scratch card is known by a fixed id. The lookups below filter it out, because it can be
// neither pinned nor moved to the trash as a whole.
bool isScratch(const Uuid& cardID) { return cardID == StashCard::scratchID(); }

} // namespace

// --- What the selection stands for

SharedCard ListController::cardUnderSelection() const
{
    // On the card screen the open card counts whatever row is selected. On the lists a field or
    // file row stands for the card it belongs to, looked up afresh in the store. An empty result
    // means there is no card to act on.
    switch (m_state.screen()) {
    case HUDScreen::card: {
        SharedCard card = m_panel.openCard();
        return card && !isScratch(card->id) ? card : SharedCard();
    }
    case HUDScreen::idle:
    case HUDScreen::search:
    case HUDScreen::allCards: {
        const std::optional<HUDRow> row = selectedRow();
        if (!row)
            return {};
        if (const auto* card = row->as<HUDRow::Card>())
            return card->card;
        std::optional<Uuid> cardID;
        if (const auto* field = row->as<HUDRow::Field>())
            cardID = field->cardID;
        else if (const auto* attachment = row->as<HUDRow::Attachment>())
            cardID = attachment->cardID;
        if (!cardID || isScratch(*cardID))
            return {};
        return m_store.card(*cardID);
    }
    default:
        return {};
    }
}

std::optional<HUDRow::Field> ListController::fieldUnderSelection() const
{
    const HUDScreen screen = m_state.screen();
    // The list of all cards is left out, so there a toggle goes on to the whole card.
    if (screen != HUDScreen::idle && screen != HUDScreen::search && screen != HUDScreen::card)
        return std::nullopt;
    const std::optional<HUDRow> row = selectedRow();
    const auto* field = row ? row->as<HUDRow::Field>() : nullptr;
    if (!field || isScratch(field->cardID))
        return std::nullopt;
    return *field;
}

bool ListController::selectionIsInScratch() const
{
    // Lets callers tell an empty cardUnderSelection caused by the scratch card from one with
    // nothing selected, so they can say why nothing happened. With no open card the comparison is
    // false.
    if (m_state.screen() == HUDScreen::card)
        return m_state.openCardID() == StashCard::scratchID();
    const std::optional<HUDRow> row = selectedRow();
    if (!row)
        return false;
    if (const auto* field = row->as<HUDRow::Field>())
        return isScratch(field->cardID);
    if (const auto* attachment = row->as<HUDRow::Attachment>())
        return isScratch(attachment->cardID);
    return false;
}

// --- Order

void ListController::moveSelectedCard(int step)
{
    if (m_state.screen() != HUDScreen::allCards)
        return;
    const std::optional<HUDRow> row = selectedRow();
    const auto* selected = row ? row->as<HUDRow::Card>() : nullptr;
    if (!selected || !m_store.cards())
        return;
    const auto& cards = *m_store.cards();
    // The row carries a card but not its place in the store's order, so the place is looked up by
    // id.
    const auto found = std::find_if(cards.begin(), cards.end(),
                                    [&](const SharedCard& card) { return card->id == selected->card->id; });
    if (found == cards.end())
        return;
    const int from = static_cast<int>(found - cards.begin());
    // The target may lie outside the list; moveCard ignores it. From the first card a step of -1
    // gives 0 - 1 = -1, and nothing moves.
    moveCard(from, from + step);
}

void ListController::moveCard(int from, int to)
{
    if (m_state.screen() != HUDScreen::allCards || !m_store.cards())
        return;
    const int count = static_cast<int>(m_store.cards()->size());
    // Both positions count from zero. With 5 cards, 4 is the last valid target and 5 is turned
    // away.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    if (!m_store.moveCard(from, to)) {
        m_panel.flash(m_env.strings.say("couldNotMoveCard"), false, flashSeconds);
        return;
    }
    m_state.setRows(HUDRowList(m_store.allCardRows()));
    // A card's position in the store is used directly as its row index, so allCardRows must keep
    // one row per card in the same order.
    m_state.setSelectedIndex(to);
    // An armed deletion does not survive a move, so the next delete press has to warn again.
    m_state.disarm();
    m_state.normalizeSelection(1);
}

std::optional<ListActions::RowRange> ListController::favoriteRows() const
{
    // Favourites can be reordered only in the list shown for a blank query; search results have no
    // such section to offer.
    if (m_state.screen() != HUDScreen::search || !queryIsBlank())
        return std::nullopt;
    const HUDRowList& rows = m_state.rows();
    const QString title = m_env.strings.say("sectionFavorites");
    const std::size_t header = HUDRowList::kindOf<HUDRow::SectionHeader>();
    // The section is recognised by its translated title, so the header row and this lookup must
    // take it from the same text.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kindAt(i) != header || rows.at(i).as<HUDRow::SectionHeader>()->title != title)
            continue;
        std::size_t end = i + 1;
        while (end < rows.size()) {
            const std::size_t kind = rows.kindAt(end);
            if (kind == header || kind == HUDRowList::kindOf<HUDRow::TrashLink>()
                || kind == HUDRowList::kindOf<HUDRow::AllCardsLink>())
                break;
            ++end;
        }
        // The range leaves out the header and the row that ended the section. With the header at 2
        // and the next header at 6 it is 3 up to, not including, 6. A header with nothing under it
        // gives an empty range.
        return RowRange{i + 1, end};
    }
    return std::nullopt;
}

void ListController::moveFavorite(std::size_t from, std::size_t to)
{
    const std::optional<RowRange> section = favoriteRows();
    if (!section)
        return;
    const std::size_t length = section->upper - section->lower;
    // Both numbers are offsets within the section, not row indexes. An empty section has length 0,
    // so every offset is turned away.
    if (from >= length || to >= length || from == to)
        return;
    // Read before the rows are replaced, since the offset means nothing afterwards. In a section
    // starting at row 3, offset 2 is row 5.
    const QString movedID = m_state.rows().at(section->lower + from).id();
    if (!m_store.moveFavorite(static_cast<int>(from), static_cast<int>(to))) {
        m_panel.flash(m_env.strings.say("couldNotMoveFavorite"), false, flashSeconds);
        return;
    }
    // The default rows are the right ones here because favoriteRows has already required a blank
    // query.
    m_state.setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    if (const auto index = m_state.rows().indexOf(movedID))
        m_state.setSelectedIndex(static_cast<int>(*index));
    m_state.disarm();
    m_state.normalizeSelection(1);
}

// --- Favourites

void ListController::toggleFavoriteSelection(bool wholeCard)
{
    // While editing, the change belongs to the draft, so it goes to the role that holds it and the
    // store is not touched.
    if (m_state.screen() == HUDScreen::edit) {
        m_peers.toggleDraftFavorite(wholeCard);
        return;
    }
    if (!wholeCard) {
        // The field is a copy of the selected row's, so it stays valid while toggleFieldFavorite
        // replaces the rows.
        if (const std::optional<HUDRow::Field> field = fieldUnderSelection()) {
            toggleFieldFavorite(field->field, field->cardID);
            return;
        }
    }
    const SharedCard card = cardUnderSelection();
    if (!card) {
        if (selectionIsInScratch())
            m_panel.flash(m_env.strings.say("scratchCannotPin"), false, flashSeconds);
        return;
    }
    if (!m_store.setFavorite(!card->isFavorite, card->id)) {
        m_panel.flash(m_env.strings.say("couldNotChange"), false, flashSeconds);
        return;
    }
    // The text is chosen by the state before the change: a card that was a favourite has just been
    // removed from them.
    m_panel.flash(m_env.strings.say(card->isFavorite ? "removedFromFavorites" : "favorited", titleOf(*card)), false,
                  flashSeconds);
    rebuildAroundFavorite();
}

void ListController::toggleFieldFavorite(const StashField& field, const Uuid& cardID)
{
    if (!m_store.setFieldFavorite(!field.isFavorite, field.id, cardID)) {
        m_panel.flash(m_env.strings.say("couldNotChange"), false, flashSeconds);
        return;
    }
    m_panel.flash(m_env.strings.say(field.isFavorite ? "fieldRemovedFromFavorites" : "fieldFavorited",
                                    QString::fromStdString(field.name)),
                  false, flashSeconds);
    rebuildAroundFavorite();
}

void ListController::rebuildAroundFavorite()
{
    // The row's id is taken before the rows are replaced, because pinning can move the row to
    // another index.
    const std::optional<HUDRow> row = selectedRow();
    const std::optional<QString> rowID = row ? std::optional(row->id()) : std::nullopt;
    switch (m_state.screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        m_state.setRows(m_host.searchRows());
        break;
    case HUDScreen::allCards:
        m_state.setRows(HUDRowList(m_store.allCardRows()));
        break;
    case HUDScreen::card: {
        const SharedCard card = m_panel.openCard();
        if (!card)
            return;
        m_state.setRows(HUDRowList(m_store.rows(*card)));
        break;
    }
    default:
        return;
    }
    std::optional<std::size_t> index;
    if (rowID)
        index = m_state.rows().indexOf(*rowID);
    // A row that is no longer listed, such as one shown only as a favourite, leaves the selection
    // at the top.
    m_state.setSelectedIndex(index ? static_cast<int>(*index) : 0);
    m_state.normalizeSelection(1);
}

// --- Deletion: the first press arms, the second performs

void ListController::armWith(const QString& warning, const std::function<void()>& arm)
{
    // Disarming comes first, so at most one deletion is armed at a time; done after arm() it would
    // clear the very id just set.
    m_state.disarm();
    arm();
    m_state.setArmedFooter(warning);
    m_panel.flash(warning, true, flashSeconds);
}

void ListController::replaceRowsKeepingIndex(HUDRowList rows)
{
    const int remembered = m_state.selectedIndex();
    m_state.setRows(std::move(rows));
    // The index stays put, so the row after the deleted one moves under the selection. Deleting
    // the last of 5 rows, index 4, leaves 4 rows and selects min(4, 3) = 3. An empty list gives 0.
    const int last = std::max(0, static_cast<int>(m_state.rows().size()) - 1);
    m_state.setSelectedIndex(std::min(remembered, last));
    m_state.normalizeSelection(-1);
}

// The kind of row decides what is deleted: a field or file row loses just that item, even on an
// open card, and an external file is refused. Otherwise the card under the selection goes to the
// trash.
void ListController::deleteSelectedCard()
{
    const std::optional<HUDRow> row = selectedRow();
    if (row && row->is<HUDRow::Field>()) {
        deleteSelectedField();
        return;
    }
    if (row && row->is<HUDRow::Attachment>()) {
        deleteSelectedAttachment();
        return;
    }
    if (row && row->is<HUDRow::ExternalFile>()) {
        m_panel.flash(m_env.strings.say("notPelksToDelete"), false, flashSeconds);
        return;
    }
    const SharedCard card = cardUnderSelection();
    if (!card) {
        if (selectionIsInScratch())
            m_panel.flash(m_env.strings.say("scratchCannotTrash"), false, flashSeconds);
        return;
    }
    // The armed id must match the selected card. Arming one card and then selecting another makes
    // the next press warn about the new card instead of deleting it.
    if (m_state.purgeArmed() != card->id) {
        armWith(m_env.strings.say("armMoveToTrash", titleOf(*card)), [&] { m_state.setPurgeArmed(card->id); });
        return;
    }
    // Disarmed before the store is asked, so a failed deletion also needs two new presses.
    m_state.disarm();
    if (!m_store.deleteCard(card->id)) {
        m_panel.flash(m_env.strings.say("couldNotDeleteCard"), false, flashSeconds);
        return;
    }
    switch (m_state.screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        replaceRowsKeepingIndex(m_host.searchRows());
        break;
    case HUDScreen::allCards:
        // With the last card gone there is nothing left to list, so the screen is left instead of
        // being rebuilt empty.
        if (m_store.cardCount() > 0) {
            replaceRowsKeepingIndex(HUDRowList(m_store.allCardRows()));
            break;
        }
        m_panel.leaveCard();
        break;
    default:
        m_panel.leaveCard();
        break;
    }
    m_panel.flash(m_env.strings.say("movedToTrash", titleOf(*card)), false, flashSeconds);
}

void ListController::deleteSelectedField()
{
    // This local row keeps the field and card id readable to the end of the method, after the
    // panel's own rows have been replaced.
    const std::optional<HUDRow> row = selectedRow();
    const auto* selected = row ? row->as<HUDRow::Field>() : nullptr;
    if (!selected)
        return;
    const StashField& field = selected->field;
    const bool scratch = isScratch(selected->cardID);
    const QString name = QString::fromStdString(field.name);
    if (m_state.fieldDeleteArmed() != field.id) {
        // A scratch field is named by its scratch label in the warning and in the message
        // afterwards; a field of an ordinary card goes by its own name.
        const QString warning =
            scratch ? m_env.strings.say("armDiscardScratch", FooterTexts::scratchLabel(m_env.strings, field))
                    : m_env.strings.armDeleteField(name);
        armWith(warning, [&] { m_state.setFieldDeleteArmed(field.id); });
        return;
    }
    m_state.disarm();
    if (!m_store.removeField(field.id, selected->cardID)) {
        m_panel.flash(m_env.strings.say("couldNotDeleteField"), false, flashSeconds);
        return;
    }
    rebuildAfterRemoving(selected->cardID);
    m_panel.flash(scratch ? m_env.strings.say("discardedFromScratch", FooterTexts::scratchLabel(m_env.strings, field))
                          : m_env.strings.deletedField(name),
                  false, flashSeconds);
}

void ListController::deleteSelectedAttachment()
{
    const std::optional<HUDRow> row = selectedRow();
    const auto* selected = row ? row->as<HUDRow::Attachment>() : nullptr;
    if (!selected)
        return;
    const StashAttachment& attachment = selected->attachment;
    const bool scratch = isScratch(selected->cardID);
    const QString name = QString::fromStdString(attachment.fileName);
    // Works as for fields, but with an armed id of its own, so arming a field does not count as
    // the first press for a file.
    if (m_state.attachmentDeleteArmed() != attachment.id) {
        armWith(m_env.strings.say(scratch ? "armDiscardScratch" : "armDeleteFile", name),
                [&] { m_state.setAttachmentDeleteArmed(attachment.id); });
        return;
    }
    m_state.disarm();
    if (!m_store.detach(attachment.id, selected->cardID)) {
        m_panel.flash(m_env.strings.say("couldNotDeleteFile"), false, flashSeconds);
        return;
    }
    rebuildAfterRemoving(selected->cardID);
    m_panel.flash(m_env.strings.say(scratch ? "discardedFromScratch" : "deletedFile", name), false, flashSeconds);
}

// Expects the store to have made the removal already, since it reads the card again to build the
// rows.
void ListController::rebuildAfterRemoving(const Uuid& cardID)
{
    const HUDScreen screen = m_state.screen();
    if (screen == HUDScreen::idle || screen == HUDScreen::search) {
        replaceRowsKeepingIndex(m_host.searchRows());
        return;
    }
    const SharedCard card = m_store.card(cardID);
    if (!card) {
        m_panel.leaveCard();
        return;
    }
    // An emptied scratch card is left at once, while an ordinary card stays open even with no
    // fields or files.
    if (isScratch(cardID) && card->fields.empty() && card->attachments.empty()) {
        m_panel.leaveCard();
        return;
    }
    replaceRowsKeepingIndex(HUDRowList(m_store.rows(*card)));
}

} // namespace pelk
