// The drop intake: files and text dragged onto the panel, onto the catcher
// over it or to the top edge of a screen become the pending drop of the
// drop screen, which is saved into the scratch card, a new card or a card.
#include "app/HUD/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/DropCatcher.h"
#include "app/HUD/FooterTexts.h"
#include "app/HUD/HUDState.h"
#include "app/HUD/TopEdgeTrigger.h"
#include "app/Model/CaptureParser.h"
#include "app/Model/HUDRows.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFiles.h"

#include "core/Platform/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace pelk {

namespace {

const QString partSeparator = QStringLiteral(" \u00B7 ");

} // namespace

// --- Wiring of the catcher and the top edge

void HUDController::wireDrops()
{
    // Without drop panels in the environment neither the catcher nor the top edge trigger is made,
    // which is why other code tests both pointers before use.
    if (!m_env.dropPanels)
        return;
    QPointer<HUDController> self = this;
    m_dropCatcher = std::make_unique<DropCatcher>(*m_env.dropPanels);
    m_dropCatcher->onDrop = [self](const DroppedItems& items) {
        if (self)
            self->receiveDrop(items);
    };
    m_dropCatcher->onDragEnter = [self](const DroppedItems& items) {
        if (!self)
            return;
        // Moving from the catcher onto the panel (or back) is no exit.
        self->m_dragExit.cancel();
        if (!self->m_isShown)
            return;
        // Files dragged over an open draft will join that draft, so only its highlight is switched
        // on and the drop screen stays away. Text never takes this path.
        if (items.isFiles() && self->takesFilesIntoDraft()) {
            self->m_state->setFileDragOverDraft(true);
            return;
        }
        // The panel's own screen wins; the one under the pointer is the fallback when the panel
        // has none.
        if (const auto screen = self->panelScreen() ? self->panelScreen() : self->screenUnderPointer())
            self->prepareForDrop(*screen);
    };
    m_dropCatcher->onDragExit = [self] {
        if (!self)
            return;
        // Cancelling first keeps a single exit pending. The grace time lets a drag cross between
        // panel and catcher, because the next enter cancels this task.
        self->m_dragExit.cancel();
        self->m_dragExit = self->m_env.queue.postAfter(MainQueue::Seconds(dragExitGraceSeconds), [self] {
            if (self)
                self->dragExited();
        });
    };
    m_dropCatcher->onDragEnded = [self] {
        if (self)
            self->m_state->setFileDragOverDraft(false);
    };
    m_dropCatcher->canAcceptDrop = [self](const DroppedItems& items) {
        if (!self)
            return true;
        // Accepted without asking acceptsDrop, to match receiveDrop, which hands such files to the
        // draft before it begins any drop.
        if (items.isFiles() && self->takesFilesIntoDraft())
            return true;
        return self->acceptsDrop();
    };

    m_topEdgeTrigger = std::make_unique<TopEdgeTrigger>(*m_env.dropPanels, m_env.screens, m_env.log);
    m_topEdgeTrigger->onDragEntered = [self](const ScreenInfo& screen) {
        if (self)
            self->prepareForDrop(screen);
    };
    m_topEdgeTrigger->onDrop = [self](const DroppedItems& items, const ScreenInfo& screen) {
        if (!self)
            return;
        // Preparing comes first because it chooses the screen to present on; receiving would
        // present a hidden panel without choosing one.
        self->prepareForDrop(screen);
        self->receiveDrop(items);
    };
    m_topEdgeTrigger->start();
    m_topEdgeTrigger->setEnabled(m_env.preferences.topEdgeEnabled());
    connect(&m_env.preferences, &Preferences::topEdgeEnabledChanged, this, [this](bool on) {
        // Switching the preference on while the panel is shown leaves the trigger off, since it
        // serves to open a hidden panel.
        if (m_topEdgeTrigger)
            m_topEdgeTrigger->setEnabled(on && !m_isShown);
    });
}

