/*
 * Decides what the panel shows as it opens, then puts it on screen and takes the keyboard. An
 * opening first fills the state with the lock screen, the place where the panel was closed, or a
 * fresh search; after that the window is framed, raised and slid in. The place and time of the
 * last closing are used up by the next opening. Focus and warm-up work is finished in later turns
 * of the main queue, where each step checks again that the presenter lives and the situation still
 * holds.
 */
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Model/PanelSession.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFileList.h"

#include <QPointer>

namespace pelk {

// --- Opening, resume, the lock screen

void PanelPresenter::showSearch(bool automatic)
{
    // Reports a new opening, or a hover-opened panel now opened by intent; a repeated call on a
    // panel already opened on purpose reports nothing. The host is asked before openedOnPurpose,
    // which may change its answer.
    if (!m_isShown || m_host.openedByHover())
        m_host.panelOpened(true, automatic);
    m_host.openedOnPurpose();
    m_host.stopHoverWatch();
    configureForOpening();
    showPanel(true, true);
    // Returns before the announcements, so queued failures wait for the unlock instead of
    // appearing on the lock screen.
    if (m_lock.isLocked()) {
        m_host.beginUnlock();
        return;
    }
    announceIntakeFailures();
}

void PanelPresenter::configureForOpening()
{
    if (m_lock.isLocked()) {
        m_closedOn.reset();
        m_closedAt.reset();
        showLocked();
        return;
    }
    // Restoring may call stashRestored and so move the resume point, which is why it is asked
    // again below. A waiting drop keeps its place, and the stash is left alone. With no resume
    // point the comparison is also true, and the restore runs.
    if (resumePoint() != HUDScreen::drop)
        m_desktop.session.restoreStashedWork();
    bool resumed = false;
    if (const auto point = resumePoint())
        resumed = resume(*point);
    // Cleared whether or not the resume worked, so one closing is resumed at most once.
    m_closedOn.reset();
    m_closedAt.reset();
    if (!resumed)
        configureForSearch();
}

std::optional<HUDScreen> PanelPresenter::resumePoint() const
{
    if (!m_closedOn || !m_closedAt)
        return std::nullopt;
    // Unfinished work comes back however long ago the panel was closed. Other screens have a
    // limit: closed 89 seconds ago they return, at 90 they do not.
    switch (*m_closedOn) {
    case HUDScreen::drop:
    case HUDScreen::edit:
    case HUDScreen::capture:
        return m_closedOn;
    default:
        break;
    }
    if (m_desktop.clock.now().secondsSince(*m_closedAt) < resumeSeconds)
        return m_closedOn;
    return std::nullopt;
}

// Each refusal comes before the state is touched, so after false the caller can set up the search
// from scratch. On success the old selection index is kept and normalized against the rebuilt
// rows.
bool PanelPresenter::resume(HUDScreen screen)
{
    switch (screen) {
    case HUDScreen::search:
        m_state.setRows(searchRows());
        break;
    case HUDScreen::allCards:
        if (m_store.cardCount() == 0)
            return false;
        m_state.setRows(HUDRowList(m_store.allCardRows()));
        break;
    case HUDScreen::card: {
        const SharedCard card = openCard();
        if (!card)
            return false;
        m_state.setRows(HUDRowList(m_store.rows(*card)));
        break;
    }
    case HUDScreen::drop:
        // A drop whose saving has begun is not offered a second time.
        if (!m_state.pendingDrop() || m_state.pendingDrop()->isSaving)
            return false;
        break;
    case HUDScreen::edit:
        if (!m_state.draft())
            return false;
        break;
    case HUDScreen::capture:
        // Either typed text or pending items are enough to return to the capture.
        if (m_state.capture().isEmpty() && m_state.capturePending().empty())
            return false;
        break;
    case HUDScreen::trash:
        if (isEmptyList(m_store.trashed()))
            return false;
        m_state.setRows(HUDRowList(m_store.trashRows()));
        break;
    case HUDScreen::idle:
    case HUDScreen::locked:
    case HUDScreen::templates:
        return false;
    }
    m_state.setScreen(screen);
    m_state.setFooterMessage(std::nullopt);
    m_state.normalizeSelection(1);
    return true;
}

// The query is emptied first, so the default rows are fetched directly. The draft and the capture
// text are not cleared here.
void PanelPresenter::configureForSearch()
{
    m_state.setScreen(HUDScreen::search);
    m_state.setOpenCardID(std::nullopt);
    m_state.setPendingDrop(std::nullopt);
    m_state.setCardCameFrom(std::nullopt);
    m_state.setFooterMessage(std::nullopt);
    m_state.setQuery(QString());
    m_state.setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    m_state.setSelectedIndex(0);
    m_state.disarm();
    m_state.normalizeSelection(1);
    // During an opening the panel is not yet marked as shown, so this stops the recent files;
    // showPanel asks again once it is.
    updateRecentFiles(std::nullopt);
}

void PanelPresenter::present(bool takeFocus) { showPanel(takeFocus, false); }

void PanelPresenter::showPanel(bool takeFocus, bool listIsFresh)
{
    // Shown for the warm-up, the panel may hold the keyboard already (a
    // desktop may focus a window it maps); hidden, it cannot, whatever a
    // notice not yet delivered says.
    const bool mapped = m_isWarmingUp;
    // A real opening takes over from the warm-up. The content is slid out at once and the opacity
    // restored, so the usual slide-in can run; the cleared flag makes the queued warm-up steps
    // give up.
    if (m_isWarmingUp) {
        m_isWarmingUp = false;
        slide(false, 0, HUDWindow::Timing::linear, nullptr);
        m_desktop.window.setOpacity(1);
    }
    // Done on the change from hidden to shown alone. Repeated on an open panel, it could record
    // the panel itself as the window to give the keyboard back to.
    if (!m_isShown) {
        m_previousApp.reset();
        if (const auto active = m_desktop.focus.activeWindow())
            m_previousApp = ScreenQueries::PreviousWindow{*active, m_desktop.focus.windowPid(*active)};
        if (!m_activeScreen)
            m_activeScreen = screenUnderPointer();
        m_isShown = true;
        m_hadKeyboard = mapped && m_desktop.window.isKey();
        m_promptHandOverUntil.reset();
    }
    // Makes a delayed close begun earlier stale, since it carries the older number.
    ++m_dismissGeneration;
    updateFrame();
    m_desktop.window.orderFront();
    // An opening has just made the list: made again, every row of the
    // panel's first frame would be filled twice.
    if (!listIsFresh)
        refreshDefaultList();
    updateRecentFiles(std::nullopt);
    m_host.updatePointerWatch();
    if (takeFocus)
        claimKeyboardFocus();
    if (!m_state.isPanelRevealed())
        slide(true, slideInSeconds, HUDWindow::Timing::easeOut, nullptr);
}

void PanelPresenter::claimKeyboardFocus()
{
    m_desktop.window.makeKey();
    m_desktop.window.orderFront();
    focusQueryFieldIfNeeded();
    // The second attempt, a turn later, covers a window that did not get the keyboard at once.
    // QPointer turns null if the presenter is destroyed before then.
    QPointer<PanelPresenter> self = this;
    m_desktop.queue.post([self] {
        // Never from the password window the unlock has put up meanwhile:
        // raised over it, the panel would hide it and take its typing.
        if (!self || !self->m_isShown || self->m_desktop.window.isKey() || self->m_lock.isAuthenticating())
            return;
        self->m_desktop.window.makeKey();
        self->m_desktop.window.orderFront();
        self->focusQueryFieldIfNeeded();
    });
}

void PanelPresenter::reclaimKeyboardFromPrompt()
{
    // The closed window's keyboard goes, as the desktop sees fit, to the
    // window that had it before the panel: at once or a moment after this
    // claim, which it then undoes.
    m_promptHandOverUntil = m_desktop.queue.now() + MainQueue::Seconds(promptHandOverSeconds);
    claimKeyboardFocus();
}

void PanelPresenter::focusQueryFieldIfNeeded()
{
    QPointer<PanelPresenter> self = this;
    m_desktop.queue.post([self] {
        if (!self)
            return;
        // The screen is read when the task runs, so a move made after the request counts. The
        // editor and the capture keep whatever focus they have.
        switch (self->m_state.screen()) {
        case HUDScreen::edit:
        case HUDScreen::capture:
            return;
        case HUDScreen::search:
            self->m_desktop.window.focusFirstTextField();
            return;
        default:
            self->m_desktop.window.clearFocus();
        }
    });
}

// Leaves no rows, query or open card in the state behind the lock screen. Draft, capture and
// pending drop are not touched here; releasePlaintext clears those.
void PanelPresenter::showLocked()
{
    m_state.setScreen(HUDScreen::locked);
    m_state.setQuery(QString());
    m_state.setRows(HUDRowList());
    m_state.setSelectedIndex(0);
    m_state.setOpenCardID(std::nullopt);
    m_state.setFooterMessage(std::nullopt);
    m_state.disarm();
}

void PanelPresenter::announceIntakeFailures()
{
    // Each queue is copied and emptied before its flash, so a message is announced once. Several
    // become one text: "a" and "b" are joined with a dot between them.
    if (!m_draftMessages.empty()) {
        QStringList parts(m_draftMessages.begin(), m_draftMessages.end());
        m_draftMessages.clear();
        flash(parts.join(QStringLiteral("  \u00B7  ")), true, 0);
    }
    if (!m_deferredIntakeFailures.empty()) {
        QStringList parts(m_deferredIntakeFailures.begin(), m_deferredIntakeFailures.end());
        m_deferredIntakeFailures.clear();
        flash(m_desktop.strings.say("deferredIntakeFailures", parts.join(QStringLiteral(" \u00B7 "))), false, 6);
    }
}

void PanelPresenter::openOverwritten()
{
    // An editor already on screen is brought forward as it is, so its text is not replaced.
    if (m_isShown && (m_state.screen() == HUDScreen::edit || m_state.screen() == HUDScreen::capture)) {
        present(true);
        return;
    }
    showSearch(false);
    // The opening may have ended on the lock screen or resumed an editor; opening the card then
    // would push that aside.
    if (m_lock.isLocked() || m_state.screen() == HUDScreen::edit || m_state.screen() == HUDScreen::capture)
        return;
    if (const SharedCard card = m_store.cardWithOverwritten())
        open(*card);
}

void PanelPresenter::presentOn(const ScreenInfo& screen)
{
    // Set before showing, because showPanel looks under the pointer only when no screen is set.
    m_activeScreen = screen;
    present(true);
}

void PanelPresenter::openAtTopEdge(const ScreenInfo& screen)
{
    m_activeScreen = screen;
    // Counts as neither deliberate nor automatic. Unlike showSearch, this path does not start the
    // unlock: a locked panel just shows its lock screen.
    m_host.panelOpened(false, false);
    configureForOpening();
    showPanel(true, true);
    if (!m_lock.isLocked())
        announceIntakeFailures();
}

// Restarts the resume time. Without a screen, a search closed 200 seconds ago counts as closed now
// and falls under the 90-second limit again; if no closing place is stored, the time alone resumes
// nothing.
void PanelPresenter::stashRestored(std::optional<HUDScreen> screen)
{
    if (screen)
        m_closedOn = *screen;
    m_closedAt = m_desktop.clock.now();
}

void PanelPresenter::toggleFromHotKey(const QString& activationToken)
{
    // A shown panel on the idle screen has no content to close, so the key goes on and fills it.
    if (m_isShown && m_state.screen() != HUDScreen::idle) {
        dismiss(true, false);
        return;
    }
    // A box of pelk's that asks a question holds every other window of
    // pelk's: a panel shown now would take no key, not even Escape. The hot
    // key brings up the box that waits for an answer instead.
    if (m_desktop.raiseModalBox && m_desktop.raiseModalBox())
        return;
    // The desktop's permission to take the focus, spent on this opening.
    if (!activationToken.isEmpty())
        m_desktop.window.acceptActivation(activationToken);
    showSearch(false);
}

void PanelPresenter::warmUpPanel()
{
    if (m_isShown || m_isWarmingUp)
        return;
    // The first screen is borrowed to size the window and then given back, so a first real opening
    // still chooses by the pointer.
    const auto kept = m_activeScreen;
    const auto screens = m_desktop.screens.screens();
    if (!screens.empty())
        m_activeScreen = screens.front();
    updateFrame();
    m_activeScreen = kept;
    m_isWarmingUp = true;
    // Slid in but fully transparent, the panel can be laid out and drawn unseen.
    m_desktop.window.setOpacity(0);
    slide(true, 0, HUDWindow::Timing::linear, nullptr);
    m_desktop.window.orderFront();
    QPointer<PanelPresenter> self = this;
    m_desktop.queue.post([self] {
        if (!self || !self->m_isWarmingUp)
            return;
        self->m_desktop.window.layoutAndDraw();
        self->m_desktop.recentFiles.warmUp();
        self->m_desktop.queue.post([self] {
            // Checked again because a real opening may come between the two turns; without this
            // the panel just opened would be hidden.
            if (!self || !self->m_isWarmingUp)
                return;
            self->m_isWarmingUp = false;
            self->slide(false, 0, HUDWindow::Timing::linear, nullptr);
            self->m_desktop.window.orderOut();
            self->m_desktop.window.setOpacity(1);
        });
    });
}

} // namespace pelk
