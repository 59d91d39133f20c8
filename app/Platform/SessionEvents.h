#pragma once

#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>

namespace pelk {

// What the desktop session tells pelk about the user leaving and coming
// back: the machine going to sleep and waking, the screens going dark and
// coming back, the screen locking and unlocking, the session being switched
// out and in again, and the machine powering off. A desktop that tells
// nothing (no logind, no screensaver service) simply sends no events.
//
// Signals are emitted on the object's thread (the main thread).
class SessionEvents : public QObject {
    Q_OBJECT
public:
    // Why the user is taken to have walked away.
    enum class WalkAwayCause { sleep, screensOff, sessionSwitchedOut, screenLocked };
    Q_ENUM(WalkAwayCause)

    // Keeps the system waiting for pelk before it sleeps or powers off, for
    // as long as any copy of it lives. A receiver that has work to finish
    // first (locking, the last backups) keeps a copy until the work is done
    // and then drops it, from any thread; a receiver that keeps none lets the
    // system go on once every receiver has returned. The system waits only
    // so long (logind's InhibitDelayMaxSec, 5 s unless the administrator
    // set otherwise) and then goes on regardless: work done under a hold
    // must fit well inside that.
    class Hold {
    public:
        // Holds nothing.
        Hold() = default;
        // A hold whose last copy, when dropped, calls `whenLastDropped` (on
        // the thread that drops it).
        static Hold make(std::function<void()> whenLastDropped);

        bool isHolding() const { return m_token != nullptr; }
        // Lets go of this copy early.
        void release() { m_token.reset(); }

    private:
        struct Token;
        std::shared_ptr<Token> m_token;
    };

    using QObject::QObject;

Q_SIGNALS:
    // The user is away: from sleep on, the hold delays the sleep; for the
    // other causes it holds nothing.
    void walkAway(pelk::SessionEvents::WalkAwayCause cause, pelk::SessionEvents::Hold hold);
    // The machine woke from sleep.
    void woke();
    // The screens came back on (the screensaver ended).
    void screensWoke();
    // The screen was unlocked.
    void screenUnlocked();
    // This session became the active one again after being switched out.
    void sessionActive();
    // The machine is about to power off or restart; the hold delays it.
    void powerOffAnnounced(pelk::SessionEvents::Hold hold);
    // An announced power-off was called off.
    void powerOffCancelled();
};

} // namespace pelk

Q_DECLARE_METATYPE(pelk::SessionEvents::Hold)
