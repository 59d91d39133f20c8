/*
 * Acts on the selected row of the panel: moves the selection, copies or opens what the row holds,
 * and switches to the list or card behind it. Screen, rows and query live in the shared HUDState,
 * while cards and use records come from the Store. Return goes through activateSelection, which
 * decides by screen first and by row kind only on screens that list rows. Copying fields or a
 * recent file shows a footer message and then closes after a short delay; opening a link or file
 * dismisses the panel only if the opener succeeded. Recent files are checked on disk before use.
 */
#include "app/HUD/HUDController.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"
#include "app/HUD/HUDState.h"
#include "app/Model/FieldLink.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/Onboarding.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace pelk {

namespace {

// Seconds handed to closeAfterCopy, so the panel outlasts the copy by a moment. Copying a file's
// path does not use it and leaves the panel open.
constexpr double copyCloseSeconds = 0.42;

} // namespace

// --- Moving the selection

void HUDController::select(int index)
{
    noteInteraction();
    const HUDRowList& rows = m_state->rows();
    // The range test must come first, since kindAt is asked only about an existing row. Headers
    // cannot be selected, so the old selection stays.
    if (index < 0 || std::size_t(index) >= rows.size() ||
        rows.kindAt(std::size_t(index)) == HUDRowList::kindOf<HUDRow::SectionHeader>())
        return;
    // Selecting the same row again keeps an armed two-press action; moving to another row drops
    // it, so a second press cannot hit a row the warning was not about.
    if (index != m_state->selectedIndex())
        m_state->disarm();
    m_state->setSelectedIndex(index);
}

void HUDController::moveSelection(int step)
{
    noteInteraction();
    // With a drop pending, steps go to its destinations instead of the rows, and are swallowed
    // while it is saving so the destination stays put.
    if (m_state->screen() == HUDScreen::drop && m_state->pendingDrop()) {
        if (!m_state->pendingDrop()->isSaving)
            m_drops->moveDropDestination(step);
        return;
    }
    m_state->moveSelection(step);
}

void HUDController::moveSection(int step)
{
    noteInteraction();
    if (m_state->screen() == HUDScreen::drop)
        return;
    m_state->moveSection(step);
}

// --- Return

void HUDController::activateSelection()
{
    switch (m_state->screen()) {
    case HUDScreen::idle:
        showSearch(false);
        return;
    case HUDScreen::locked: {
        const std::optional<LockFailure>& failure = m_lock.failure();
        // Only a recoverable vault failure leads to recovery; with no failure, or any other kind,
        // Return tries to unlock again.
        if (failure && failure->kind() == LockFailure::Kind::vault && failure->isRecoverable())
            recoverFromLockScreen();
        else
            beginUnlock();
        return;
    }
    case HUDScreen::drop:
        saveDrop();
        return;
    case HUDScreen::edit:
        moveEditFocus(1);
        return;
    case HUDScreen::capture:
        commitCapture();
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
    // The row is held by value, so the pointers taken from it below stay valid even when a call
    // replaces the panel's rows.
    const std::optional<HUDRow> row = selectedRow();
    if (!row)
        return;
    if (const auto* field = row->as<HUDRow::Field>()) {
        copyField(*field);
    } else if (const auto* card = row->as<HUDRow::Card>()) {
        open(*card->card);
    } else if (const auto* attachment = row->as<HUDRow::Attachment>()) {
        // The completion may outlive the controller, so it holds a QPointer. If the controller is
        // gone, the lease is released here because nobody else would take it.
        QPointer<HUDController> self = this;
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
        // The first false tells dismiss not to give the keyboard back, as another application was
        // just asked to open the file.
        if (openFile(external->file.url))
            dismiss(false, false);
        else
            flash(Strings::say("couldNotOpenFile"), false, flashSeconds);
    } else if (row->is<HUDRow::TrashLink>()) {
        showTrash();
    } else if (row->is<HUDRow::AllCardsLink>()) {
        showAllCards(std::nullopt, std::nullopt);
    } else if (const auto* cardTemplate = row->as<HUDRow::Template>()) {
        beginCard(cardTemplate->cardTemplate);
    }
}

void HUDController::copyField(const HUDRow::Field& row)
{
    if (m_onboarding)
        m_onboarding->copiedField();
    // The real value, also when the row shows it masked.
    copyText(QString::fromStdString(row.field.value), row.field.isSensitive);
    m_store.recordUse(row.field.id);
    flash(Strings::say("copied"), false, flashSeconds);
    closeAfterCopy(copyCloseSeconds);
}

// --- Recently touched files

bool HUDController::fileExists(const RecentFile& file)
{
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    std::error_code error;
    return std::filesystem::exists(file.url, error);
}

// Tells the user and rebuilds the default list when the file is gone, so callers just return on
// false.
bool HUDController::stillThere(const RecentFile& file)
{
    if (fileExists(file))
        return true;
    flash(Strings::say("fileMovedOn"), false, flashSeconds);
    refreshDefaultList();
    return false;
}

bool HUDController::openFile(const std::filesystem::path& file)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    return m_openURL ? m_openURL(url) : QDesktopServices::openUrl(url);
}

void HUDController::copyExternalFile(const RecentFile& file)
{
    if (!stillThere(file))
        return;
    if (m_env.clipboard)
        m_env.clipboard->copyFileURL(file.url);
    flash(Strings::say("copiedFile"), false, flashSeconds);
    closeAfterCopy(copyCloseSeconds);
}