DropPanel::Handlers HUDController::panelDropHandlers()
{
    QPointer<HUDController> self = this;
    // Looks the catcher up at each event instead of capturing its pointer, so a handler that
    // outlives the controller gets null and reads the data itself.
    auto catcher = [self]() -> DropCatcher* { return self ? self->m_dropCatcher.get() : nullptr; };
    return DropPanel::Handlers{
        [catcher](const QMimeData& data) {
            DropCatcher* c = catcher();
            return c ? c->entered(data) : DroppedItems::read(data).has_value();
        },
        [catcher](const QMimeData& data) {
            DropCatcher* c = catcher();
            return c ? c->moved(data) : DroppedItems::read(data).has_value();
        },
        [catcher] {
            if (DropCatcher* c = catcher())
                c->left();
        },
        [self, catcher](const QMimeData& data) {
            if (DropCatcher* c = catcher())
                return c->dropped(data);
            // Without a catcher the drop is read and received directly. The result tells whether
            // the data was readable, even when the controller is gone.
            const auto items = DroppedItems::read(data);
            if (items && self)
                self->receiveDrop(*items);
            return items.has_value();
        }};
}

void HUDController::placeDropCatcher()
{
    if (!m_dropCatcher || !m_isShown)
        return;
    const auto screen = panelScreen();
    if (!screen)
        return;
    // The visible panel, widened upwards to the top of its screen.
    const QRectF panel = visiblePanelRect();
    const double top = screen->geometry.top();
    // The height runs from the screen's top to the panel's bottom: a panel from 40 to 400 on a
    // screen starting at 0 gives a catcher from 0 that is 400 high.
    m_dropCatcher->show(QRectF(panel.left(), top, panel.width(), panel.bottom() - top));
}

void HUDController::dragExited()
{
    // Only an empty drop screen that replaced another screen is undone. A drop already waiting
    // keeps its screen, and without a remembered screen there is nothing to return to.
    if (!m_isShown || m_state->screen() != HUDScreen::drop || m_state->pendingDrop() || !m_screenBeforeDrop)
        return;
    const HUDScreen before = *m_screenBeforeDrop;
    const std::optional<Uuid> card = m_cardBeforeDrop;
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
    m_dropWaitTimeout.cancel();
    // The card is restored before the screen, so that the card screen comes back with the card it
    // showed when the drag began.
    if (before == HUDScreen::card && card)
        m_state->setOpenCardID(card);
    m_state->setScreen(before);
    m_state->setFooterMessage(std::nullopt);
}

// --- Preparing and beginning

void HUDController::updateDropResumePoint()
{
    // An unfinished edit or capture is recorded once; later drags leave the recorded point alone.
    if (m_dropResumePoint)
        return;
    const auto point = resumePoint();
    if (point == HUDScreen::edit || point == HUDScreen::capture)
        m_dropResumePoint = point;
}

void HUDController::prepareForDrop(const ScreenInfo& screen)
{
    if (!acceptsDrop())
        return;
    updateDropResumePoint();
    const HUDScreen current = m_state->screen();
    // Recorded once per drag: a second enter finds the drop screen or an earlier record and
    // changes nothing, so dragExited returns to where the drag began and not to the drop screen.
    if (!m_screenBeforeDrop && m_isShown && current != HUDScreen::drop) {
        m_screenBeforeDrop = current;
        if (current == HUDScreen::card)
            m_cardBeforeDrop = m_state->openCardID();
    }
    // From here the panel counts as used, even when hovering opened it.
    m_openedByHover = false;
    m_userInteracted = true;
    if (current != HUDScreen::drop) {
        // A drop kept at the last close stays; anything older goes.
        if (resumePoint() != HUDScreen::drop)
            m_state->setPendingDrop(std::nullopt);
        m_state->setScreen(HUDScreen::drop);
        m_state->setFooterMessage(std::nullopt);
    }
    // The screen is chosen before presenting; a panel already shown stays where it is.
    if (!m_isShown) {
        m_activeScreen = screen;
        present(true);
    }
    armDropWaitTimeout();
}

void HUDController::armDropWaitTimeout()
{
    // Each call restarts the wait, so the time counts from the latest preparation and not from the
    // first.
    m_dropWaitTimeout.cancel();
    QPointer<HUDController> self = this;
    m_dropWaitTimeout = m_env.queue.postAfter(MainQueue::Seconds(dropWaitSeconds), [self] {
        // Checked again when the time is up, because a drop may have arrived or the screen may
        // have changed in between.
        if (!self || !self->m_isShown || self->m_state->screen() != HUDScreen::drop || self->m_state->pendingDrop())
            return;
        // Nothing arrived: the drop screen goes, the keyboard stays where it is.
        self->dismiss(false, false);
    });
}

