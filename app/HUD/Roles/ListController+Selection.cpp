/*
 * Moves the selection and carries out the actions on the selected row. A method reads the screen
 * or a copy of the selected row from the shared state, branches on its kind and passes the work to
 * the store, the clipboard, the desktop opener or another role of the panel. Copies reach the
 * clipboard first, and the flash and any delayed close come after. Recent files are checked on
 * disk before they are copied or opened from a row, since the list can be older than the disk.
 */
#include "app/HUD/Roles/ListController.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"
#include "app/HUD/State/DropActions.h"
#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/LockActions.h"
#include "app/HUD/State/WatchActions.h"
#include "app/Model/FieldLink.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Model/HUDOnboarding.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace pelk {

// --- Moving the selection

void ListController::select(int index)
{
    // Counts as activity even when the index is refused below.
    m_watch.noteInteraction();
    const HUDRowList& rows = m_state.rows();
    // The sign is tested first because a negative int cast to size_t becomes a huge number.
    // Section headers cannot be selected.
    if (index < 0 || std::size_t(index) >= rows.size()
        || rows.kindAt(std::size_t(index)) == HUDRowList::kindOf<HUDRow::SectionHeader>())
        return;
    // Choosing another row calls off a half-done two-press deletion, so the second press cannot
    // hit a different row. Choosing the same row again keeps it armed.
    if (index != m_state.selectedIndex())
        m_state.disarm();
    m_state.setSelectedIndex(index);
}

void ListController::moveSelection(int step)
{
    m_watch.noteInteraction();
    // With a pending drop the step goes to its destinations. While it is being saved the step is
    // swallowed, so the destination does not change under the save.
    if (m_state.screen() == HUDScreen::drop && m_state.pendingDrop()) {
        if (!m_state.pendingDrop()->isSaving)
            moveDropDestination(step);
        return;
    }
    m_state.moveSelection(step);
}

void ListController::moveDropDestination(int step)
{
    // With no choices steppedDropChip gives none, and the destination is left alone.
    if (auto chip = steppedDropChip(m_drop.dropChoices(), m_drop.dropDestinationIndex(), step))
        m_drop.selectDropDestination(*chip);
}

// Returns a value out of choices, not a position in it: for {0, 2, 5}, current 2 and step 1, the
// position goes from 1 to 2 and the result is 5.
std::optional<int> ListController::steppedDropChip(const std::vector<int>& choices, std::optional<int> current,
                                                   int step)
{
    if (choices.empty())
        return std::nullopt;
    const auto found = current ? std::find(choices.begin(), choices.end(), *current) : choices.end();
    if (found == choices.end())
        return choices.front();
    // Signed arithmetic lets a step before the first entry reach -1, which the clamp turns into 0;
    // in size_t it would wrap. As choices is not empty here, last is at least 0 and the clamp's
    // bounds are in order.
    const auto last = static_cast<std::ptrdiff_t>(choices.size()) - 1;
    const std::ptrdiff_t position = std::clamp<std::ptrdiff_t>((found - choices.begin()) + step, 0, last);
    return choices[static_cast<std::size_t>(position)];
}

void ListController::moveSection(int step)
{
    m_watch.noteInteraction();
    // Ignored on the drop screen, though it has already counted as activity.
    if (m_state.screen() == HUDScreen::drop)
        return;
    m_state.moveSection(step);
}

// --- Return

