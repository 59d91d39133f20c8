/*
 * Opens cards and captured text in the editor, saves or discards the draft, and deletes cards and
 * attachments. The ways in each build an EditDraft and end in beginEditing, which records the
 * opening state and shows the edit screen. commitEdit and cancelEdit later rely on that record,
 * one to save and the other to tell whether anything changed. Risky steps are armed first and
 * carried out on a second call. Captured text and files stay in the capture until a save succeeds,
 * so leaving the draft can lead back to them.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/State/WatchActions.h"
#include "app/Model/CaptureParser.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Model/HUDOnboarding.h"

#include "core/Model/VaultTextLimits.h"
#include "core/Platform/Unicode.h"

namespace pelk {

namespace {

std::string joined(const QStringList& pieces) { return pieces.join(QStringLiteral(", ")).toStdString(); }

// Ignores outer spaces and line breaks as well as Unicode composition: an accented letter written
// as one code point equals the same letter written as base plus combining accent.
bool sameTrimmed(std::string_view a, std::string_view b)
{
    return Unicode::canonicallyEquivalent(Unicode::trimmingSpacesAndLineBreaks(a),
                                          Unicode::trimmingSpacesAndLineBreaks(b));
}

} // namespace

void EditController::arm(const QString& warning, const std::function<void()>& setArmed)
{
    // Disarming comes first, so that it clears an older warning and not the mark setArmed is about
    // to make.
    m_state.disarm();
    setArmed();
    m_state.setArmedFooter(warning);
    m_panel.flash(warning, true, 0);
}

// --- Into the editor

void EditController::beginEditing(EditDraft draft)
{
    // Taken after the caller has filled the draft, so template values or an added blank row do not
    // count as changes, and cancelling straight away needs no warning.
    draft.openedAs = draft.content();
    draft.openedFieldIDs.clear();
    // Field ids and the stored card are recorded just for an existing card. Both go to Store::save
    // with the edited card.
    if (draft.cardID)
        for (const DraftField& field : draft.fields)
            draft.openedFieldIDs.insert(field.id);
    draft.openedCard.reset();
    if (draft.cardID)
        if (const SharedCard stored = m_store.card(*draft.cardID))
            draft.openedCard = *stored;
    m_state.setDraft(std::move(draft));
    m_state.setScreen(HUDScreen::edit);
    m_state.setFooterMessage(std::nullopt);
    m_watch.noteInteraction();
}

void EditController::editSelectionOrNewCard()
{
    const std::optional<HUDRow> row = m_state.selectedRow();
    std::optional<Uuid> cardID;
    EditFocus focus;
    if (row) {
        if (const auto* field = row->as<HUDRow::Field>()) {
            cardID = field->cardID;
            focus = EditFocus::fieldValue(field->field.id);
        } else if (const auto* attachment = row->as<HUDRow::Attachment>()) {
            cardID = attachment->cardID;
            focus = EditFocus::attachment(attachment->attachment.id);
        } else if (const auto* card = row->as<HUDRow::Card>()) {
            cardID = card->card->id;
        }
    }
    // The scratch card has its own text editor, so it is caught before the ordinary lookup. No
    // selection, or a card the store no longer has, leads to the templates.
    if (cardID && *cardID == StashCard::scratchID()) {
        editScratchText();
        return;
    }
    const SharedCard card = cardID ? m_store.card(*cardID) : SharedCard();
    if (!card) {
        showTemplates();
        return;
    }
    // The card has to be opened first, because beginEditingOpenCard takes it from the panel.
    m_host.open(*card);
    beginEditingOpenCard(focus);
}

void EditController::beginEditingOpenCard() { beginEditingOpenCard(std::nullopt); }

void EditController::beginEditingOpenCard(const std::optional<EditFocus>& focus)
{
    const SharedCard card = m_panel.openCard();
    if (!card)
        return;
    if (card->isScratch()) {
        editScratchText();
        return;
    }
    EditDraft draft(*card);
    if (draft.fields.empty())
        draft.fields.push_back(DraftField::blank());
    // A focus given by the caller wins; without one the selected row decides. The id is then
    // checked against this card's draft, and title stays the focus if it is not found there.
    std::optional<EditFocus> wanted = focus;
    if (!wanted) {
        if (const std::optional<HUDRow> row = m_state.selectedRow()) {
            if (const auto* attachment = row->as<HUDRow::Attachment>())
                wanted = EditFocus::attachment(attachment->attachment.id);
            else if (const auto* field = row->as<HUDRow::Field>())
                wanted = EditFocus::fieldValue(field->field.id);
        }
    }
    draft.focus = EditFocus::title();
    if (wanted && wanted->kind() == EditFocus::Kind::fieldValue) {
        if (std::any_of(draft.fields.begin(), draft.fields.end(),
                        [&](const DraftField& field) { return field.id == wanted->id(); }))
            draft.focus = *wanted;
    } else if (wanted && wanted->kind() == EditFocus::Kind::attachment) {
        if (std::any_of(draft.attachments.begin(), draft.attachments.end(),
                        [&](const StashAttachment& attachment) { return attachment.id == wanted->id(); }))
            draft.focus = *wanted;
    }
    beginEditing(std::move(draft));
}

void EditController::beginBlankCard()
{
    EditDraft draft;
    draft.fields.push_back(DraftField::blank());
    beginEditing(takingCapturedFiles(std::move(draft)));
}

void EditController::beginCard(const CardTemplate& cardTemplate)
{
    // With neither fields nor aliases the template counts as blank, and its title is not used
    // either.
    if (cardTemplate.fields.empty() && cardTemplate.aliases.isEmpty()) {
        beginBlankCard();
        return;
    }
    EditDraft draft;
    draft.title = cardTemplate.title.toStdString();
    draft.keywords = joined(cardTemplate.aliases);
    for (const TemplateField& field : cardTemplate.fields) {
        DraftField made = DraftField::blank();
        made.name = field.name.toStdString();
        made.type = field.type;
        made.isSensitive = field.isSensitive;
        draft.fields.push_back(std::move(made));
    }
    // A template with aliases alone still gets one row to type in. Otherwise the names are already
    // filled, so focus starts on the first value.
    if (draft.fields.empty()) {
        draft.fields.push_back(DraftField::blank());
        draft.focus = EditFocus::title();
    } else {
        draft.focus = EditFocus::fieldValue(draft.fields.front().id);
    }
    beginEditing(takingCapturedFiles(std::move(draft)));
}

// Must run before beginEditing changes the screen, since the current screen is what shows that the
// templates were reached from the capture. Setting capturedFrom lets commitEdit clear the capture
// and discardEdit return to it.
EditDraft EditController::takingCapturedFiles(EditDraft draft) const
{
    if (m_state.screen() == HUDScreen::templates && m_state.templatesCameFrom() == HUDScreen::capture
        && !m_state.capturePending().empty()) {
        draft.capturedFrom = m_state.capture().toStdString();
        draft.pendingAttachments = m_state.capturePending();
    }
    return draft;
}

void EditController::structureCapture()
{
    if (m_state.scratchEdit())
        return;
    stopModelRead();
    const std::string typed = m_state.capture().toStdString();
    // The view points into typed, which has to stay alive while text is used. The untrimmed string
    // is passed on as capturedFrom, because stashedWork compares it exactly with the capture.
    const std::string_view text = Unicode::trimmingSpacesAndLineBreaks(typed);
    if (text.empty()) {
        showTemplates();
        return;
    }
    editDraft(CaptureParser::card(m_desktop.strings, text, m_desktop.clock), false, typed);
}

void EditController::editDraft(const StashCard& card, bool naming, const std::optional<std::string>& capturedFrom)
{
    EditDraft draft(card);
    draft.capturedFrom = capturedFrom;
    if (capturedFrom)
        draft.pendingAttachments = m_state.capturePending();
    // Dropping the id makes this a new card, so saving does not aim at a stored one.
    draft.cardID.reset();
    if (draft.fields.empty()) {
        draft.fields.push_back(DraftField::blank());
    } else {
        // The fields came from text, not from a stored card: saving may
        // still guess their types.
        for (DraftField& field : draft.fields)
            field.typeIsSettled = field.type != FieldType::text;
    }
    draft.focus = naming ? EditFocus::title() : EditFocus::fieldName(draft.fields.front().id);
    beginEditing(std::move(draft));
}

void EditController::addFieldToOpenCard()
{
    const SharedCard card = m_panel.openCard();
    if (!card || card->isScratch())
        return;
    EditDraft draft(*card);
    draft.fields.push_back(DraftField::blank());
    draft.focus = EditFocus::fieldName(draft.fields.back().id);
    beginEditing(std::move(draft));
}

// --- Saving and leaving

void EditController::commitEdit()
{
    if (!m_state.draft())
        return;
    // A copy, because the draft in m_state is ended below while its title state and waiting files
    // are still needed.
    const EditDraft draft = *m_state.draft();
    const StashCard card = draft.card(m_desktop.clock, &CaptureParser::type);
    if (card.title.empty()) {
        m_panel.flash(m_desktop.strings.say("cardNeedsTitle"), false, flashSeconds);
        m_state.updateDraft([](EditDraft& d) { d.focus = EditFocus::title(); });
        return;
    }
    if (!VaultTextLimits::validate(card)) {
        m_panel.flash(m_desktop.strings.say("storageTextTooLarge"), false, flashSeconds);
        return;
    }
    if (!m_store.save(card, draft.openedFieldIDs, draft.openedCard, !draft.isNew())) {
        // A failed save counts as a deletion elsewhere only if the card is gone and the app is not
        // locked. The draft is then detached from the lost card and stays open, so the typing is
        // kept.
        if (!draft.isNew() && !m_store.card(*draft.cardID) && !m_lock.isLocked()) {
            m_state.updateDraft([](EditDraft& d) { d.detachFromDeletedCard(); });
            m_panel.flash(m_desktop.strings.say("cardDeletedElsewhere"), true, 0);
        } else {
            m_panel.flash(m_desktop.strings.say("couldNotSaveCard"), false, flashSeconds);
        }
        return;
    }
    m_onboarding.saved(card, draft.isNew());
    // The card now has saved content, so a later discardEdit must not treat it as an empty one to
    // remove.
    m_emptyCardsAwaitingDraft.erase(card.id);
    // The scratch field goes only after the save has succeeded; a failed save returns earlier and
    // leaves the text where it was.
    if (draft.scratchFieldID)
        (void)m_store.removeField(*draft.scratchFieldID, StashCard::scratchID());
    m_drops.scratchpadTextLanded(draft.scratchpadHandOvers);
    // The capture is cleared only if it still holds the text the draft came from. Text typed there
    // since then stays, together with its waiting files.
    if (draft.capturedFrom && sameTrimmed(*draft.capturedFrom, m_state.capture().toStdString())) {
        m_state.setCapture(QString());
        m_state.setCapturePending({});
    }
    if (draft.isNew())
        m_state.setCardCameFrom(std::nullopt);
    const SharedCard saved = m_store.card(card.id);
    m_host.open(saved ? *saved : card);
    // Only once the card screen has replaced the editor: the editor takes
    // its fields down when the draft ends, work for nothing on the frame of
    // the save, where it is about to go whole.
    m_state.setDraft(std::nullopt);
    const QString title = QString::fromStdString(card.title);
    m_panel.flash(draft.isNew() ? m_desktop.strings.say("created", title) : m_desktop.strings.say("saved", title),
                  false, flashSeconds);
    // The files need a stored card to belong to, so they are attached after the save, from the
    // copied draft.
    if (!draft.pendingAttachments.empty())
        attachWaitingFiles(draft.pendingAttachments, card.id, false);
    // The search's index follows the cards on its first use after a change,
    // which was the next search keystroke: its frame waited on the index. A
    // moment after the save's frame it is brought up to date instead.
    if (m_indexCatchUp.isCancelled())
        m_indexCatchUp = m_desktop.queue.postAfter(MainQueue::Seconds(indexCatchUpSeconds), [this] {
            m_indexCatchUp.cancel();
            (void)m_store.searchIndex();
        });
}

void EditController::cancelEdit()
{
    const std::optional<EditDraft>& draft = m_state.draft();
    if (!draft) {
        discardEdit();
        return;
    }
    const EditDraft::Content content = draft->content();
    // The warning remembers the content it was given for, not just that it was given. If it
    // appeared at "ab" and the text is now "abc", the next cancel warns again instead of
    // discarding.
    if (content == draft->openedAs || (draft->discardArmed && *draft->discardArmed == content)) {
        discardEdit();
        return;
    }
    arm(m_desktop.strings.say("armDiscardChanges"),
        [&] { m_state.updateDraft([&](EditDraft& d) { d.discardArmed = content; }); });
}

void EditController::discardEdit()
{
    m_state.disarm();
    const std::optional<EditDraft> draft = m_state.draft();
    m_state.setDraft(std::nullopt);
    const std::optional<Uuid> cardID = draft ? draft->cardID : std::nullopt;
    if (cardID) {
        // A card that was waiting for its first draft is removed if it is still empty, and the
        // search comes back. If it has content by now, it is opened like any other card.
        const bool awaited = m_emptyCardsAwaitingDraft.erase(*cardID) > 0;
        if (awaited && m_store.removeIfStillEmpty(*cardID)) {
            m_panel.backToSearch(std::nullopt, std::nullopt);
            return;
        }
        if (const SharedCard card = m_store.card(*cardID)) {
            m_host.open(*card);
            return;
        }
    }
    // A draft without a stored card goes back to the capture it came from, whose text and files
    // were left in place.
    if (draft && draft->capturedFrom) {
        m_state.setScreen(HUDScreen::capture);
        m_state.setFooterMessage(std::nullopt);
        return;
    }
    m_panel.backToSearch(std::nullopt, std::nullopt);
}

// --- Deleting

void EditController::deleteAtEditFocus()
{
    if (!m_state.draft())
        return;
    const EditDraft& draft = *m_state.draft();
    const EditFocus focus = draft.focus;
    switch (focus.kind()) {
    case EditFocus::Kind::fieldName:
    case EditFocus::Kind::fieldValue:
        removeDraftField(focus.id());
        return;
    case EditFocus::Kind::attachment:
        deleteDraftAttachment(focus.id());
        return;
    case EditFocus::Kind::title:
    case EditFocus::Kind::keywords:
        break;
    }
    // A new card has nothing stored to move to the trash, so deleting it means cancelling, with
    // the same warning about changes.
    if (draft.isNew()) {
        cancelEdit();
        return;
    }
    if (!draft.deleteArmed) {
        arm(m_desktop.strings.say("armMoveThisCardToTrash"),
            [this] { m_state.updateDraft([](EditDraft& d) { d.deleteArmed = true; }); });
        return;
    }
    // Id and title are copied out because draft refers to the state's own draft, which ends before
    // the message is shown.
    const Uuid cardID = *draft.cardID;
    const QString title = QString::fromStdString(draft.title);
    if (!m_store.deleteCard(cardID)) {
        m_panel.flash(m_desktop.strings.say("couldNotDeleteCard"), false, flashSeconds);
        return;
    }
    m_state.disarm();
    m_state.setDraft(std::nullopt);
    m_panel.leaveCard();
    m_panel.flash(m_desktop.strings.say("movedToTrash", title), false, flashSeconds);
}

void EditController::deleteDraftAttachment(const Uuid& attachmentID)
{
    const std::optional<EditDraft>& current = m_state.draft();
    if (!current || current->isNew())
        return;
    const auto& attachments = current->attachments;
    const auto found = std::find_if(attachments.begin(), attachments.end(),
                                    [&](const StashAttachment& attachment) { return attachment.id == attachmentID; });
    if (found == attachments.end())
        return;
    const QString fileName = QString::fromStdString(found->fileName);
    // The armed mark holds the attachment's id, so a warning given for one file does not confirm
    // the deletion of another.
    if (m_state.attachmentDeleteArmed() != attachmentID) {
        arm(m_desktop.strings.say("armDeleteFile", fileName), [&] { m_state.setAttachmentDeleteArmed(attachmentID); });
        return;
    }
    m_state.disarm();
    // The file is detached in the store at once, not on save, so discarding the draft afterwards
    // does not bring it back.
    if (!m_store.detach(attachmentID, *m_state.draft()->cardID)) {
        m_panel.flash(m_desktop.strings.say("couldNotDeleteFile"), false, flashSeconds);
        return;
    }
    EditDraft draft = *m_state.draft();
    const auto at = static_cast<std::size_t>(
        std::find_if(draft.attachments.begin(), draft.attachments.end(),
                     [&](const StashAttachment& attachment) { return attachment.id == attachmentID; })
        - draft.attachments.begin());
    draft.attachments.erase(draft.attachments.begin() + static_cast<std::ptrdiff_t>(at));
    // Fields that came from this file lose their link, so none of them names an attachment that is
    // gone.
    for (DraftField& field : draft.fields)
        if (field.sourceAttachmentID == attachmentID)
            field.sourceAttachmentID.reset();
    // Focus goes to the file that moved into the gap, or else to the last one: of a, b, c,
    // deleting b selects c, and deleting c selects b. With no files left it falls to the last
    // field's value.
    if (at < draft.attachments.size())
        draft.focus = EditFocus::attachment(draft.attachments[at].id);
    else if (!draft.attachments.empty())
        draft.focus = EditFocus::attachment(draft.attachments.back().id);
    else if (!draft.fields.empty())
        draft.focus = EditFocus::fieldValue(draft.fields.back().id);
    else
        draft.focus = EditFocus::title();
    m_state.setDraft(std::move(draft));
    m_panel.flash(m_desktop.strings.say("deletedFile", fileName), false, flashSeconds);
}

} // namespace pelk
