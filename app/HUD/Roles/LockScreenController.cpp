#include "app/HUD/Roles/LockScreenController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/OnboardingController.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Services/AppLock.h"
#include "app/Services/LockFailure.h"
#include "app/Services/RecentFileList.h"

#include <QPointer>

namespace pelk {

LockScreenController::LockScreenController(AppLock& lock, HUDState& state, RecentFileList& recentFiles,
                                           const Strings& strings, PanelActions& panel, Panel& host,
                                           OnboardingController& lessons, QObject* parent)
    : QObject(parent)
    , m_lock(lock)
    , m_state(state)
    , m_recentFiles(recentFiles)
    , m_panel(panel)
    , m_host(host)
    , m_lessons(lessons)
    , m_strings(strings)
{
    // The drawer opens after the password window has closed: the panel
    // holds the keyboard meanwhile.
    connect(&lock, &AppLock::authenticated, this, [this] {
        if (m_host.isShown())
            m_host.claimKeyboardFocus();
    });
}

void LockScreenController::lockChanged(bool locked)
{
    if (!locked) {
        if (m_host.isShown() && m_state.screen() == HUDScreen::locked)
            m_host.configureForOpening();
        return;
    }
    m_recentFiles.stop();
    if (m_host.isShown())
        m_host.showLocked();
    else
        m_state.setScreen(HUDScreen::idle);
}

bool LockScreenController::isLocked() const { return m_lock.isLocked(); }

void LockScreenController::beginUnlock()
{
    if (!m_lock.isLocked() || m_lock.isAuthenticating() || m_lock.awaitsOpening())
        return;
    QPointer<LockScreenController> self = this;
    m_lock.unlock(
        [self] {
            if (self && self->m_host.isShown() && !self->m_lock.failure())
                self->m_panel.dismiss(true, false);
        },
        [self](bool success) {
            if (!self || !self->m_host.isShown())
                return;
            if (!success) {
                // The password window held the keyboard, and on closing the
                // desktop hands it to the window that had it before the
                // panel, which it does not manage. The lock screen now asks
                // for Enter: it takes the keyboard back. Not while a window
                // still asks (this answer may be a second request's refusal).
                if (!self->m_lock.isAuthenticating() && self->m_lock.isLocked())
                    self->m_host.reclaimKeyboardFromPrompt();
                return;
            }
            self->m_lessons.unlocked();
            self->m_host.configureForOpening();
            self->m_host.claimKeyboardFocus();
            self->m_host.announceIntakeFailures();
        });
}

void LockScreenController::recoverFromLockScreen()
{
    const std::optional<LockFailure>& failure = m_lock.failure();
    if (!m_lock.isLocked() || !failure || failure->kind() != LockFailure::Kind::vault || !failure->isRecoverable()
        || !m_recover)
        return;
    // The flow's dialogs take the screen; the panel comes back once a
    // backup has replaced the drawer.
    m_panel.dismiss(false, false);
    QPointer<LockScreenController> self = this;
    m_recover([self](bool replaced) {
        if (replaced && self)
            self->m_host.showSearch(false);
    });
}

void LockScreenController::lockNow()
{
    if (m_lock.authenticationAvailability() == AuthenticationAvailability::noPassword) {
        m_lock.announce(AppLock::ShutCause::byHand);
        if (!m_host.isShown())
            m_host.showSearch(false);
        m_panel.flash(m_strings.say("lockUnavailable"), false, 4);
        return;
    }
    m_panel.dismiss(true, false);
    m_lock.lock(AppLock::ShutCause::byHand);
}

} // namespace pelk