void HUDController::copyExternalPath(const RecentFile& file)
{
    if (!stillThere(file))
        return;
    copyText(QString::fromStdString(file.url.string()), false);
    flash(Strings::say("copiedPath"), false, flashSeconds);
}

// --- Fields and cards

void HUDController::openField(const StashField& field)
{
    // Field types without a link kind are ignored silently; a link type whose value gives no URL
    // gets a message instead.
    if (traits(field.type).link == FieldLinkKind::none)
        return;
    const std::optional<QUrl> link = FieldLink::url(field);
    if (!link) {
        flash(Strings::say("notALink"), false, flashSeconds);
        return;
    }
    if (!(m_openURL ? m_openURL(*link) : QDesktopServices::openUrl(*link))) {
        flash(Strings::say("couldNotOpenLink"), false, flashSeconds);
        return;
    }
    // Reached only after the opener succeeded, so failed attempts do not count as a use.
    m_store.recordUse(field.id);
    dismiss(false, false);
}

void HUDController::copyAllFields()
{
    const SharedCard card = openCard();
    if (!card)
        return;
    QStringList parts;
    // Scratch items are copied as bare values, other cards as name, tab, value. Fields User=ann
    // and Pin=42 give two lines, "User", tab, "ann" and "Pin", tab, "42"; scratch values are
    // parted by a blank line.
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
    if (text.isEmpty()) {
        flash(Strings::say("nothingToCopy"), false, flashSeconds);
        return;
    }
    if (!card->fields.empty() && m_onboarding)
        m_onboarding->copiedField();
    // One sensitive field makes the whole text sensitive, as the clipboard gets it in one piece.
    copyText(text, card->hasSensitiveField());
    for (const StashField& field : card->fields)
        m_store.recordUse(field.id);
    const auto count = static_cast<std::int64_t>(card->fields.size());
    flash(Strings::say("copiedFields", Strings::say("fields", Strings::Count{count})), false, flashSeconds);
    closeAfterCopy(copyCloseSeconds);
}

void HUDController::showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn)
{
    noteInteraction();
    // Checked before any state changes, so with no cards the current screen stays as it was.
    if (!m_store.cards() || m_store.cards()->empty()) {
        flash(Strings::say("nothingKeptYet"), false, flashSeconds);
        return;
    }
    m_state->setScreen(HUDScreen::allCards);
    m_state->setOpenCardID(std::nullopt);
    m_state->setRows(HUDRowList(m_store.allCardRows()));
    m_state->setFooterMessage(std::nullopt);
    // Must follow setRows, because the ids are looked up in the new rows.
    standOn(standingOn, orOn);
    m_env.window.clearFocus();
}

// Unlike Return, a field or attachment row leads to the card it belongs to rather than being
// copied. Recent file and template rows do nothing.
void HUDController::openSelectedCard()
{
    const std::optional<HUDRow> row = selectedRow();
    if (!row)
        return;
    std::optional<Uuid> cardID;
    if (const auto* card = row->as<HUDRow::Card>()) {
        open(*card->card);
        return;
    }
    if (const auto* field = row->as<HUDRow::Field>())
        cardID = field->cardID;
    else if (const auto* attachment = row->as<HUDRow::Attachment>())
        cardID = attachment->cardID;
    else if (row->is<HUDRow::TrashLink>())
        showTrash();
    else if (row->is<HUDRow::AllCardsLink>())
        showAllCards(std::nullopt, std::nullopt);
    if (!cardID)
        return;
    // The card may no longer be in the store, in which case nothing opens.
    if (const SharedCard card = m_store.card(*cardID))
        open(*card);
}

// Call this before the screen or rows change, since it reads both. The row is kept by id rather
// than index, so it can be found again after the list is rebuilt.
void HUDController::rememberWhereThisCameFrom()
{
    const std::optional<HUDRow> row = selectedRow();
    const std::optional<QString> rowID = row ? std::optional(row->id()) : std::nullopt;
    switch (m_state->screen()) {
    // Idle is recorded as search, so the origin always names a list.
    case HUDScreen::idle:
    case HUDScreen::search:
        m_state->setCardCameFrom(ListOrigin{HUDScreen::search, rowID});
        return;
    case HUDScreen::allCards:
        m_state->setCardCameFrom(ListOrigin{HUDScreen::allCards, rowID});
        return;
    case HUDScreen::card:
    case HUDScreen::edit:
        // A card opened from a card keeps the first card's origin.
        return;
    case HUDScreen::locked:
    case HUDScreen::drop:
    case HUDScreen::capture:
    case HUDScreen::trash:
    case HUDScreen::templates:
        m_state->setCardCameFrom(std::nullopt);
        return;
    }
}

void HUDController::revealSelectedField()
{
    const std::optional<HUDRow> row = selectedRow();
    const auto* field = row ? row->as<HUDRow::Field>() : nullptr;
    if (field && field->field.isSensitive)
        m_state->reveal(field->field.id, HUDState::revealSeconds);
}

bool HUDController::queryIsBlank() const
{
    // An empty query skips the loop and counts as blank. Only spaces and tabs are ignored; a line
    // break counts as text.
    for (QChar c : m_state->query()) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace pelk
