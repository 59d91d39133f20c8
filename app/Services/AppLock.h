#pragma once

#include "app/Services/LockFailure.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which the core's headers reach.
#ifndef Q_MOC_RUN
#include "app/Model/LockSession.h"
#include "app/Platform/Authenticator.h"

#include "core/Platform/MainQueue.h"
#endif

namespace pelk {

class Error;
class Preferences;
class Strings;

// Decides whether the drawer may be shown. `isLocked` mirrors the session's
// open or closed state (and stays true while a restore is committed); the
// lock closes the drawer by hand, after the idle time or when the user walks
// away, and opens it again only after the device owner has authenticated.
// Whether the lock was engaged is kept under "appLock.leftLocked" in the
// settings' store, which the next launch reads. A lock made while the launch
// opens the drawer records nothing until the opening has landed.
//
// Authentication answers that arrive after a lock are dropped: every lock
// advances `generation`, and an answer counts only under the generation it
// was asked in. Main thread only; closures handed out hold the lock weakly.
class AppLock : public QObject {
    Q_OBJECT
public:
    // Why the lock engaged.
    enum class ShutCause { idle, byHand, walkAway };
    Q_ENUM(ShutCause)

    // What the recovery rules say of an error that kept the drawer closed:
    // the sentence the lock screen shows, and whether restoring a backup
    // can repair it.
    struct Recovery {
        QString sentence;
        bool isRecoverable = false;
    };
    using RecoveryRules = std::function<Recovery(const Error&)>;

    // How long a restore commit waits for borrowed database access to end.
    static constexpr double restoreDrainTimeout = 10;

    // How the drawer stands when the lock is made.
    enum class Start {
        // As the session is now, recorded at once.
        session,
        // Being opened by the launch (`VaultSession::beginUnlock`): locked,
        // and the record left as the last run left it, until
        // `openingLanded`. The launch builds what waits on the lock
        // meanwhile. Until then no password is asked for, and a lock asked
        // for closes the drawer as the opening lands.
        opening,
    };

    // Every collaborator must outlive the lock. The session's walk-away
    // handler becomes the lock's. Without `recovery`, a drawer that will not
    // open shows the error's own description, not recoverable.
    AppLock(LockSession& session, Preferences& preferences, const Strings& strings, Authenticator& authenticator,
            MainQueue& mainQueue, RecoveryRules recovery = {}, Start start = Start::session, QObject* parent = nullptr);
    ~AppLock() override;

    bool isLocked() const { return m_isLocked; }
    // Why the last unlock or disable failed; none when there is nothing to
    // show.
    const std::optional<LockFailure>& failure() const { return m_failure; }
    // An unlock's dialog is pending.
    bool isAuthenticating() const { return m_isAuthenticating; }
    bool isRestoring() const { return m_isRestoring; }
    // Made while the launch opens the drawer, the opening has not landed.
    bool awaitsOpening() const { return m_awaitingOpening; }
    // The owner authenticated and the drawer is being opened (its keyring
    // read, off the main thread); `isAuthenticating` stays true meanwhile.
    bool isOpeningDrawer() const { return m_isOpeningDrawer; }
    std::uint64_t generation() const { return m_generation; }

    // Closes the drawer now, announcing `cause`; a pending dialog is
    // withdrawn. Asks the session to lock even when the drawer is closed.
    void lock(ShutCause cause);
    // Opens the drawer after authentication. `completion` gets true when the
    // drawer is open afterwards: at once, with no dialog, when it is open
    // already; false at once while a dialog is pending, a restore is being
    // committed or the launch's opening has not landed. `whenRefused` runs before completion(false) when the owner
    // answered the dialog by failing or cancelling it. Either may be empty.
    void unlock(std::function<void()> whenRefused, std::function<void(bool)> completion);
    // Turns the app lock on at once, or off after authentication;
    // `completion` (may be empty) gets true when the setting now has the
    // value asked for.
    void setEnabled(bool on, std::function<void(bool)> completion);
    // Commits a staged restore while the lock screen shows; `prepare` goes to
    // the session unchanged. A second restore while one runs fails with
    // VaultError::restoreInProgress. A lock asked for meanwhile closes the
    // drawer as soon as the commit ends.
    // The outcome goes to `then` on the main queue, never before this call
    // returns; cancelled once the lock is gone.
    void restore(const std::shared_ptr<StagedRestore>& staged, const VaultRestore::PrepareStaged& prepare,
                 LockSession::Committed then);
    // Restarts the idle time; nothing while locked.
    void noteActivity();
    // Announces `cause` on `shutting` without locking: the callers that lock
    // by hand do this instead when there is no login password.
    void announce(ShutCause cause);
    // The launch's opening ended, the drawer open or not: the lock takes the
    // session's state and records it, as if made now. A change is announced
    // on `isLockedChanged`, with none of an unlock's own steps (no dialog, no
    // idle time begun: a lock made over an open drawer begins none either).
    // Nothing once the lock has recorded a state, nor for a lock made from
    // the session's state.
    void openingLanded();

    AuthenticationAvailability authenticationAvailability() const { return m_authenticator.availability(); }

    // The launch rule: whether start-up opens the drawer at once.
    static bool opensAtLaunch(const Preferences& preferences, AuthenticationAvailability availability);
    // What an authentication error shows; none for a cancelled dialog.
    static std::optional<LockFailure> failureFor(const Error& error);
    // Whether the owner saw the dialog and failed or cancelled it.
    static bool isAnswer(const Error& error);
    static QString leftLockedKey();

Q_SIGNALS:
    void isLockedChanged(bool locked);
    void failureChanged(const std::optional<pelk::LockFailure>& failure);
    void isAuthenticatingChanged(bool authenticating);
    // `openingLanded` took the launch's outcome.
    void openingHasLanded();
    // The owner passed an unlock's authentication; the drawer opens next.
    // Told before the password window closes, so the lock screen can take
    // the keyboard from it rather than let the desktop hand it elsewhere
    // while the drawer opens.
    void authenticated();
    // An unlock's opening of the drawer began or ended.
    void openingDrawerChanged(bool opening);
    // Every lock and every walk-away; the pop-out window closes on it.
    void shutting(pelk::AppLock::ShutCause cause);

private:
    // Undoes what the restore set while it was committed.
    void restoreEnded();
    // Opens the drawer after the owner authenticated; `finish` gets whether
    // it is open.
    void openDrawer(std::function<void(bool)> finish);
    bool finishUnlock(const Status& opened);
    void setOpeningDrawer(bool opening);
    void armIdleTimer(bool enabled);
    void walkAway();
    void setLocked(bool locked);
    void setFailure(std::optional<LockFailure> failure);
    void setAuthenticating(bool authenticating);

    LockSession& m_session;
    Preferences& m_preferences;
    const Strings& m_strings;
    Authenticator& m_authenticator;
    MainQueue& m_mainQueue;
    RecoveryRules m_recovery;
    bool m_isLocked = false;
    std::optional<LockFailure> m_failure;
    bool m_isAuthenticating = false;
    MainQueue::Pending m_idleTimer;
    bool m_isRestoring = false;
    bool m_lockRequestedDuringRestore = false;
    // Made while the launch opens the drawer; nothing recorded yet.
    bool m_awaitingOpening = false;
    bool m_lockRequestedDuringOpening = false;
    bool m_isOpeningDrawer = false;
    std::uint64_t m_generation = 0;
};

} // namespace pelk
