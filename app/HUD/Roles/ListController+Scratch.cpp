// The scratch section's own moves, and a row put into the scratch card or
// kept from it in a card of its own (through the drop screen).
#include "app/HUD/Roles/ListController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Store.h"
#include "app/Services/RecentFileList.h"

#include <QPointer>

#include <filesystem>

namespace pelk {

// --- The scratch section

bool ListController::canMoveSelectedScratchItem() const
{
    // The selected row must be a scratch item, and the list on screen must be one that
    // moveSelectedScratchItem can rebuild: the default list or the scratch card.
    const auto row = selectedRow();
    if (!row || !Store::scratchItemID(*row))
        return false;
    // Idle and search show the default list only while the trimmed query is empty, so a query of
    // spaces still allows a move and "pin" forbids it.
    switch (m_state.screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        return trimmedQuery(m_state.query()).isEmpty();
    case HUDScreen::card:
        return m_state.openCardID() == StashCard::scratchID();
    default:
        return false;
    }
}

// Reorders in the store first, then rebuilds the rows from it. The screen is only told apart as
// card or not card, so canMoveSelectedScratchItem must have said yes before: over filtered results
// this would put the default list in their place.
void ListController::moveSelectedScratchItem(int step)
{
    const auto row = selectedRow();
    if (!row)
        return;
    const auto item = Store::scratchItemID(*row);
    // When the store refuses the step, rows and selection stay untouched.
    if (!item || !m_store.moveScratchItem(*item, step))
        return;
    // Both are taken before setRows replaces the rows they describe.
    const QString movedID = row->id();
    const int remembered = m_state.selectedIndex();
    if (m_state.screen() == HUDScreen::card)
        m_state.setRows(HUDRowList(m_store.scratchRows()));
    else
        m_state.setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    const HUDRowList& rows = m_state.rows();
    // The selection follows the item by its id: if it was at 3 and the rebuilt rows hold it at 4,
    // row 4 is selected.
    int index = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id() == movedID) {
            index = static_cast<int>(i);
            break;
        }
    }
    // An item missing from the new rows leaves the old index, cut to the last row: with 3 rows and
    // 5 remembered, min(max(2, 0), 5) gives 2. The inner max keeps an empty list at 0 instead of
    // -1.
    if (index < 0)
        index = std::min(std::max(static_cast<int>(rows.size()) - 1, 0), remembered);
    m_state.setSelectedIndex(index);
    m_state.normalizeSelection(1);
}

// The range is half open: header, scratch, scratch, header gives {1, 3}. Only the first unbroken
// run of scratch rows is reported.
std::optional<ListActions::RowRange> ListController::scratchSectionRows() const
{
    const HUDScreen screen = m_state.screen();
    const bool listOfDefaults =
        (screen == HUDScreen::idle || screen == HUDScreen::search) && trimmedQuery(m_state.query()).isEmpty();
    const bool scratchCard = screen == HUDScreen::card && m_state.openCardID() == StashCard::scratchID();
    if (!listOfDefaults && !scratchCard)
        return std::nullopt;
    const HUDRowList& rows = m_state.rows();
    std::optional<std::size_t> lower;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool scratch = Store::scratchItemID(rows.at(i)).has_value();
        if (!lower && scratch)
            lower = i;
        else if (lower && !scratch)
            return RowRange{*lower, i};
    }
    if (!lower)
        return std::nullopt;
    // No other row followed the run, so it reaches the end of the list.
    return RowRange{*lower, rows.size()};
}

void ListController::keepScratchItemInCard()
{
    const auto row = selectedRow();
    if (!row)
        return;
    // Only a field or attachment whose cardID is the scratch card's fills this; with another row
    // nothing happens, not even a flash.
    std::optional<PendingDrop::ScratchItem> item;
    if (const auto* field = row->as<HUDRow::Field>(); field && field->cardID == StashCard::scratchID())
        item = PendingDrop::ScratchItem::text(field->field);
    else if (const auto* file = row->as<HUDRow::Attachment>(); file && file->cardID == StashCard::scratchID())
        item = PendingDrop::ScratchItem::file(file->attachment);
    if (!item)
        return;
    m_peers.keepScratchItem(std::move(*item));
}

// --- Ctrl+K: a row into the scratch card

void ListController::putSelectionInScratch()
{
    const auto row = selectedRow();
    if (!row)
        return;
    // Fields are not moved: one already in the scratch card gets a flash, one from another card
    // nothing.
    if (const auto* field = row->as<HUDRow::Field>()) {
        if (field->cardID == StashCard::scratchID())
            m_panel.flash(m_env.strings.say("alreadyInScratch"), false, flashSeconds);
        return;
    }
    if (const auto* attachment = row->as<HUDRow::Attachment>()) {
        if (attachment->cardID == StashCard::scratchID()) {
            m_panel.flash(m_env.strings.say("alreadyInScratch"), false, flashSeconds);
            return;
        }
        // The lease may arrive when the list is gone or the selection has moved, so the callback
        // holds a guarded pointer and its own copy of the name.
        QPointer<ListController> self = this;
        const QString name = QString::fromStdString(attachment->attachment.fileName);
        requestLease(attachment->attachment, AttachmentPurpose::dragOut,
                     [self, name](std::shared_ptr<AttachmentLease> lease) {
                         if (!lease)
                             return;
                         // From here the lease is this callback's to give back on every way out.
                         if (!self) {
                             lease->release();
                             return;
                         }
                         const PendingAttachment pending =
                             PendingAttachment::make(lease->url(), nullptr, self->m_env.securityScopes);
                         // The card must exist before files go into it. On failure the intake
                         // never starts and cannot release the lease, so that happens here.
                         if (!self->m_store.ensureScratch()) {
                             lease->release();
                             self->m_panel.flash(self->m_env.strings.say("couldNotPutInScratch"), false, flashSeconds);
                             return;
                         }
                         // The decrypted copy goes once the intake is done with it.
                         self->m_peers.putInScratch({pending}, name, [lease] { lease->release(); });
                     });
        return;
    }
    if (const auto* external = row->as<HUDRow::ExternalFile>()) {
        if (!stillThere(external->file))
            return;
        const std::filesystem::path& url = external->file.url;
        // The file is taken from its own path, not from a leased copy, so the intake gets no
        // callback: there is nothing to release.
        const PendingAttachment pending =
            PendingAttachment::make(url, m_env.recentFiles.access(url), m_env.securityScopes);
        if (!m_store.ensureScratch()) {
            m_panel.flash(m_env.strings.say("couldNotPutInScratch"), false, flashSeconds);
            return;
        }
        m_peers.putInScratch({pending}, QString::fromStdString(url.filename().string()), nullptr);
    }
}

} // namespace pelk