// Gives the drop to fill without storing it: the waiting one when it can take more, otherwise a
// new one with a destination chosen. Callers add their content and pass the result to keepWaiting.
// An empty result means a refusal, with a message flashed unless a save or a drag out is running.
std::optional<PendingDrop> HUDController::beginDrop()
{
    updateDropResumePoint();
    if (!acceptsDrop()) {
        if ((m_state->pendingDrop() && m_state->pendingDrop()->isSaving) || m_isDraggingOut)
            return std::nullopt;
        flash(Strings::say(m_lock.isLocked() ? "lockedToDrop" : "finishWritingFirst"), false, flashSeconds);
        return std::nullopt;
    }
    // Copied before the reset, because the destination of a new drop may depend on the card that
    // was open when the drag began.
    const std::optional<Uuid> cardBefore = m_cardBeforeDrop;
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
    // Further items join the waiting drop and keep its id, destination and earlier contents, as
    // long as the drop screen is shown or is the resume point.
    if (m_state->pendingDrop() &&
        ((m_isShown && m_state->screen() == HUDScreen::drop) || resumePoint() == HUDScreen::drop))
        return m_state->pendingDrop();

    const std::optional<Uuid> context =
        m_isShown && m_state->screen() == HUDScreen::card ? m_state->openCardID() : cardBefore;
    const CardList& cards = m_store.cards();
    PendingDrop drop;
    drop.id = Uuid::random();
    // With no cards the drop aims at a new card. Otherwise it aims at the card open now or before
    // the drag; when there was none, or the list no longer holds it, the first card is taken.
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

void HUDController::receiveDrop(const DroppedItems& items)
{
    if (items.isFiles())
        receiveDrop(items.files);
    else if (items.text)
        receiveDrop(*items.text);
}

void HUDController::receiveDrop(const std::vector<std::filesystem::path>& files)
{
    if (files.empty())
        return;
    // Files for an open draft go straight to it, with no pending drop and no destination to
    // choose.
    if (takesFilesIntoDraft()) {
        addWaitingFiles(files);
        return;
    }
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return;
    // Files already in the drop stay once; repeats within this drag are the
    // user's own and stay.
    std::unordered_set<std::string> already;
    already.reserve(drop->attachments.size());
    for (const auto& attachment : drop->attachments)
        already.insert(attachment.sourceURL.string());
    drop->attachments.reserve(drop->attachments.size() + files.size());
    // The set is not extended in the loop: with a.txt already waiting, dragging a.txt, b.txt and
    // b.txt adds b.txt twice and leaves a.txt as it was.
    for (const auto& file : files) {
        if (!already.contains(file.string()))
            drop->attachments.push_back(
                PendingAttachment::make(file, m_env.recentFiles ? m_env.recentFiles->access(file) : nullptr,
                                        m_env.securityScopes));
    }
    keepWaiting(std::move(*drop));
}

void HUDController::receiveDrop(const QString& text)
{
    const std::string trimmed(Unicode::trimmingSpacesAndLineBreaks(text.toStdString()));
    // Blank text is turned away before beginDrop, so it flashes no message and leaves the
    // remembered screen alone.
    if (trimmed.empty())
        return;
    std::optional<PendingDrop> drop = beginDrop();
    if (!drop)
        return;
    // Further text is joined to the earlier text with a blank line between them.
    drop->text = drop->text ? *drop->text + "\n\n" + trimmed : trimmed;
    // The text now holds something that was not handed over from the scratchpad, so a later
    // hand-over must be appended to it and not replace it.
    drop->scratchpadOnlyText.reset();
    keepWaiting(std::move(*drop));
}

// Puts a filled drop on the drop screen and ends the wait for one. The state is set before a
// hidden panel is presented, so that it opens with the drop in place.
void HUDController::keepWaiting(PendingDrop drop)
{
    m_state->setScreen(HUDScreen::drop);
    m_state->setPendingDrop(std::move(drop));
    m_state->setFooterMessage(std::nullopt);
    m_dropWaitTimeout.cancel();
    m_lock.noteActivity();
    noteUserInteraction();
    if (!m_isShown)
        present(true);
    m_env.window.clearFocus();
}

// Stores a changed drop. One left empty becomes no drop at all and the wait starts again, so the
// bare drop screen closes unless something else arrives.
void HUDController::updatePendingDrop(PendingDrop drop)
{
    m_lock.noteActivity();
    noteUserInteraction();
    if (drop.isEmpty()) {
        m_state->setPendingDrop(std::nullopt);
        armDropWaitTimeout();
        return;
    }
    m_state->setPendingDrop(std::move(drop));
}

// --- Removing

void HUDController::removePendingFile(const PendingAttachment& chosen)
{
    // A drop being saved must not change, since the running intake works from a copy taken at its
    // start.
    const auto& pending = m_state->pendingDrop();
    if (!pending || pending->isSaving)
        return;
    // A copy: the file may be one of the drop's own, which the change replaces.
    const PendingAttachment file = chosen;
    PendingDrop drop = *pending;
    // Removal goes by source path, so a file dragged in twice leaves with both its entries.
    std::erase_if(drop.attachments,
                  [&](const PendingAttachment& attachment) { return attachment.sourceURL == file.sourceURL; });
    updatePendingDrop(std::move(drop));
    flash(Strings::say("removedFile", QString::fromStdString(file.fileName)), false, flashSeconds);
}

void HUDController::removePendingText()
{
    const auto& pending = m_state->pendingDrop();
    if (!pending || !pending->text || pending->isSaving)
        return;
    PendingDrop drop = *pending;
    drop.text.reset();
    // The hand-overs go with the text; otherwise saving other text later would report the removed
    // scratchpad text as landed.
    drop.scratchpadHandOvers.clear();
    drop.scratchpadOnlyText.reset();
    updatePendingDrop(std::move(drop));
    flash(Strings::say("removedText"), false, flashSeconds);
}

void HUDController::removeLastPendingItem()
{
    const auto& pending = m_state->pendingDrop();
    if (!pending)
        return;
    // A drop that came from the scratch card is not emptied this way: with only a scratch field's
    // text, the count is 1 and nothing is removed. In other cases the files go first, from the
    // last one back, and then the text.
    const std::size_t items = pending->attachments.size() + (pending->text ? 1 : 0);
    if (pending->fromScratch && items <= 1)
        return;
    if (!pending->attachments.empty())
        removePendingFile(pending->attachments.back());
    else
        removePendingText();
}

// --- Saving

void HUDController::setDropSaving(const Uuid& dropID, bool saving)
{
    // The id check keeps a late completion from changing a drop that has since taken this one's
    // place.
    const auto& pending = m_state->pendingDrop();
    if (!pending || pending->id != dropID)
        return;
    PendingDrop drop = *pending;
    drop.isSaving = saving;
    m_state->setPendingDrop(std::move(drop));
}

// True while the dismiss generation is the one captured when the save began and the same drop is
// still pending. When it is false, the completions set their failures aside instead of flashing
// them over whatever is shown now.
bool HUDController::dropIsCurrent(const Uuid& dropID, std::uint64_t generation) const
{
    return generation == m_dismissGeneration && m_state->pendingDrop() && m_state->pendingDrop()->id == dropID;
}

void HUDController::saveDropToScratch()
{
    const auto& pending = m_state->pendingDrop();
    // A drop that came out of the scratch card is not saved back into it.
    if (!pending || pending->isSaving || pending->fromScratch)
        return;
    // The scratch card is fetched before the drop is marked as saving, so a failure here has
    // nothing to undo.
    const SharedCard scratch = m_store.ensureScratch();
    if (!scratch) {
        flash(Strings::say("couldNotPutInScratch"), false, flashSeconds);
        return;
    }
    PendingDrop drop = *pending;
    drop.isSaving = true;
    m_state->setPendingDrop(drop);
    const std::uint64_t generation = m_dismissGeneration;
    // The text goes first: when the scratch card refuses it, no file is
    // taken either and the whole drop stays for another try.
    if (drop.text) {
        if (!m_store.putInScratch(*drop.text, !drop.scratchpadHandOvers.empty())) {
            setDropSaving(drop.id, false);
            flash(Strings::say("couldNotPutInScratch"), false, flashSeconds);
            return;
        }
        // Reported as soon as the text is stored, because it has landed whatever becomes of the
        // files.
        if (!drop.scratchpadHandOvers.empty() && m_onScratchpadTextLanded)
            m_onScratchpadTextLanded(drop.scratchpadHandOvers);
    }
    QPointer<HUDController> self = this;
    // The callback keeps its own copy of the drop, since the pending one may be replaced or gone
    // by the time the files are in.
    m_store.attachWithResult(drop.attachments, scratch->id, false,
                             [self, drop, generation](const AttachmentIntakeResult& result) {
        if (!self)
            return;
        HUDController& hud = *self;
        // The drop is no longer the one on show: failures and interrupted files go to the deferred
        // list, and success passes without a message.
        if (!hud.dropIsCurrent(drop.id, generation)) {
            for (const QString& failure : result.failures)
                hud.m_deferredIntakeFailures.push_back(failure);
            if (result.cancelled > 0)
                hud.m_deferredIntakeFailures.push_back(Strings::interruptedIntake(result.cancelledFiles));
            return;
        }
        const std::optional<QString> message = result.message();
        // Text counts as success by itself, because a refused text has returned before the intake.
        // With two of three files kept, the message is built from both numbers and the intake's
        // own message follows it.
        if (result.kept > 0 || drop.text) {
            QString text = Strings::savedToScratch(result.kept, static_cast<std::int64_t>(drop.attachments.size()));
            if (message)
                text += partSeparator + *message;
            hud.flash(text, false, flashSeconds);
            hud.closeAfterCopy(dropCloseSeconds);
            return;
        }
        // Nothing was kept, so the saving mark is lifted and the same drop can be tried again.
        hud.setDropSaving(drop.id, false);
        hud.flash(message.value_or(Strings::say("couldNotPutInScratch")), false, flashSeconds);
    });
}

// Does what comes before the file intake: records text that has yet to be appended, and moves a
// scratch file across. The result says whether that file moved, which completeSaveIntoCard counts
// beside the files the intake kept.
bool HUDController::prepareSaveIntoCard(const PendingDrop& drop, const StashCard& card)
{
    // Text from a scratch field is not recorded, because the field is removed only after the
    // append. Nor is a drop holding nothing but a scratchpad hand-over, which is reported as
    // landed only then.
    const bool scratchpadAlone = drop.text && drop.scratchpadOnlyText == drop.text && drop.attachments.empty();
    if (drop.text && !drop.scratchField() && !scratchpadAlone)
        m_unappendedDrops[drop.id] = UnappendedDrop{*drop.text, card.title};
    if (const StashAttachment* file = drop.scratchFile())
        return m_store.moveScratchAttachment(file->id, card.id);
    return false;
}

void HUDController::createCardFromDrop()
{
    if (!m_state->pendingDrop() || m_state->pendingDrop()->isSaving)
        return;
    PendingDrop drop = *m_state->pendingDrop();
    const QString title = trimmedQuery(drop.cardQuery);
    // Text alone creates no card here; it opens as a draft, and the pending drop ends there.
    if (drop.isTextOnly()) {
        const std::optional<StashField> field = drop.scratchField();
        nameNewCardFromDroppedText(*drop.text, title.toStdString(),
                                   field ? std::optional<Uuid>(field->id) : std::nullopt, drop.scratchpadHandOvers);
        return;
    }
    drop.isSaving = true;
    m_state->setPendingDrop(drop);
    const std::uint64_t generation = m_dismissGeneration;
    // The drop's query doubles as the title of the new card; only a blank one falls back to the
    // suggested title.
    const std::string name = title.isEmpty() ? drop.suggestedCardTitle(m_env.clock) : title.toStdString();
    const SharedCard card = m_store.createCard(name);
    if (!card) {
        setDropSaving(drop.id, false);
        flash(FooterTexts::dropFailure(drop.fileCount()), false, flashSeconds);
        return;
    }
    const bool moved = prepareSaveIntoCard(drop, *card);
    QPointer<HUDController> self = this;
    const Uuid cardID = card->id;
    const QString cardTitle = QString::fromStdString(card->title);
    m_store.attachWithResult(drop.attachments, cardID, !moved,
                             [self, drop, cardID, cardTitle, generation, moved](const AttachmentIntakeResult& result) {
        if (self)
            self->completeSaveIntoCard(drop, cardID, cardTitle, generation, moved, true, result);
    });
}

// Finishes a save into a card once the intake reports back: appends the text, clears its source,
// then tells the outcome. Unlike the save into the scratch card, the files come first, so the text
// may be refused after files were kept.
void HUDController::completeSaveIntoCard(const PendingDrop& drop, const Uuid& cardID, const QString& cardTitle,
                                         std::uint64_t generation, bool moved, bool newCard,
                                         const AttachmentIntakeResult& result)
{
    int appended = 0;
    if (drop.text) {
        appended = m_store.append(CaptureParser::parse(*drop.text, false).fields, cardID);
        if (appended > 0) {
            // The source goes only after at least one field was appended, so a refused text is
            // still in the scratch card.
            if (const auto field = drop.scratchField())
                (void)m_store.removeField(field->id, StashCard::scratchID());
            if (!drop.scratchpadHandOvers.empty() && m_onScratchpadTextLanded)
                m_onScratchpadTextLanded(drop.scratchpadHandOvers);
        }
    }
    // A card made for this drop goes again when nothing reached it; a card the user chose is left
    // alone.
    if (newCard && result.kept == 0 && appended == 0 && !moved)
        (void)m_store.removeIfStillEmpty(cardID);
    m_unappendedDrops.erase(drop.id);

    const bool textRefused = drop.text && appended == 0;
    // The changes to the cards above hold whether or not the drop is still on show; only the
    // reporting depends on it.
    if (!dropIsCurrent(drop.id, generation)) {
        for (const QString& failure : result.failures)
            m_deferredIntakeFailures.push_back(failure);
        if (result.cancelled > 0)
            m_deferredIntakeFailures.push_back(Strings::interruptedIntake(result.cancelledFiles));
        if (textRefused)
            m_deferredIntakeFailures.push_back(Strings::say("couldNotSave"));
        return;
    }
    const bool succeeded = result.kept > 0 || appended > 0 || moved;
    if (!succeeded) {
        setDropSaving(drop.id, false);
        flash(result.message().value_or(FooterTexts::dropFailure(drop.fileCount())), false, flashSeconds);
        return;
    }
    // A moved scratch file is not among the attachments, so it is added on both sides: one of two
    // dragged files kept, plus a moved one, gives 2 saved of 3 offered.
    const std::int64_t saved = result.kept + (moved ? 1 : 0);
    const std::int64_t offered = static_cast<std::int64_t>(drop.attachments.size()) + (drop.scratchFile() ? 1 : 0);
    QString text;
    if (textRefused) {
        text = Strings::savedFiles(saved, offered, cardTitle);
    } else if (newCard) {
        text = Strings::say("newCardNamed", cardTitle);
    } else if (appended == 0) {
        // A refused text was handled above, so no appended fields means here that the drop had no
        // text.
        text = Strings::savedFiles(saved, offered, cardTitle);
    } else if (offered == 0) {
        text = Strings::say("savedDrop", Strings::say("fields", Strings::Count{appended}), cardTitle);
    } else {
        text = Strings::say("savedDrop.2", Strings::say("files", Strings::Count{saved}),
                            Strings::say("fields", Strings::Count{appended}), cardTitle);
    }
    if (const auto message = result.message())
        text += partSeparator + *message;
    if (textRefused) {
        // The files arrived, the text did not: the text stays on the drop
        // screen, aimed at the card the files reached, for another try.
        PendingDrop rest = drop;
        rest.attachments.clear();
        // Without this the next try would ask to move the scratch file again.
        if (rest.scratchFile())
            rest.fromScratch.reset();
        rest.destination = PendingDrop::Destination::card(cardID);
        rest.isSaving = false;
        m_state->setPendingDrop(std::move(rest));
        flash(text + partSeparator + Strings::say("couldNotSave"), false, flashSeconds);
        return;
    }
    flash(text, false, flashSeconds);
    closeAfterCopy(dropCloseSeconds);
}

void HUDController::nameNewCardFromDroppedText(const std::string& text, const std::string& title,
                                               const std::optional<Uuid>& scratchFieldID,
                                               const std::vector<Uuid>& handOvers)
{
    // A draft with typing or waiting files must not be overwritten, so the drop stays pending and
    // a message says why. An untouched draft may be replaced.
    if (const auto& open = m_state->draft()) {
        if (open->hasUnsavedTyping() || !open->pendingAttachments.empty()) {
            flash(Strings::say("finishWritingFirst"), false, flashSeconds);
            return;
        }
    }
    // Given up only past that check, because from here the draft carries the text.
    m_state->setPendingDrop(std::nullopt);
    StashCard card;
    card.id = Uuid::random();
    card.title = title;
    card.fields = CaptureParser::parse(text, false).fields;
    card.createdAt = m_env.clock.now();
    editDraft(card, true, std::nullopt);
    // Must follow editDraft, which opens the draft changed here. The draft takes over the ids of
    // the text's sources, since the pending drop that held them is gone.
    m_state->updateDraft([&](EditDraft& draft) {
        draft.scratchFieldID = scratchFieldID;
        draft.scratchpadHandOvers = handOvers;
    });
    m_dropWaitTimeout.cancel();
}

} // namespace pelk