void ListController::activateSelection()
{
    // Screens where Return has one meaning, whatever the row, are settled inside the switch. The
    // four that break out leave the choice to the kind of the selected row.
    switch (m_state.screen()) {
    case HUDScreen::idle:
        m_host.showSearch(false);
        return;
    case HUDScreen::locked: {
        const std::optional<LockFailure>& failure = m_lock.failure();
        // Only a recoverable failure of the vault leads to recovery. No failure, or one of another
        // kind, starts an unlock instead.
        if (failure && failure->kind() == LockFailure::Kind::vault && failure->isRecoverable())
            m_lockActions.recoverFromLockScreen();
        else
            m_lockActions.beginUnlock();
        return;
    }
    case HUDScreen::drop:
        m_drop.saveDrop();
        return;
    case HUDScreen::edit:
        m_edit.moveEditFocus(1);
        return;
    case HUDScreen::capture:
        m_edit.commitCapture();
        return;
    case HUDScreen::trash:
        restoreSelection();
        return;
    case HUDScreen::search:
    case HUDScreen::allCards:
    case HUDScreen::card:
    case HUDScreen::templates:
        break;
    }
    // This is a copy, so the pointers taken from it below stay good for the whole call even if an
    // action replaces the rows on screen.
    const std::optional<HUDRow> row = selectedRow();
    if (!row)
        return;
    if (const auto* field = row->as<HUDRow::Field>()) {
        copyField(*field);
    } else if (const auto* card = row->as<HUDRow::Card>()) {
        m_host.open(*card->card);
    } else if (const auto* attachment = row->as<HUDRow::Attachment>()) {
        // The lease may be ready after the list is gone. copyAttachment, which otherwise takes it
        // over, can then not be called, so the callback releases it itself.
        QPointer<ListController> self = this;
        requestLease(attachment->attachment, AttachmentPurpose::clipboard,
                     [self](std::shared_ptr<AttachmentLease> lease) {
                         if (self)
                             self->copyAttachment(std::move(lease), false);
                         else if (lease)
                             lease->release();
                     });
    } else if (const auto* external = row->as<HUDRow::ExternalFile>()) {
        if (!stillThere(external->file))
            return;
        // The panel closes only when the file opened; otherwise it stays, so that the flash can be
        // read.
        if (openFile(external->file.url))
            m_panel.dismiss(false, false);
        else
            m_panel.flash(m_env.strings.say("couldNotOpenFile"), false, flashSeconds);
    } else if (row->is<HUDRow::TrashLink>()) {
        showTrash();
    } else if (row->is<HUDRow::AllCardsLink>()) {
        m_panel.showAllCards(std::nullopt, std::nullopt);
    } else if (const auto* cardTemplate = row->as<HUDRow::Template>()) {
        m_edit.beginCard(cardTemplate->cardTemplate);
    }
}

// The field's sensitive flag goes to the clipboard together with the text.
void ListController::copyField(const HUDRow::Field& row)
{
    m_onboarding.copiedField();
    // The real value, also when the row shows it masked.
    copyText(QString::fromStdString(row.field.value), row.field.isSensitive);
    m_store.recordUse(row.field.id);
    m_panel.flash(m_env.strings.say("copied"), false, flashSeconds);
    m_panel.closeAfterCopy(copyCloseSeconds);
}

// --- Recently touched files

bool ListController::fileExists(const RecentFile& file)
{
    // The error_code overload does not throw: a path that cannot be examined, for example for lack
    // of permission, counts as missing.
    std::error_code error;
    return std::filesystem::exists(file.url, error);
}

// Callers just stop on false and need no message of their own: the flash and the refresh of the
// outdated list are done here.
bool ListController::stillThere(const RecentFile& file)
{
    if (fileExists(file))
        return true;
    m_panel.flash(m_env.strings.say("fileMovedOn"), false, flashSeconds);
    m_panel.refreshDefaultList();
    return false;
}

bool ListController::openFile(const std::filesystem::path& file)
{
    // fromLocalFile builds a file URL from the path. Parsed as a URL directly, a name with # or %
    // in it would be misread.
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    return m_openURL ? m_openURL(url) : QDesktopServices::openUrl(url);
}

// With a replaced opener, `then` runs before this returns. Otherwise it waits for the desktop
// opener's outcome and is not called at all if the list is gone by then.
void ListController::openFileThen(const std::filesystem::path& file,
                                  std::function<void(std::optional<QString> problem)> then)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    if (m_openURL) {
        const bool opened = m_openURL(url);
        then(opened ? std::nullopt : std::optional<QString>(m_env.strings.say("couldNotOpenFile")));
        return;
    }
    QPointer<ListController> self = this;
    m_opener.open(url, [self, then = std::move(then)](DesktopOpener::Outcome outcome) {
        if (!self)
            return;
        switch (outcome) {
        case DesktopOpener::Outcome::opened:
            return then(std::nullopt);
        case DesktopOpener::Outcome::noOpener:
            return then(self->m_env.strings.say("couldNotOpenFile.noOpener"));
        case DesktopOpener::Outcome::noProgram:
            return then(self->m_env.strings.say("couldNotOpenFile.noProgram"));
        }
    });
}

void ListController::copyExternalFile(const RecentFile& file)
{
    if (!stillThere(file))
        return;
    m_env.clipboard.copyFileURL(file.url);
    m_panel.flash(m_env.strings.say("copiedFile"), false, flashSeconds);
    m_panel.closeAfterCopy(copyCloseSeconds);
}

