/*
 * Turns what is typed or dropped on the capture screen into a new card or into additions to the
 * scratch card, or discards it on cancel. Text and waiting files live in `m_state`, and a commit
 * clears them only after its store calls succeed, so a refusal leaves them for another try. While
 * a scratch edit is open the same screen holds an existing scratch text, and both commits store
 * that text back instead of capturing. Files are handed to the store after their card exists, and
 * a callback reports how they fared.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/HUDWindow.h"
#include "app/HUD/State/WatchActions.h"
#include "app/Model/CaptureParser.h"
#include "app/Model/CardTemplate.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFileList.h"

#include "core/Model/VaultTextLimits.h"
#include "core/Platform/Unicode.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

namespace {

// Goes through UTF-8 and returns a string of its own, so nothing the caller holds refers to the
// local `whole`.
std::string trimmed(const QString& text)
{
    const std::string whole = text.toStdString();
    return std::string(Unicode::trimmingSpacesAndLineBreaks(whole));
}

bool tooLarge(const std::string& text) { return !VaultTextLimits::fits(text); }

} // namespace

// True means the commit was handled here, even when `commitScratchEdit` refused the text and left
// the edit open, so the caller must stop either way. False means no edit is open: the model read
// is stopped and the caller goes on with an ordinary capture.
bool EditController::savedScratchEditInstead()
{
    // Saving and scratch capture both store an open scratch edit back.
    if (m_state.scratchEdit()) {
        commitScratchEdit();
        return true;
    }
    stopModelRead();
    return false;
}

// Called from templates that were opened over a capture with files waiting, this goes back to that
// capture and leaves its text and files alone. Otherwise, when unlocked, it starts an empty one.
void EditController::beginNewCard()
{
    if (m_lock.isLocked())
        return;
    if (m_state.screen() == HUDScreen::templates && m_state.templatesCameFrom() == HUDScreen::capture
        && !m_state.capturePending().empty()) {
        m_state.setScreen(HUDScreen::capture);
        m_state.setFooterMessage(std::nullopt);
        return;
    }
    // An open scratch edit has to be dropped here: if it stayed, the next commit would write the
    // new card's text over the old scratch text.
    m_state.setScratchEdit(std::nullopt);
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    m_state.setScreen(HUDScreen::capture);
    m_state.setFooterMessage(std::nullopt);
    m_watch.noteInteraction();
}

// With text, one card is made from it and the files are attached to that card. With files alone,
// `commitCapturedFiles` makes a card to hold them. With neither, the commit counts as a cancel.
void EditController::commitCapture()
{
    if (savedScratchEditInstead())
        return;
    const std::string text = trimmed(m_state.capture());
    // A copy, because the state's list is emptied before the files are handed on.
    const std::vector<PendingAttachment> files = m_state.capturePending();
    if (text.empty()) {
        if (files.empty())
            cancelCapture();
        else
            commitCapturedFiles(files);
        return;
    }
    // The whole text first: every text the parser makes is a piece of it,
    // and an oversized paste must be refused before it becomes fields.
    if (tooLarge(text)) {
        m_panel.flash(m_desktop.strings.say("storageTextTooLarge"), false, flashSeconds);
        return;
    }
    const StashCard card = CaptureParser::card(m_desktop.strings, text, m_desktop.clock);
    // The parsed card gets a check of its own: that the whole text fits does not settle that the
    // card made from it does.
    if (!VaultTextLimits::validate(card)) {
        m_panel.flash(m_desktop.strings.say("storageTextTooLarge"), false, flashSeconds);
        return;
    }
    if (!m_store.save(card, Store::FieldIDs{}, std::nullopt, false)) {
        m_panel.flash(m_desktop.strings.say("couldNotSave"), false, flashSeconds);
        return;
    }
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    // Shows the card as the store now holds it, and the parsed one if the store returns none.
    const SharedCard saved = m_store.card(card.id);
    m_host.open(saved ? *saved : card);
    m_panel.flash(m_desktop.strings.say("kept", QString::fromStdString(card.title)), false, flashSeconds);
    // `false` keeps the card when no file arrives, since it still holds the text.
    if (!files.empty())
        attachWaitingFiles(files, card.id, false);
}

// `files` must not be the state's own list: that list is cleared below, before `files` is used for
// the last time.
void EditController::commitCapturedFiles(const std::vector<PendingAttachment>& files)
{
    // This drop is never stored; it is built only to suggest a title from the files.
    PendingDrop drop;
    drop.attachments = files;
    const std::string title = drop.suggestedCardTitle(m_desktop.strings, m_desktop.clock);
    const SharedCard card = m_store.createCard(title);
    if (!card) {
        m_panel.flash(m_desktop.strings.say("couldNotSave"), false, flashSeconds);
        return;
    }
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    m_host.open(*card);
    m_panel.flash(m_desktop.strings.say("kept", QString::fromStdString(title)), false, flashSeconds);
    // The card exists only to hold the files: it goes again when none arrives.
    attachWaitingFiles(files, card->id, true);
}

// Adds to the one scratch card instead of making a new card. Text is stored before the files are
// handed over, so a refused text leaves both on the capture screen and attaches nothing.
void EditController::commitCaptureToScratch()
{
    if (savedScratchEditInstead())
        return;
    const std::string text = trimmed(m_state.capture());
    const std::vector<PendingAttachment> files = m_state.capturePending();
    if (text.empty() && files.empty())
        return;
    if (tooLarge(text)) {
        m_panel.flash(m_desktop.strings.say("storageTextTooLarge"), false, flashSeconds);
        return;
    }
    // Files are attached by card ID, so the scratch card must exist first; a capture of text alone
    // skips this step.
    if (!files.empty() && !m_store.ensureScratch()) {
        m_panel.flash(m_desktop.strings.say("couldNotPutInScratch"), false, flashSeconds);
        return;
    }
    if (!text.empty() && !m_store.putInScratch(text, false)) {
        m_panel.flash(m_desktop.strings.say("couldNotPutInScratch"), false, flashSeconds);
        return;
    }
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    if (files.empty()) {
        const HUDRows rows = m_store.scratchRows();
        // Selects the first scratch row, or nothing when there are no rows.
        m_panel.backToSearch(rows.empty() ? std::nullopt : std::optional(rows.front().id()), std::nullopt);
    } else {
        attachWaitingFiles(files, StashCard::scratchID(), false);
        if (const SharedCard scratch = m_store.scratch())
            m_host.open(*scratch);
    }
    m_panel.flash(m_desktop.strings.say("putInScratch"), false, flashSeconds);
}

// Each call takes the first step that applies: stop a running model read and keep the capture,
// leave at once if there is nothing to lose, or ask for a second cancel before discarding.
void EditController::cancelCapture()
{
    if (isModelReading()) {
        stopModelRead();
        m_panel.flash(m_desktop.strings.say("modelStopped"), false, flashSeconds);
        return;
    }
    const QString& capture = m_state.capture();
    if (trimmed(capture).empty() && m_state.capturePending().empty()) {
        discardCapture();
        return;
    }
    // Compared untrimmed, so a scratch text "abc" that now reads "abc " counts as changed and has
    // to be confirmed.
    if (m_state.scratchEdit() && capture.toStdString() == m_state.scratchEdit()->original) {
        discardCapture();
        return;
    }
    // The armed value is the text itself, so a confirmation holds for that text alone. Armed at
    // "ab" and then typed on to "abc", the next cancel arms again instead of discarding.
    if (m_state.captureDiscardArmed() == capture) {
        discardCapture();
        return;
    }
    arm(m_desktop.strings.say("armDiscardCapture"), [&] { m_state.setCaptureDiscardArmed(capture); });
}

void EditController::discardCapture()
{
    stopModelRead();
    m_state.disarm();
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    // A copy, because `leaveScratchEdit` clears the state's edit first and goes on reading the one
    // it was given.
    if (const std::optional<ScratchEdit> edit = m_state.scratchEdit())
        leaveScratchEdit(*edit);
    else
        m_panel.backToSearch(std::nullopt, std::nullopt);
}

void EditController::showTemplates()
{
    if (m_lock.isLocked())
        return;
    // Read before the screen changes below, or it would see the templates screen. A screen other
    // than capture is remembered as search; `beginNewCard` uses this to find its way back.
    m_state.setTemplatesCameFrom(m_state.screen() == HUDScreen::capture ? HUDScreen::capture : HUDScreen::search);
    m_state.setScreen(HUDScreen::templates);
    m_state.setOpenCardID(std::nullopt);
    HUDRows rows;
    for (CardTemplate& cardTemplate : CardTemplate::all(m_desktop.strings))
        rows.push_back(HUDRow{HUDRow::Template{std::move(cardTemplate)}});
    m_state.setRows(HUDRowList(std::move(rows)));
    m_state.setSelectedIndex(0);
    m_state.setFooterMessage(std::nullopt);
    m_state.disarm();
    m_state.normalizeSelection(1);
    m_desktop.window.clearFocus();
}

// --- Scratch texts on the capture screen

void EditController::editScratchText()
{
    // The local copy keeps `field` and `attachment` valid while the setters below change the
    // state.
    const std::optional<HUDRow> row = m_state.selectedRow();
    if (!row)
        return;
    // A scratch file gets a message, since only texts can be edited here; a file of another card
    // is passed over silently.
    if (const auto* attachment = row->as<HUDRow::Attachment>()) {
        if (attachment->cardID == StashCard::scratchID())
            m_panel.flash(m_desktop.strings.say("scratchFileNotEditable"), false, flashSeconds);
        return;
    }
    const auto* field = row->as<HUDRow::Field>();
    if (!field || field->cardID != StashCard::scratchID())
        return;
    stopModelRead();
    // Records the screen before it switches to capture, so that `leaveScratchEdit` can return
    // there, and the original text, by which cancel and commit tell whether anything changed.
    m_state.setScratchEdit(ScratchEdit{field->field.id, field->field.value, m_state.screen()});
    m_state.setCapture(QString::fromStdString(field->field.value));
    m_state.setScreen(HUDScreen::capture);
    m_state.setFooterMessage(std::nullopt);
    m_watch.noteInteraction();
}

// A refusal (blank text, too much text, a failed write) returns before anything is cleared, so the
// edit stays open with what was typed.
void EditController::commitScratchEdit()
{
    const std::optional<ScratchEdit> edit = m_state.scratchEdit();
    if (!edit)
        return;
    const std::string text = trimmed(m_state.capture());
    if (text.empty()) {
        m_panel.flash(m_desktop.strings.say("scratchEditEmpty"), false, flashSeconds);
        return;
    }
    if (tooLarge(text)) {
        m_panel.flash(m_desktop.strings.say("storageTextTooLarge"), false, flashSeconds);
        return;
    }
    // An unchanged text skips the write but still closes the edit as a success: "abc" with a space
    // added trims back to "abc" and is not stored again.
    if (text != edit->original && !m_store.updateScratchText(edit->fieldID, text)) {
        m_panel.flash(m_desktop.strings.say("couldNotSave"), false, flashSeconds);
        return;
    }
    m_state.disarm();
    m_state.setCapture(QString());
    leaveScratchEdit(*edit);
    m_panel.flash(m_desktop.strings.say("scratchEdited"), false, flashSeconds);
}

// `edit` must be the caller's copy, since the state's own is cleared on the first line. The
// scratch card is reopened only if the edit began on a card screen and the scratch still holds
// something; otherwise search opens with the text's row.
void EditController::leaveScratchEdit(const ScratchEdit& edit)
{
    m_state.setScratchEdit(std::nullopt);
    const QString rowID = HUDRow{HUDRow::Field{StashCard::scratchID(), StashField{.id = edit.fieldID}}}.id();
    const SharedCard scratch = m_store.scratch();
    if (edit.cameFrom == HUDScreen::card && scratch && (!scratch->fields.empty() || !scratch->attachments.empty())) {
        m_host.open(*scratch);
        // Looked up after the card is opened, among the rows then in the state. If the text has no
        // row there, the selection stays as it was.
        if (const auto index = m_state.rows().indexOf(rowID))
            m_state.setSelectedIndex(static_cast<int>(*index));
        return;
    }
    m_panel.backToSearch(rowID, std::nullopt);
}

// --- Waiting files

void EditController::addWaitingFiles(const std::vector<std::filesystem::path>& urls)
{
    // The edit screen keeps its waiting files in the draft, and other screens in the capture;
    // `removeWaitingFile` chooses by the same test.
    const bool onEdit = m_state.screen() == HUDScreen::edit;
    const std::vector<PendingAttachment> existing =
        onEdit ? (m_state.draft() ? m_state.draft()->pendingAttachments : std::vector<PendingAttachment>{})
               : m_state.capturePending();
    std::vector<PendingAttachment> made;
    for (const std::filesystem::path& url : urls) {
        // Skips a path that is already waiting: with /a/x waiting, a drop of /a/x and /a/y adds
        // only /a/y.
        if (std::any_of(existing.begin(), existing.end(),
                        [&](const PendingAttachment& file) { return file.sourceURL == url; }))
            continue;
        // A file inside a watched recent folder is reachable through that
        // folder's access.
        made.push_back(PendingAttachment::make(url, m_desktop.recentFiles.access(url), m_desktop.securityScopes));
    }
    // Done before the early return, so a drop that adds nothing new still ends the drag highlight
    // state and takes the keyboard.
    m_state.setFileDragOverDraft(false);
    m_host.claimKeyboardFocus();
    if (made.empty())
        return;
    if (onEdit) {
        m_state.updateDraft([&](EditDraft& draft) {
            draft.pendingAttachments.insert(draft.pendingAttachments.end(), made.begin(), made.end());
        });
    } else {
        std::vector<PendingAttachment> files = m_state.capturePending();
        files.insert(files.end(), made.begin(), made.end());
        m_state.setCapturePending(std::move(files));
    }
    m_watch.noteInteraction();
}

// Hands the files to the store and deals with the result in a callback. `removeEmptyCardOnClose`
// is for a card made only to hold these files, which should not outlive an intake that kept none.
void EditController::attachWaitingFiles(const std::vector<PendingAttachment>& files, const Uuid& cardID,
                                        bool removeEmptyCardOnClose)
{
    // The callback may run after the controller is gone; the pointer then reads null and the
    // result is dropped. The ID and the count are captured by value, so the callback does not
    // depend on the caller's arguments.
    QPointer<EditController> self = this;
    const auto offered = static_cast<std::int64_t>(files.size());
    m_store.attachWithResult(files, cardID, removeEmptyCardOnClose,
                             [self, cardID, offered, removeEmptyCardOnClose](const AttachmentIntakeResult& result) {
                                 if (!self)
                                     return;
                                 EditController& edit = *self;
                                 if (removeEmptyCardOnClose && result.kept == 0) {
                                     // A draft open on the empty card puts its removal off, so the
                                     // card is not taken from under the user's editing. Without
                                     // one, the store removes it only if it is still empty.
                                     const std::optional<EditDraft>& draft = edit.m_state.draft();
                                     if (draft && draft->cardID == cardID)
                                         edit.m_emptyCardsAwaitingDraft.insert(cardID);
                                     else
                                         (void)edit.m_store.removeIfStillEmpty(cardID);
                                 }
                                 if (edit.m_host.isShown())
                                     edit.m_host.refreshAfterSync();
                                 const std::optional<QString> message = result.message(edit.m_desktop.strings);
                                 if (!message)
                                     return;
                                 // Looked up again because the card may just have been removed;
                                 // the title is then empty.
                                 const SharedCard card = edit.m_store.card(cardID);
                                 const QString title = card ? QString::fromStdString(card->title) : QString();
                                 // With 2 of 3 files kept, the text is built from 2, 3 and the
                                 // card's title, then a dot and the reason.
                                 const QString text = edit.m_desktop.strings.savedFiles(result.kept, offered, title)
                                                      + QStringLiteral(" \u00B7 ") + *message;
                                 // A hidden panel cannot show a flash, so the message is queued
                                 // with the host instead.
                                 if (edit.m_host.isShown())
                                     edit.m_panel.flash(text, false, flashSeconds);
                                 else
                                     edit.m_host.queueIntakeFailure(text);
                             });
}

void EditController::removeWaitingFile(const PendingAttachment& given)
{
    // A copy: the caller's file may be the very entry the removal replaces.
    const PendingAttachment file = given;
    // Matches by source path, not by position, so the removal works even if the list has changed
    // order.
    auto same = [&](const PendingAttachment& waiting) { return waiting.sourceURL == file.sourceURL; };
    if (m_state.screen() == HUDScreen::edit) {
        m_state.updateDraft([&](EditDraft& draft) { std::erase_if(draft.pendingAttachments, same); });
    } else {
        std::vector<PendingAttachment> files = m_state.capturePending();
        std::erase_if(files, same);
        m_state.setCapturePending(std::move(files));
    }
    m_panel.flash(m_desktop.strings.say("removedFile", QString::fromStdString(file.fileName)), false, flashSeconds);
}

} // namespace pelk
