/*
 * Gates the drawer behind the owner's authentication and keeps the locked flag, its stored record
 * and the session in step. An unlock runs through three stages: the authenticator's answer, the
 * session's opening in the background, and a last step that changes the state and starts the idle
 * timer. Because a lock can arrive between stages, each callback compares the generation it
 * started under with the present one. While the launch's opening, an unlock's opening or a restore
 * is under way, a lock is also remembered and carried out as that work lands. State changes go
 * through small setters that store first and then signal, and stay silent when nothing changed.
 */
#include "app/Services/AppLock.h"

#include "app/Design/Strings.h"
#include "app/Model/DefaultsStore.h"
#include "app/Model/Preferences.h"

#include "core/Model/BackupError.h"
#include "core/Platform/Log.h"
#include "core/Vault/VaultError.h"

#include <QPointer>

#include <utility>

namespace pelk {
namespace {

AppLock::Recovery describedOnly(const Error& error) { return {QString::fromStdString(error.description()), false}; }

} // namespace

AppLock::AppLock(LockSession& session, Preferences& preferences, const Strings& strings, Authenticator& authenticator,
                 MainQueue& mainQueue, RecoveryRules recovery, Start start, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_preferences(preferences)
    , m_strings(strings)
    , m_authenticator(authenticator)
    , m_mainQueue(mainQueue)
    , m_recovery(recovery ? std::move(recovery) : RecoveryRules(describedOnly))
{
    if (start == Start::opening) {
        m_isLocked = true;
        m_awaitingOpening = true;
    } else {
        m_isLocked = !m_session.isUnlocked();
        // Written here directly, since the flag was assigned without setLocked, which is what
        // records later changes.
        m_preferences.defaults().setBool(leftLockedKey(), m_isLocked);
    }
    // The session and the queue may keep these closures longer than the lock exists; the guarded
    // pointer then reads null and they do nothing.
    QPointer<AppLock> self(this);
    m_session.setOnWalkAway([self] {
        if (self)
            self->walkAway();
    });
    // A changed setting re-arms the idle timer on the next turn, with the
    // setting as it then is.
    const auto rearmLater = [this, self] {
        m_mainQueue.post([self] {
            if (self)
                self->armIdleTimer(self->m_preferences.appLockEnabled());
        });
    };
    connect(&m_preferences, &Preferences::appLockEnabledChanged, this, rearmLater);
    connect(&m_preferences, &Preferences::autoLockSecondsChanged, this, rearmLater);
}

AppLock::~AppLock() { m_idleTimer.cancel(); }

QString AppLock::leftLockedKey() { return QStringLiteral("appLock.leftLocked"); }

// The order of the tests matters. Without a login password nobody could pass the dialog, so the
// drawer opens even with the app lock on. With the app lock on it stays closed, whatever the
// record says. Otherwise the record decides, and a missing one counts as not locked, so a first
// run opens.
bool AppLock::opensAtLaunch(const Preferences& preferences, AuthenticationAvailability availability)
{
    if (availability == AuthenticationAvailability::noPassword)
        return true;
    if (preferences.appLockEnabled())
        return false;
    return !preferences.defaults().boolean(leftLockedKey()).value_or(false);
}

std::optional<LockFailure> AppLock::failureFor(const Error& error)
{
    const auto* authentication = error.as<AuthenticationError>();
    // An error of another kind is shown as a failed authentication.
    if (!authentication)
        return LockFailure::authentication();
    // The switch has no default, so a compiler can point out a code added later; until handled,
    // such a code would show as unavailable(false), as serviceFailure does.
    switch (authentication->code) {
    case AuthenticationError::Code::appCancel:
    case AuthenticationError::Code::systemCancel:
    case AuthenticationError::Code::userCancel:
        return std::nullopt;
    case AuthenticationError::Code::authenticationFailed:
        return LockFailure::authentication();
    case AuthenticationError::Code::passcodeNotSet:
        return LockFailure::unavailable(true);
    case AuthenticationError::Code::serviceFailure:
        break;
    }
    return LockFailure::unavailable(false);
}

// Separates the owner's own answer from a dialog withdrawn by the app or the system, for which
// unlock does not run whenRefused. A cancel by the user counts as an answer here although
// failureFor shows nothing for it.
bool AppLock::isAnswer(const Error& error)
{
    return error.is<AuthenticationError>(AuthenticationError::Code::authenticationFailed)
           || error.is<AuthenticationError>(AuthenticationError::Code::userCancel);
}

void AppLock::announce(ShutCause cause) { Q_EMIT shutting(cause); }

void AppLock::openingLanded()
{
    if (!m_awaitingOpening)
        return;
    // Cleared before anything is signalled, so a lock asked for by a listener acts at once instead
    // of being put off again.
    m_awaitingOpening = false;
    // The postponed lock comes before the session's state is read. If the launch opened the drawer
    // but a lock was asked for meanwhile, the session is closed first, and the state recorded
    // below is the one after that.
    if (std::exchange(m_lockRequestedDuringOpening, false))
        m_session.lock(LockReason::appLock);
    const bool locked = !m_session.isUnlocked();
    // setLocked records only a change, and the flag has been true since construction, so a drawer
    // that stayed closed would otherwise leave the previous run's record in place.
    m_preferences.defaults().setBool(leftLockedKey(), locked);
    setLocked(locked);
    Q_EMIT openingHasLanded();
}

void AppLock::lock(ShutCause cause)
{
    announce(cause);
    m_session.cancelRestorePreparation();
    // The lock still goes on below; the flag makes restoreEnded close the session once more, since
    // the commit may leave it open.
    if (m_isRestoring)
        m_lockRequestedDuringRestore = true;
    // Advanced before the dialog is cancelled, so an answer delivered from within cancel is
    // already out of date. An unlock asked under generation 4 finds 5 here and gives up.
    ++m_generation;
    m_authenticator.cancel();
    setAuthenticating(false);
    m_idleTimer.cancel();
    m_idleTimer = {};
    // The launch's opening is not waited for here: the drawer closes as it
    // lands.
    if (m_awaitingOpening) {
        m_lockRequestedDuringOpening = true;
        return;
    }
    // Nor an unlock's: its outcome, of an older generation now, closes the
    // drawer again as it lands.
    if (m_isOpeningDrawer)
        return;
    m_session.lock(LockReason::appLock);
    // A lock over a closed drawer ends here, so a failure already on the lock screen stays
    // readable.
    if (m_isLocked)
        return;
    setFailure(std::nullopt);
    setLocked(true);
}

void AppLock::unlock(std::function<void()> whenRefused, std::function<void(bool)> completion)
{
    // Wrapped so that the paths below can report without testing for an empty completion.
    auto finish = [completion = std::move(completion)](bool open) {
        if (completion)
            completion(open);
    };
    if (!m_isLocked) {
        finish(true);
        return;
    }
    // The restore commit lets events run while it waits; the drawer it is
    // replacing must not open under it. Nor does anyone ask for a password
    // while the launch still opens the drawer: it opens without one; nor
    // while an unlock's opening, locked meanwhile, has yet to land.
    if (m_isRestoring || m_isAuthenticating || m_awaitingOpening || m_isOpeningDrawer) {
        finish(false);
        return;
    }
    setAuthenticating(true);
    const std::uint64_t started = m_generation;
    QPointer<AppLock> self(this);
    m_authenticator.authenticate(
        m_strings.say("lockReasonUnlock"),
        [self, started, whenRefused = std::move(whenRefused), finish = std::move(finish)](Status outcome) {
            if (!self)
                return;
            // The authenticating flag is left alone: lock() has already cleared it, and by now it
            // may belong to a newer unlock.
            if (self->m_generation != started) {
                finish(false);
                return;
            }
            if (!outcome) {
                self->setAuthenticating(false);
                self->setFailure(failureFor(outcome.error()));
                if (isAnswer(outcome.error()) && whenRefused)
                    whenRefused();
                finish(false);
                return;
            }
            // A restore neither advances the generation nor withdraws the dialog, so one that
            // began while the dialog was open has to be caught here.
            if (self->m_isRestoring) {
                self->setAuthenticating(false);
                finish(false);
                return;
            }
            // Told while the password window still holds the keyboard.
            Q_EMIT self->authenticated();
            self->openDrawer(std::move(finish));
        });
}

void AppLock::openDrawer(std::function<void(bool)> finish)
{
    // The drawer opens off the main thread: its keyring may not answer for
    // minutes, and the tray, a second launch and a quit are answered
    // meanwhile. The lock screen still shows the unlock under way.
    setOpeningDrawer(true);
    const std::uint64_t started = m_generation;
    QPointer<AppLock> self(this);
    m_session.unlockInBackground(m_mainQueue, true, [self, started, finish = std::move(finish)](Status opened) {
        if (!self) {
            finish(false);
            return;
        }
        // Reset ahead of the generation test, so both outcomes clear it; left set, it would make
        // unlock refuse from then on.
        self->setOpeningDrawer(false);
        // Locked while it opened: the drawer closes again as it lands.
        if (self->m_generation != started) {
            if (opened)
                self->m_session.lock(LockReason::appLock);
            finish(false);
            return;
        }
        self->setAuthenticating(false);
        // The state, the failure and the timer are settled before the caller hears the result.
        finish(self->finishUnlock(opened));
    });
}

bool AppLock::finishUnlock(const Status& opened)
{
    if (!opened) {
        logFailure("the drawer did not open", opened.error());
        const Recovery recovery = m_recovery(opened.error());
        setFailure(LockFailure::vault(recovery.sentence, recovery.isRecoverable));
        return false;
    }
    setFailure(std::nullopt);
    setLocked(false);
    // Comes after setLocked(false), because armIdleTimer starts nothing while the lock is engaged.
    armIdleTimer(m_preferences.appLockEnabled());
    return true;
}

void AppLock::setEnabled(bool on, std::function<void(bool)> completion)
{
    auto finish = [completion = std::move(completion)](bool done) {
        if (completion)
            completion(done);
    };
    if (on == m_preferences.appLockEnabled()) {
        finish(true);
        return;
    }
    if (on) {
        m_preferences.setAppLockEnabled(true);
        finish(true);
        return;
    }
    const std::uint64_t started = m_generation;
    QPointer<AppLock> self(this);
    m_authenticator.authenticate(m_strings.say("lockReasonDisable"),
                                 [self, started, finish = std::move(finish)](Status outcome) {
                                     if (!self)
                                         return;
                                     // A lock made while the dialog was open voids the answer, so
                                     // the setting stays on.
                                     if (self->m_generation != started) {
                                         finish(false);
                                         return;
                                     }
                                     if (!outcome) {
                                         const std::optional<LockFailure> failure = failureFor(outcome.error());
                                         if (failure)
                                             logFailure("the app lock stays on", outcome.error());
                                         // A cancelled dialog yields no failure, which also clears
                                         // one left from an earlier attempt.
                                         self->setFailure(failure);
                                         finish(false);
                                         return;
                                     }
                                     self->m_preferences.setAppLockEnabled(false);
                                     self->setFailure(std::nullopt);
                                     finish(true);
                                 });
}

void AppLock::restore(const std::shared_ptr<StagedRestore>& staged, const VaultRestore::PrepareStaged& prepare,
                      LockSession::Committed then)
{
    if (m_isRestoring) {
        m_mainQueue.post([then = std::move(then)] { then(VaultError::restoreInProgress()); });
        return;
    }
    m_isRestoring = true;
    m_lockRequestedDuringRestore = false;
    // Engages the flag and the record only; the session itself is left to the commit.
    setLocked(true);
    QPointer<AppLock> self = this;
    m_session.commitRestore(m_mainQueue, staged, restoreDrainTimeout, prepare,
                            [self, then = std::move(then)](Result<RestoreReport> report) {
                                // With the lock gone a success is reported as cancelled, while an
                                // error passes through as it came.
                                if (!self)
                                    return then(report ? Result<RestoreReport>(BackupError::cancelled())
                                                       : std::move(report));
                                self->restoreEnded();
                                then(std::move(report));
                            });
}

void AppLock::restoreEnded()
{
    // Has to precede the reading of isUnlocked below, or the lock would show as open just before
    // the session closes.
    if (m_lockRequestedDuringRestore)
        m_session.lock(LockReason::appLock);
    // Both flags are reset before the setters signal, so listeners no longer see a restore
    // running.
    m_isRestoring = false;
    m_lockRequestedDuringRestore = false;
    setLocked(!m_session.isUnlocked());
    setFailure(std::nullopt);
    armIdleTimer(m_preferences.appLockEnabled());
}

void AppLock::noteActivity()
{
    if (m_isLocked)
        return;
    armIdleTimer(m_preferences.appLockEnabled());
}

// Replaces the pending timer with one for the full time. With 300 seconds set and activity at 0
// and at 200, the lock falls at 500, not at 300. The old timer is cancelled before the tests, so
// turning the setting off also stops a running one.
void AppLock::armIdleTimer(bool enabled)
{
    m_idleTimer.cancel();
    m_idleTimer = {};
    const double seconds = m_preferences.autoLockSeconds();
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative ones.
    if (!enabled || m_isLocked || !(seconds > 0))
        return;
    QPointer<AppLock> self(this);
    m_idleTimer = m_mainQueue.postAfter(MainQueue::Seconds(seconds), [self] {
        if (!self)
            return;
        self->m_idleTimer = {};
        // Without a login password nothing could open the drawer again.
        if (self->authenticationAvailability() != AuthenticationAvailability::noPassword)
            self->lock(ShutCause::idle);
    });
}

// Without the app lock or a login password the drawer is not locked: the cause is announced,
// plaintext is purged, and the flag and generation stay as they are. The other path leaves the
// announcement to lock(), so it is made once.
void AppLock::walkAway()
{
    if (!m_preferences.appLockEnabled() || authenticationAvailability() == AuthenticationAvailability::noPassword) {
        announce(ShutCause::walkAway);
        m_session.purgePlaintext();
        return;
    }
    lock(ShutCause::walkAway);
}

void AppLock::setLocked(bool locked)
{
    if (m_isLocked == locked)
        return;
    // A change of state settles what the launch was to decide, so an opening that lands later
    // finds nothing awaited and returns.
    m_awaitingOpening = false;
    m_isLocked = locked;
    m_preferences.defaults().setBool(leftLockedKey(), locked);
    Q_EMIT isLockedChanged(locked);
}

void AppLock::setFailure(std::optional<LockFailure> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT failureChanged(m_failure);
}

void AppLock::setOpeningDrawer(bool opening)
{
    if (m_isOpeningDrawer == opening)
        return;
    m_isOpeningDrawer = opening;
    Q_EMIT openingDrawerChanged(opening);
}

void AppLock::setAuthenticating(bool authenticating)
{
    if (m_isAuthenticating == authenticating)
        return;
    m_isAuthenticating = authenticating;
    Q_EMIT isAuthenticatingChanged(authenticating);
}

} // namespace pelk