void ListController::copyExternalPath(const RecentFile& file)
{
    if (!stillThere(file))
        return;
    // The path is copied as plain, non-sensitive text, and unlike copyExternalFile this leaves the
    // panel open.
    copyText(QString::fromStdString(file.url.string()), false);
    m_panel.flash(m_env.strings.say("copiedPath"), false, flashSeconds);
}

// --- Fields and cards

void ListController::openField(const StashField& field)
{
    // A type without links is ignored in silence; a type that has them, with a value that gives no
    // URL, gets a flash.
    if (traits(field.type).link == FieldLinkKind::none)
        return;
    const std::optional<QUrl> link = FieldLink::url(field);
    if (!link) {
        m_panel.flash(m_env.strings.say("notALink"), false, flashSeconds);
        return;
    }
    if (!(m_openURL ? m_openURL(*link) : QDesktopServices::openUrl(*link))) {
        m_panel.flash(m_env.strings.say("couldNotOpenLink"), false, flashSeconds);
        return;
    }
    // Recorded only once the link has opened, so failed tries do not count as use.
    m_store.recordUse(field.id);
    m_panel.dismiss(false, false);
}

void ListController::copyAllFields()
{
    const SharedCard card = m_panel.openCard();
    if (!card)
        return;
    // The scratch card gives its texts alone, in row order with a blank line between. Another card
    // gives one line per field, name and value split by a tab: User with ann, then Pin with 42,
    // makes two lines.
    QStringList parts;
    if (card->id == StashCard::scratchID()) {
        for (const HUDRow& row : m_store.scratchRows()) {
            if (const auto* field = row.as<HUDRow::Field>())
                parts.push_back(QString::fromStdString(field->field.value));
        }
    } else {
        for (const StashField& field : card->fields)
            parts.push_back(QString::fromStdString(field.name) + u'\t' + QString::fromStdString(field.value));
    }
    const QString text = parts.join(card->id == StashCard::scratchID() ? QStringLiteral("\n\n") : QStringLiteral("\n"));
    // Testing the text and not the list catches a card without fields as well as a single empty
    // scratch text. In other cards a field adds at least its tab, so the text is not empty.
    if (text.isEmpty()) {
        m_panel.flash(m_env.strings.say("nothingToCopy"), false, flashSeconds);
        return;
    }
    if (!card->fields.empty())
        m_onboarding.copiedField();
    // The text is one piece, so the card's sensitive flag covers all of it.
    copyText(text, card->hasSensitiveField());
    for (const StashField& field : card->fields)
        m_store.recordUse(field.id);
    const auto count = static_cast<std::int64_t>(card->fields.size());
    m_panel.flash(m_env.strings.say("copiedFields", m_env.strings.say("fields", Strings::Count{count})), false,
                  flashSeconds);
    m_panel.closeAfterCopy(copyCloseSeconds);
}

void ListController::openSelectedCard()
{
    const std::optional<HUDRow> row = selectedRow();
    if (!row)
        return;
    // Stays empty for the two link rows, which act at once and then leave through the check below.
    std::optional<Uuid> cardID;
    if (const auto* card = row->as<HUDRow::Card>()) {
        m_host.open(*card->card);
        return;
    }
    if (const auto* field = row->as<HUDRow::Field>())
        cardID = field->cardID;
    else if (const auto* attachment = row->as<HUDRow::Attachment>())
        cardID = attachment->cardID;
    else if (row->is<HUDRow::TrashLink>())
        showTrash();
    else if (row->is<HUDRow::AllCardsLink>())
        m_panel.showAllCards(std::nullopt, std::nullopt);
    if (!cardID)
        return;
    // A row can name a card the store no longer has; then nothing opens.
    if (const SharedCard card = m_store.card(*cardID))
        m_host.open(*card);
}

void ListController::revealSelectedField()
{
    const std::optional<HUDRow> row = selectedRow();
    const auto* field = row ? row->as<HUDRow::Field>() : nullptr;
    // The reveal is tied to the field's id and a time limit, not to the row's index.
    if (field && field->field.isSensitive)
        m_state.reveal(field->field.id, HUDState::revealSeconds);
}

bool ListController::queryIsBlank() const
{
    // Only spaces and tabs count as blank: an empty query passes, one holding a no-break space
    // does not.
    for (QChar c : m_state.query()) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace pelk
