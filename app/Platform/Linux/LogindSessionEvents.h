#pragma once

#include "app/Platform/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace pelk {

// The session's events as logind (on the system bus) and the screensaver
// (on the session bus) announce them:
// - logind's PrepareForSleep: true is a walk-away by sleep, false `woke`;
// - its PrepareForShutdown: true announces the power-off, false (called
//   off) `powerOffCancelled`;
// - pelk's session (logind's session of this process, else the user's
//   display session): `Lock` and a LockedHint turning true are a walk-away
//   by screen lock, `Unlock` and LockedHint turning false `screenUnlocked`;
//   Active turning false is a walk-away by switching the session out, true
//   `sessionActive`;
// - the screensaver's ActiveChanged (org.freedesktop.ScreenSaver at
//   /org/freedesktop/ScreenSaver and /ScreenSaver, org.gnome.ScreenSaver at
//   /org/gnome/ScreenSaver): true is a walk-away by screens off, false
//   `screensWoke`.
// Lock and Unlock are requests and count every time; LockedHint, Active and
// ActiveChanged are states, which services send again unchanged (KDE on
// both of its paths), so only a change of one counts. The session is looked
// up once, when the object is made, waiting a second at most per question.
//
// From the start pelk takes one delay inhibitor for sleep and shutdown, so
// the system waits for it (InhibitDelayMaxSec at most) before either. The
// hold handed out with a sleep or a power-off owns that inhibitor, which is
// released when the last copy of the hold drops; it is taken afresh on
// waking and when a power-off is called off.
//
// Without logind, a session or a screensaver, the events they would send
// never come; nothing is reported as an error.
class LogindSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    // What pelk tells logind (and `systemd-inhibit --list` shows) about its
    // inhibitor.
    static constexpr const char* inhibitorWho = "pelk";
    static constexpr const char* inhibitorWhy = "pelk locks its drawer and finishes its last backups";

    LogindSessionEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus, QObject* parent = nullptr);

private Q_SLOTS:
    // QtDBus delivers signals to slots named by their signature only.
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);
    void inhibitorTaken(const QDBusUnixFileDescriptor& inhibitor);
    void inhibitorRefused(const QDBusError& error);

private:
    void takeInhibitor();
    // A hold owning the inhibitor pelk has now, if any.
    Hold handOverInhibitor();
    void watchSession();
    // A state that means the user is away, as a service now reports it:
    // becoming true is a walk-away for `cause`, becoming false the signal
    // `back`; the state already known is no event.
    void awayIs(bool& known, bool away, WalkAwayCause cause, void (SessionEvents::*back)());

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::optional<QDBusUnixFileDescriptor> m_inhibitor;
    bool m_taking = false;
    // Between the announcement of a sleep or power-off and its end.
    bool m_suspending = false;
    QString m_sessionPath;
    // The last state known; only a change of it is an event. Until the
    // services say otherwise, the session is taken as active, unlocked and
    // with the screens on.
    bool m_switchedOut = false;
    bool m_lockedHint = false;
    bool m_screensOff = false;
};

} // namespace pelk
