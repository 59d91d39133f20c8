/*
 * Closes the panel in two stages and decides when it may close without being told to. dismiss()
 * records where the panel was and starts the slide; finishDismiss() then clears the state, orders
 * the window out and returns the keyboard. A generation counter ties the second stage to the
 * dismissal that began it. Lost focus and outside clicks must pass canAutoDismiss() first, while a
 * direct dismiss() does not ask it.
 */
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/HUD/Roles/FooterReset.h"
#include "app/HUD/Roles/HUDCallbacks.h"
#include "app/HUD/State/HUDState.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/PreviewBridge.h"
#include "app/Services/RecentFileList.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

// --- Closing, the keyboard's return, the footer

void PanelPresenter::dismiss(bool restoreFocus, bool preservePendingDrop)
{
    // Both calls come before the test for a shown panel, so they take effect on a closed one too.
    m_host.stopReading();
    m_desktop.activities.releasePrepared();
    if (!m_isShown)
        return;
    m_host.panelClosing();
    m_footerReset->cancel();
    // Cleared before the slide: a second dismiss() during the animation stops at the test above.
    m_isShown = false;

    const HUDScreen screen = m_state.screen();
    const bool keepDrop =
        preservePendingDrop && screen == HUDScreen::drop && m_state.pendingDrop() && !m_state.pendingDrop()->isSaving;
    // The place a prompt reopening may return to. A drop that is not kept cannot be resumed, so
    // the host's resume point stands in; it has to be read before it is forgotten below.
    std::optional<HUDScreen> closedOn = screen;
    if (screen == HUDScreen::drop && !keepDrop)
        closedOn = m_host.dropResumePoint();
    // Templates opened from a capture with pending content count as that capture, so reopening
    // leads back to the unfinished work.
    if (closedOn == HUDScreen::templates && m_state.templatesCameFrom() == HUDScreen::capture
        && !m_state.capturePending().empty())
        closedOn = HUDScreen::capture;
    m_closedOn = closedOn;
    if (!keepDrop)
        m_host.forgetDropResumePoint();
    m_closedAt = m_desktop.clock.now();

    m_desktop.preview.dismiss();
    m_state.disarm();
    m_state.concealAll();
    const std::uint64_t generation = ++m_dismissGeneration;

    if (!m_state.isPanelRevealed()) {
        finishDismiss(generation, restoreFocus, keepDrop);
        return;
    }
    QPointer<PanelPresenter> self = this;
    // Both the slide's completion and the fallback timer call finish. The shared flag lets the
    // first one through, and the timer covers a slide that does not report its end.
    auto once = std::make_shared<bool>(false);
    auto finish = [self, once, generation, restoreFocus, keepDrop] {
        if (*once || !self)
            return;
        *once = true;
        self->finishDismiss(generation, restoreFocus, keepDrop);
    };
    slide(false, slideOutSeconds, HUDWindow::Timing::easeIn, finish);
    m_desktop.queue.postAfter(MainQueue::Seconds(closeFallbackSeconds), finish);
}

void PanelPresenter::finishDismiss(std::uint64_t generation, bool restoreFocus, bool keepDrop)
{
    // The panel was opened again during the slide, or a later dismissal took over: clearing now
    // would wipe state that is in use.
    if (generation != m_dismissGeneration || m_isShown)
        return;
    m_desktop.recentFiles.stop();
    if (!keepDrop)
        m_state.setPendingDrop(std::nullopt);
    m_state.setScreen(HUDScreen::idle);
    slide(false, 0, HUDWindow::Timing::linear, nullptr);
    m_state.setFooterMessage(std::nullopt);
    m_desktop.window.orderOut();
    m_host.panelClosed();
    m_activeScreen.reset();
    if (restoreFocus)
        returnKeyboard();
    // Forgotten after returnKeyboard(), which reads it to choose the window to activate.
    m_previousApp.reset();
    m_host.updatePointerWatch();
}

void PanelPresenter::returnKeyboard()
{
    const std::vector<ScreenQueries::OwnWindow> own =
        m_desktop.ownWindows ? m_desktop.ownWindows() : std::vector<ScreenQueries::OwnWindow>();
    if (const auto window = ScreenQueries::windowToFocusAfterDismiss(m_previousApp, own, m_desktop.ownPid))
        m_desktop.focus.activate(*window);
}

// Names the states an automatic close would interrupt: a pin, a preview, a drag or held left
// button, a drop screen still without its drop, typing in edit or capture, and a password request.
bool PanelPresenter::canAutoDismiss() const
{
    const HUDScreen screen = m_state.screen();
    return m_isShown && !m_isPinned && !m_host.previewIsVisible() && !m_host.isDraggingOut()
           && !(m_desktop.screens.pressedButtons() & Qt::LeftButton)
           && !(screen == HUDScreen::drop && !m_state.pendingDrop()) && screen != HUDScreen::edit
           && screen != HUDScreen::capture && !m_lock.isAuthenticating();
}

void PanelPresenter::keyboardGained()
{
    if (m_isShown)
        m_hadKeyboard = true;
}

bool PanelPresenter::isHandingOverFromPrompt() const
{
    return m_promptHandOverUntil && m_desktop.queue.now() < *m_promptHandOverUntil
           && m_state.screen() == HUDScreen::locked;
}

void PanelPresenter::focusLost(bool whateverTheKey)
{
    QPointer<PanelPresenter> self = this;
    // Judged a turn later, when the focus has settled. Unless whateverTheKey is set, a panel that
    // has not held the keyboard stays open, as does one that has it back by then.
    m_desktop.queue.post([self, whateverTheKey] {
        if (!self || !self->canAutoDismiss() || !(whateverTheKey || self->m_hadKeyboard))
            return;
        if (!whateverTheKey && self->m_desktop.window.isKey())
            return;
        if (!whateverTheKey && self->isHandingOverFromPrompt()) {
            self->claimKeyboardFocus();
            return;
        }
        self->dismiss(false, false);
    });
}

bool PanelPresenter::clickMayClose(const PointerPress& press) const
{
    // The panel's strip counts as our own window even where it lets clicks
    // through; the margin around the block decides there.
    return m_isShown && (!press.overOwnWindow || m_desktop.window.frame().contains(press.position));
}

void PanelPresenter::outsideClick(QPoint position)
{
    if (!canAutoDismiss())
        return;
    if (!pointerNearPanel(position))
        dismiss(false, false);
}

void PanelPresenter::flash(const QString& text, bool sticky, double seconds)
{
    // Repeating the armed text keeps the footer armed; a different text disarms it, as the message
    // shown would no longer match.
    if (m_state.armedFooter() != text)
        m_state.disarm();
    m_state.setFooterMessage(text);
    // The earlier message's timer would otherwise clear this one too soon. The seconds given are a
    // minimum: 4 asked for a text that takes 6 to read gives 6.
    m_footerReset->cancel();
    if (!sticky)
        m_footerReset->start(*this, *this, std::max(seconds, FooterReset::readingSeconds(text)));
}

void PanelPresenter::clearFooterMessage() { m_state.setFooterMessage(std::nullopt); }

void PanelPresenter::closeAfterCopy(double delay) { HUDCallbacks::closeAfter(*this, *this, m_desktop.queue, delay); }

} // namespace pelk
