// The drop intake: files and text dragged onto the panel, onto the catcher
// over it or to the top edge of a screen become the pending drop of the
// drop screen, which is saved into the scratch card, a new card or a card.
#include "app/HUD/Roles/DropController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/FooterTexts.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/HUDWindow.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/WatchActions.h"
#include "app/Model/CaptureParser.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFileList.h"

#include "core/Model/VaultTextLimits.h"
#include "core/Platform/Unicode.h"

#include <QPointer>

#include <algorithm>
#include <string>
#include <unordered_set>

namespace pelk {

namespace {

// Goes between the outcome of a save and the reason part of it failed, when one footer message
// carries both.
const QString partSeparator = QStringLiteral(" \u00B7 ");

} // namespace

// --- Preparing and beginning

void DropController::updateDropResumePoint()
{
    // The first point recorded wins. prepareForDrop and beginDrop both come here in the course of
    // one drag, and the second call must not replace what the first one found. The value stands
    // until forgetDropResumePoint or releasePlaintext clears it.
    if (m_dropResumePoint)
        return;
    const auto point = m_host.resumePoint();
    if (point == HUDScreen::edit || point == HUDScreen::capture)
        m_dropResumePoint = point;
}

// Records where to go back to before it changes any state, then switches the state to the drop
// screen, and only after that shows a hidden panel. A drag that acceptsDrop turns away leaves
// everything as it was.
void DropController::prepareForDrop(const ScreenInfo& screen)
{
    if (!acceptsDrop())
        return;
    updateDropResumePoint();
    const HUDScreen current = m_state.screen();
    // Recorded once per drag, and never the drop screen itself, so dragExited has a real screen to
    // return to. When the drag opens a hidden panel nothing is recorded, and dragExited then
    // leaves the screen alone.
    if (!m_screenBeforeDrop && m_host.isShown() && current != HUDScreen::drop) {
        m_screenBeforeDrop = current;
        if (current == HUDScreen::card)
            m_cardBeforeDrop = m_state.openCardID();
    }
    m_peers.holdOpenForDrag();
    if (current != HUDScreen::drop) {
        // A drop kept at the last close stays; anything older goes.
        if (m_host.resumePoint() != HUDScreen::drop)
            m_state.setPendingDrop(std::nullopt);
        m_state.setScreen(HUDScreen::drop);
        m_state.setFooterMessage(std::nullopt);
    }
    if (!m_host.isShown())
        m_host.presentOn(screen);
    // Armed even when a drop is already pending; the callback then finds that drop and does
    // nothing.
    armDropWaitTimeout();
}

// Cancels the running wait first, so a single wait is pending and each call grants the full time
// again. The conditions are read when the time is up, not when the wait is armed, so a drop or a
// change of screen in between makes the callback harmless.
void DropController::armDropWaitTimeout()
{
    m_dropWaitTimeout.cancel();
    QPointer<DropController> self = this;
    m_dropWaitTimeout = m_desktop.queue.postAfter(MainQueue::Seconds(dropWaitSeconds), [self] {
        if (!self || !self->m_host.isShown() || self->m_state.screen() != HUDScreen::drop
            || self->m_state.pendingDrop())
            return;
        // A drag still held over the panel may yet be dropped: closing now
        // would drop it on the window below. The wait runs again. A drag
        // with no button down is over, whatever the panel last heard.
        if (self->m_dropCatcher && self->m_dropCatcher->isHoldingDrag()
            && self->m_desktop.screens.pressedButtons() != Qt::NoButton)
            return self->armDropWaitTimeout();
        // Nothing arrived: the drop screen goes, the keyboard stays where it is.
        self->m_panel.dismiss(false, false);
    });
}

void DropController::refuseDropNow()
{
    // Stays silent while a drop is being saved or an attachment is dragged out. Of the reasons in
    // acceptsDrop that leaves the lock and the two writing screens, which the two messages below
    // cover.
    if ((m_state.pendingDrop() && m_state.pendingDrop()->isSaving) || m_peers.isDraggingOut())
        return;
    m_panel.flash(m_desktop.strings.say(m_lock.isLocked() ? "lockedToDrop" : "finishWritingFirst"), false,
                  PanelActions::flashSeconds);
}

// Hands back a copy of the pending drop to add to, or a new drop with its destination chosen. The
// state's drop changes only when keepWaiting stores the result, so a caller that refuses the
// content afterwards leaves the pending drop as it was.
std::optional<PendingDrop> DropController::beginDrop()
{
    updateDropResumePoint();
    if (!acceptsDrop()) {
        refuseDropNow();
        return std::nullopt;
    }
    // Read before the reset, because prepareForDrop has usually replaced the card screen by now
    // and this is the last trace of the card that was open. With both fields empty, a late
    // dragExited no longer switches the screen back.
    const std::optional<Uuid> cardBefore = m_cardBeforeDrop;
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
    // New items join the pending drop only while its screen is showing or is the one the panel
    // would reopen on. Otherwise a fresh drop is started, and keepWaiting puts it in place of the
    // old one.
    if (m_state.pendingDrop()
        && ((m_host.isShown() && m_state.screen() == HUDScreen::drop) || m_host.resumePoint() == HUDScreen::drop))
        return m_state.pendingDrop();

    // Dragging over open card B switches the panel to the drop screen first, so B comes from
    // cardBefore and is preselected. If B has left the list meanwhile, the first card is taken
    // instead.
    const std::optional<Uuid> context =
        m_host.isShown() && m_state.screen() == HUDScreen::card ? m_state.openCardID() : cardBefore;
    const CardList& cards = m_store.cards();
    PendingDrop drop;
    drop.id = Uuid::random();
    // A null list and an empty one are treated alike: there is no card to aim at, and front()
    // below needs at least one.
    if (!cards || cards->empty()) {
        drop.destination = PendingDrop::Destination::newCard();
    } else {
        const auto found = context ? std::find_if(cards->begin(), cards->end(),
                                                  [&](const SharedCard& card) { return card->id == *context; })
                                   : cards->end();
        drop.destination = PendingDrop::Destination::card(found != cards->end() ? (*found)->id : cards->front()->id);
    }
    return drop;
}

// --- Receiving

bool DropController::receiveDrop(const DroppedItems& items)
{
    // A refusal found while reading the drag ends it here. When the items count as files, their
    // text is not looked at.
    if (items.refusal) {
        refuseDrop(*items.refusal);
        return false;
    }
    if (items.isFiles())
        return receiveDrop(items.files);
    if (items.text && receiveDrop(*items.text))
        return true;
    // Blank by this system's own reading of spaces, or refused and said so.
    if (items.text && Unicode::trimmingSpacesAndLineBreaks(items.text->toStdString()).empty())
        refuseDrop(DroppedItems::Refusal::nothingToTake);
    return false;
}

bool DropController::receiveDrop(const std::vector<std::filesystem::path>& files)
{
    if (files.empty())
        return false;
    // Asked before beginDrop, which would refuse: acceptsDrop turns away the edit and capture
    // screens, yet an open draft can take files itself.
    if (m_peers.takesFilesIntoDraft()) {
        m_peers.addWaitingFiles(files);
        return true;
    }
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return false;
    // Files already in the drop stay once; repeats within this drag are the
    // user's own and stay.
    std::unordered_set<std::string> already;
    already.reserve(drop->attachments.size());
    for (const auto& attachment : drop->attachments)
        already.insert(attachment.sourceURL.string());
    // Counts what would really be added, before anything is, so a drag that goes over the limit is
    // refused whole. With a.txt in the drop and a.txt, b.txt, b.txt dragged in, two files join and
    // the drop holds three.
    const auto joining = std::count_if(files.begin(), files.end(), [&](const std::filesystem::path& file) {
        return !already.contains(file.string());
    });
    // The drop as a whole holds no more than one drop may bring.
    if (static_cast<qsizetype>(drop->attachments.size()) + joining > DroppedItems::largestFileCount) {
        refuseDrop(DroppedItems::Refusal::tooManyFiles);
        return false;
    }
    drop->attachments.reserve(drop->attachments.size() + files.size());
    for (const auto& file : files) {
        if (!already.contains(file.string()))
            drop->attachments.push_back(
                PendingAttachment::make(file, m_desktop.recentFiles.access(file), m_desktop.securityScopes));
    }
    keepWaiting(std::move(*drop));
    return true;
}

bool DropController::receiveDrop(const QString& text)
{
    const std::string trimmed(Unicode::trimmingSpacesAndLineBreaks(text.toStdString()));
    // Blank text is turned down without a message here; the DroppedItems overload makes the same
    // test and reports it.
    if (trimmed.empty())
        return false;
    // The capture box's limit, on the text alone and on the drop it joins.
    if (!VaultTextLimits::fits(trimmed)) {
        refuseTooLargeText();
        return false;
    }
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return false;
    // The blank line between the two texts counts towards the limit: "a" joined by "b" is measured
    // as four characters, not two. A refusal here discards just the working copy, and the text
    // already pending stays.
    if (drop->text && !VaultTextLimits::fits(*drop->text + "\n\n" + trimmed)) {
        refuseTooLargeText();
        return false;
    }
    drop->text = drop->text ? *drop->text + "\n\n" + trimmed : trimmed;
    // The text now holds more than the scratchpad handed over. prepareSaveIntoCard reads this mark
    // to decide whether the text needs a record of its own.
    drop->scratchpadOnlyText.reset();
    keepWaiting(std::move(*drop));
    return true;
}

void DropController::refuseDrop(DroppedItems::Refusal refusal)
{
    using Refusal = DroppedItems::Refusal;
    QString text;
    std::string why;
    // Each case sets both the footer text and the log reason. There is no default, so a compiler
    // that checks enum switches can point out a refusal added without its message.
    switch (refusal) {
    case Refusal::textTooLarge:
        text = m_desktop.strings.say("storageTextTooLarge");
        why = "its text is over the capture's limit";
        break;
    case Refusal::tooManyFiles:
        text = m_desktop.strings.say("dropTooManyFiles", Strings::Count{DroppedItems::largestFileCount});
        why = "it holds more than " + std::to_string(DroppedItems::largestFileCount) + " files";
        break;
    case Refusal::nothingArrived:
        text = m_desktop.strings.say("dropDidNotArrive");
        why = "its text did not arrive";
        break;
    case Refusal::nothingToTake:
        text = m_desktop.strings.say("dropHoldsNothing");
        why = "it holds no text or files";
        break;
    }
    // The log function may be empty. It is given a fixed reason, at most with the file limit in
    // it, and no file name or dropped text.
    if (m_desktop.log)
        m_desktop.log("refused a drop: " + why);
    m_panel.flash(text, false, PanelActions::flashSeconds);
    // A drop screen that waited for this drop waits afresh, so the reason is
    // read before the screen goes: the wait may have run out meanwhile (X
    // hands a large text over for seconds).
    if (m_host.isShown() && m_state.screen() == HUDScreen::drop && !m_state.pendingDrop())
        armDropWaitTimeout();
}

void DropController::refuseTooLargeText() { refuseDrop(DroppedItems::Refusal::textTooLarge); }

// Both receiveDrop paths end here once their content is accepted. The state is filled in before a
// hidden panel is shown, and the wait is cancelled because the drop it waited for has come.
void DropController::keepWaiting(PendingDrop drop)
{
    m_state.setScreen(HUDScreen::drop);
    m_state.setPendingDrop(std::move(drop));
    m_state.setFooterMessage(std::nullopt);
    m_dropWaitTimeout.cancel();
    m_watch.noteInteraction();
    if (!m_host.isShown())
        m_host.present(true);
    m_desktop.window.clearFocus();
}

void DropController::updatePendingDrop(PendingDrop drop)
{
    m_watch.noteInteraction();
    // An emptied drop is stored as no drop at all, since the rest of the code takes a pending drop
    // to mean there is something to save. The drop screen then waits again and closes if nothing
    // else arrives.
    if (drop.isEmpty()) {
        m_state.setPendingDrop(std::nullopt);
        armDropWaitTimeout();
        return;
    }
    m_state.setPendingDrop(std::move(drop));
}

// --- Removing

void DropController::removePendingFile(const PendingAttachment& chosen)
{
    const auto& pending = m_state.pendingDrop();
    if (!pending || pending->isSaving)
        return;
    // A copy: the file may be one of the drop's own, which the change replaces.
    const PendingAttachment file = chosen;
    // `pending` refers into the state, so the change is made on a copy and stored whole.
    PendingDrop drop = *pending;
    // Matched by source path: if one drag brought the same file twice, removing either entry
    // removes both.
    std::erase_if(drop.attachments,
                  [&](const PendingAttachment& attachment) { return attachment.sourceURL == file.sourceURL; });
    updatePendingDrop(std::move(drop));
    m_panel.flash(m_desktop.strings.say("removedFile", QString::fromStdString(file.fileName)), false,
                  PanelActions::flashSeconds);
}

void DropController::removePendingText()
{
    const auto& pending = m_state.pendingDrop();
    if (!pending || !pending->text || pending->isSaving)
        return;
    PendingDrop drop = *pending;
    drop.text.reset();
    // Hand-overs left behind would be reported as landed once other text joined this drop and was
    // saved, although their own text had been taken out.
    drop.scratchpadHandOvers.clear();
    drop.scratchpadOnlyText.reset();
    updatePendingDrop(std::move(drop));
    m_panel.flash(m_desktop.strings.say("removedText"), false, PanelActions::flashSeconds);
}

void DropController::removeLastPendingItem()
{
    const auto& pending = m_state.pendingDrop();
    if (!pending)
        return;
    // Files go from the end first, the text last: with two files and a text, three calls remove
    // the second file, the first file and then the text. A drop that came from the scratch card is
    // left alone when no more than one item is counted here.
    const std::size_t items = pending->attachments.size() + (pending->text ? 1 : 0);
    if (pending->fromScratch && items <= 1)
        return;
    if (!pending->attachments.empty())
        removePendingFile(pending->attachments.back());
    else
        removePendingText();
}

// --- Saving

void DropController::setDropSaving(const Uuid& dropID, bool saving)
{
    const auto& pending = m_state.pendingDrop();
    // The id check keeps a late answer from marking a newer drop that has taken the place of the
    // one being saved.
    if (!pending || pending->id != dropID)
        return;
    PendingDrop drop = *pending;
    drop.isSaving = saving;
    m_state.setPendingDrop(std::move(drop));
}

void DropController::queueLateFailures(const AttachmentIntakeResult& result)
{
    // Each failure is queued by itself, while the cancelled files share one message. What was kept
    // is not mentioned.
    for (const QString& failure : result.failures)
        m_host.queueIntakeFailure(failure);
    if (result.cancelled > 0)
        m_host.queueIntakeFailure(m_desktop.strings.interruptedIntake(result.cancelledFiles));
}

// Callers read the generation when a save starts and compare it here when the intake answers. The
// id is needed as well, because the pending drop can be replaced or cleared while the generation
// stays the same.
bool DropController::dropIsCurrent(const Uuid& dropID, std::uint64_t generation) const
{
    return generation == m_panel.dismissGeneration() && m_state.pendingDrop() && m_state.pendingDrop()->id == dropID;
}

void DropController::saveDropToScratch()
{
    // A drop that came from the scratch card is already there, so there is nothing to save.
    const auto& pending = m_state.pendingDrop();
    if (!pending || pending->isSaving || pending->fromScratch)
        return;
    const SharedCard scratch = m_store.ensureScratch();
    if (!scratch) {
        m_panel.flash(m_desktop.strings.say("couldNotPutInScratch"), false, PanelActions::flashSeconds);
        return;
    }
    PendingDrop drop = *pending;
    // While this is set, acceptsDrop turns new drops away and the methods here that remove or save
    // return early, so the copy carried into the callback still matches the pending drop.
    drop.isSaving = true;
    m_state.setPendingDrop(drop);
    const std::uint64_t generation = m_panel.dismissGeneration();
    // The text goes first: when the scratch card refuses it, no file is
    // taken either and the whole drop stays for another try.
    if (drop.text) {
        if (!m_store.putInScratch(*drop.text, !drop.scratchpadHandOvers.empty())) {
            setDropSaving(drop.id, false);
            m_panel.flash(m_desktop.strings.say("couldNotPutInScratch"), false, PanelActions::flashSeconds);
            return;
        }
        // Reported as soon as the text is stored, without waiting for the files; a file that fails
        // later does not undo it.
        scratchpadTextLanded(drop.scratchpadHandOvers);
    }
    QPointer<DropController> self = this;
    // Called for a drop of text alone too, since the callback holds the success message and the
    // closing of the panel.
    m_store.attachWithResult(
        drop.attachments, scratch->id, false, [self, drop, generation](const AttachmentIntakeResult& result) {
            if (!self)
                return;
            DropController& drops = *self;
            if (!drops.dropIsCurrent(drop.id, generation)) {
                drops.queueLateFailures(result);
                return;
            }
            const std::optional<QString> message = result.message(drops.m_desktop.strings);
            // Any text has been stored by the time the callback runs, as a refused text returned
            // earlier. Text with two files of which none was kept therefore still counts as saved,
            // with the reason added to the message.
            if (result.kept > 0 || drop.text) {
                QString text = drops.m_desktop.strings.savedToScratch(
                    result.kept, static_cast<std::int64_t>(drop.attachments.size()));
                if (message)
                    text += partSeparator + *message;
                drops.m_panel.flash(text, false, PanelActions::flashSeconds);
                drops.m_panel.closeAfterCopy(dropCloseSeconds);
                return;
            }
            drops.setDropSaving(drop.id, false);
            drops.m_panel.flash(message.value_or(drops.m_desktop.strings.say("couldNotPutInScratch")), false,
                                PanelActions::flashSeconds);
        });
}

bool DropController::prepareSaveIntoCard(const PendingDrop& drop, const StashCard& card)
{
    // Text that is still a field of the scratch card, or came from the scratchpad alone with no
    // files beside it, gets no record: that field is removed, and the hand-overs are reported,
    // only after the text has been appended.
    const bool scratchpadAlone = drop.text && drop.scratchpadOnlyText == drop.text && drop.attachments.empty();
    if (drop.text && !drop.scratchField() && !scratchpadAlone)
        m_unappendedDrops[drop.id] = UnappendedDrop{*drop.text, card.title};
    // A file already in the scratch card is moved within the store and is not part of the
    // attachments. The result goes on to completeSaveIntoCard, which counts it as one more saved
    // file.
    if (const StashAttachment* file = drop.scratchFile())
        return m_store.moveScratchAttachment(file->id, card.id);
    return false;
}

void DropController::createCardFromDrop()
{
    if (!m_state.pendingDrop() || m_state.pendingDrop()->isSaving)
        return;
    PendingDrop drop = *m_state.pendingDrop();
    const QString title = trimmedQuery(drop.cardQuery);
    // Text alone does not create a card here. It opens in the editor for naming, and the scratch
    // field's id and the hand-overs travel with it into the draft.
    if (drop.isTextOnly()) {
        const std::optional<StashField> field = drop.scratchField();
        nameNewCardFromDroppedText(*drop.text, title.toStdString(),
                                   field ? std::optional<Uuid>(field->id) : std::nullopt, drop.scratchpadHandOvers);
        return;
    }
    drop.isSaving = true;
    m_state.setPendingDrop(drop);
    const std::uint64_t generation = m_panel.dismissGeneration();
    const std::string name =
        title.isEmpty() ? drop.suggestedCardTitle(m_desktop.strings, m_desktop.clock) : title.toStdString();
    const SharedCard card = m_store.createCard(name);
    if (!card) {
        // No card was made and nothing was moved, so lifting the mark is enough to let the user
        // try again.
        setDropSaving(drop.id, false);
        m_panel.flash(FooterTexts::dropFailure(m_desktop.strings, drop.fileCount()), false, PanelActions::flashSeconds);
        return;
    }
    const bool moved = prepareSaveIntoCard(drop, *card);
    QPointer<DropController> self = this;
    const Uuid cardID = card->id;
    const QString cardTitle = QString::fromStdString(card->title);
    m_store.attachWithResult(drop.attachments, cardID, !moved,
                             [self, drop, cardID, cardTitle, generation, moved](const AttachmentIntakeResult& result) {
                                 if (self)
                                     self->completeSaveIntoCard(drop, cardID, cardTitle, generation, moved, true,
                                                                result);
                             });
}

// Runs when the intake of the files is done. The text is appended even if the panel has closed or
// moved on since; dropIsCurrent decides only how the outcome is told and whether the pending drop
// is touched.
void DropController::completeSaveIntoCard(const PendingDrop& drop, const Uuid& cardID, const QString& cardTitle,
                                          std::uint64_t generation, bool moved, bool newCard,
                                          const AttachmentIntakeResult& result)
{
    int appended = 0;
    // Saving refuses an oversized text before it starts; this holds the
    // parser to the limit whatever led here.
    const bool textFits = drop.text && VaultTextLimits::fits(*drop.text);
    if (textFits) {
        appended = m_store.append(CaptureParser::parse(m_desktop.strings, *drop.text, false).fields, cardID);
        // The scratch field goes only after its text has reached the card, so a failed append
        // leaves the original where it was.
        if (appended > 0) {
            if (const auto field = drop.scratchField())
                (void)m_store.removeField(field->id, StashCard::scratchID());
            scratchpadTextLanded(drop.scratchpadHandOvers);
        }
    }
    // A card created for this drop that received no file, no field and no moved attachment is
    // taken away again. An existing card is never removed here.
    if (newCard && result.kept == 0 && appended == 0 && !moved)
        (void)m_store.removeIfStillEmpty(cardID);
    m_unappendedDrops.erase(drop.id);

    // True for an oversized text, for one that gave no fields and for one the store did not take;
    // false when the drop had no text.
    const bool textRefused = drop.text && appended == 0;
    if (!dropIsCurrent(drop.id, generation)) {
        queueLateFailures(result);
        if (textRefused)
            m_host.queueIntakeFailure(m_desktop.strings.say(textFits ? "couldNotSave" : "storageTextTooLarge"));
        return;
    }
    const bool succeeded = result.kept > 0 || appended > 0 || moved;
    if (!succeeded) {
        setDropSaving(drop.id, false);
        m_panel.flash(
            result.message(m_desktop.strings).value_or(FooterTexts::dropFailure(m_desktop.strings, drop.fileCount())),
            false, PanelActions::flashSeconds);
        return;
    }
    // The moved scratch file counts on both sides. With two attached files of which one was kept,
    // and a scratch file that moved, this gives 2 saved of 3 offered.
    const std::int64_t saved = result.kept + (moved ? 1 : 0);
    const std::int64_t offered = static_cast<std::int64_t>(drop.attachments.size()) + (drop.scratchFile() ? 1 : 0);
    QString text;
    // The order matters. A refused text comes first, so even a new card's message tells how many
    // files arrived; past that test, no appended fields means the drop held no text.
    if (textRefused) {
        text = m_desktop.strings.savedFiles(saved, offered, cardTitle);
    } else if (newCard) {
        text = m_desktop.strings.say("newCardNamed", cardTitle);
    } else if (appended == 0) {
        text = m_desktop.strings.savedFiles(saved, offered, cardTitle);
    } else if (offered == 0) {
        text = m_desktop.strings.say("savedDrop", m_desktop.strings.say("fields", Strings::Count{appended}), cardTitle);
    } else {
        text = m_desktop.strings.say("savedDrop.2", m_desktop.strings.say("files", Strings::Count{saved}),
                                     m_desktop.strings.say("fields", Strings::Count{appended}), cardTitle);
    }
    if (const auto message = result.message(m_desktop.strings))
        text += partSeparator + *message;
    if (textRefused) {
        // The files arrived, the text did not: the text stays on the drop
        // screen, aimed at the card the files reached, for another try.
        PendingDrop rest = drop;
        rest.attachments.clear();
        // Only a link to a scratch file is cut. A scratch field stays linked, so that the next try
        // can still remove it once its text is appended.
        if (rest.scratchFile())
            rest.fromScratch.reset();
        rest.destination = PendingDrop::Destination::card(cardID);
        rest.isSaving = false;
        m_state.setPendingDrop(std::move(rest));
        m_panel.flash(text + partSeparator + m_desktop.strings.say(textFits ? "couldNotSave" : "storageTextTooLarge"),
                      false, PanelActions::flashSeconds);
        return;
    }
    m_panel.flash(text, false, PanelActions::flashSeconds);
    m_panel.closeAfterCopy(dropCloseSeconds);
}

// Builds the card in memory and hands it to the editor; nothing is written to the store here. An
// empty title is passed on as it is.
void DropController::nameNewCardFromDroppedText(const std::string& text, const std::string& title,
                                                const std::optional<Uuid>& scratchFieldID,
                                                const std::vector<Uuid>& handOvers)
{
    if (!VaultTextLimits::fits(text)) {
        refuseTooLargeText();
        return;
    }
    if (const auto& open = m_state.draft()) {
        // A draft with typing or files in it must not be replaced by the new card, while an
        // untouched one may give way.
        if (open->hasUnsavedTyping() || !open->pendingAttachments.empty()) {
            m_panel.flash(m_desktop.strings.say("finishWritingFirst"), false, PanelActions::flashSeconds);
            return;
        }
    }
    // Cleared only after the checks above, so a refused text stays pending on the drop screen.
    m_state.setPendingDrop(std::nullopt);
    StashCard card;
    card.id = Uuid::random();
    card.title = title;
    card.fields = CaptureParser::parse(m_desktop.strings, text, false).fields;
    card.createdAt = m_desktop.clock.now();
    m_peers.editNewCard(card);
    // Has to follow editNewCard, which opens the draft that these two values are written to.
    m_state.updateDraft([&](EditDraft& draft) {
        draft.scratchFieldID = scratchFieldID;
        draft.scratchpadHandOvers = handOvers;
    });
    m_dropWaitTimeout.cancel();
}

} // namespace pelk
