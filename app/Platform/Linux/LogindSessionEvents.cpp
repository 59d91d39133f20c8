#include "app/Platform/Linux/LogindSessionEvents.h"

#include "app/Platform/Linux/LogindSession.h"

#include <QDBusMessage>
#include <QDBusError>

#include <utility>

namespace pelk {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString activeProperty = QStringLiteral("Active");
const QString lockedHintProperty = QStringLiteral("LockedHint");

struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};

// KDE and others own the freedesktop name and send on both of its paths;
// GNOME Shell sends under its own name.
constexpr ScreenSaver screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

std::optional<bool> boolean(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

} // namespace

LogindSessionEvents::LogindSessionEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                                         QObject* parent)
    : SessionEvents(parent), m_systemBus(systemBus), m_sessionBus(sessionBus)
{
    // QtDBus matches a reply slot's parameters by type name, which it knows
    // only once the type is registered; before any descriptor or error has
    // crossed the bus it is not, and the reply would be dropped.
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    qRegisterMetaType<QDBusError>();
    if (m_systemBus.isConnected()) {
        const QString service = QLatin1String(LogindSession::service);
        const QString path = QLatin1String(LogindSession::managerPath);
        const QString interface = QLatin1String(LogindSession::managerInterface);
        m_systemBus.connect(service, path, interface, QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool)));
        m_systemBus.connect(service, path, interface, QStringLiteral("PrepareForShutdown"), this,
                            SLOT(prepareForShutdown(bool)));
        takeInhibitor();
        watchSession();
    }
    if (m_sessionBus.isConnected()) {
        for (const ScreenSaver& saver : screenSavers)
            m_sessionBus.connect(QLatin1String(saver.service), QLatin1String(saver.path),
                                 QLatin1String(saver.interface), QStringLiteral("ActiveChanged"), this,
                                 SLOT(screenSaverActiveChanged(bool)));
    }
}

void LogindSessionEvents::takeInhibitor()
{
    if (m_inhibitor || m_taking || !m_systemBus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(LogindSession::service), QLatin1String(LogindSession::managerPath),
                                       QLatin1String(LogindSession::managerInterface), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:shutdown") << QLatin1String(inhibitorWho) << QLatin1String(inhibitorWhy)
         << QStringLiteral("delay");
    m_taking = true;
    // The answer comes to a slot rather than a watcher, so no copy of the
    // descriptor outlives its handling.
    if (!m_systemBus.callWithCallback(call, this, SLOT(inhibitorTaken(QDBusUnixFileDescriptor)),
                                      SLOT(inhibitorRefused(QDBusError))))
        m_taking = false;
}

void LogindSessionEvents::inhibitorTaken(const QDBusUnixFileDescriptor& inhibitor)
{
    m_taking = false;
    // One that comes while the system is on its way to sleep or power-off
    // would only hold it up; it is taken afresh on the way back.
    if (inhibitor.isValid() && !m_suspending)
        m_inhibitor = inhibitor;
}

void LogindSessionEvents::inhibitorRefused(const QDBusError&) { m_taking = false; }

SessionEvents::Hold LogindSessionEvents::handOverInhibitor()
{
    // The hold owns the descriptor: logind goes on once its last copy closes.
    return Hold::make([inhibitor = std::exchange(m_inhibitor, std::nullopt)]() mutable { inhibitor.reset(); });
}

void LogindSessionEvents::prepareForSleep(bool start)
{
    m_suspending = start;
    if (start) {
        Q_EMIT walkAway(WalkAwayCause::sleep, handOverInhibitor());
        return;
    }
    takeInhibitor();
    Q_EMIT woke();
}

void LogindSessionEvents::prepareForShutdown(bool start)
{
    m_suspending = start;
    if (start) {
        Q_EMIT powerOffAnnounced(handOverInhibitor());
        return;
    }
    takeInhibitor();
    Q_EMIT powerOffCancelled();
}

void LogindSessionEvents::watchSession()
{
    const auto session = LogindSession::find(m_systemBus);
    if (!session)
        return;
    m_sessionPath = session->path();
    const QString service = QLatin1String(LogindSession::service);
    const QString interface = QLatin1String(LogindSession::sessionInterface);
    m_systemBus.connect(service, m_sessionPath, interface, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_systemBus.connect(service, m_sessionPath, interface, QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
    m_systemBus.connect(service, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    // Read after subscribing, so that no change falls between the two; the
    // state found now is where changes count from, announcing nothing.
    if (const auto active = LogindSession::property(m_systemBus, *session, "Active"))
        m_switchedOut = !boolean(*active).value_or(true);
    if (const auto locked = LogindSession::property(m_systemBus, *session, "LockedHint"))
        m_lockedHint = boolean(*locked).value_or(false);
}

void LogindSessionEvents::sessionLocked() { Q_EMIT walkAway(WalkAwayCause::screenLocked, Hold()); }

void LogindSessionEvents::sessionUnlocked() { Q_EMIT screenUnlocked(); }

void LogindSessionEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated)
{
    if (interface != QLatin1String(LogindSession::sessionInterface))
        return;
    const QDBusObjectPath session(m_sessionPath);
    // logind sends the new values; a property only said to have changed is
    // read afresh.
    auto value = [&](const QString& name) -> std::optional<bool> {
        if (const auto found = changed.constFind(name); found != changed.cend())
            return boolean(*found);
        if (invalidated.contains(name)) {
            if (const auto read = LogindSession::property(m_systemBus, session, name.toLatin1().constData()))
                return boolean(*read);
        }
        return std::nullopt;
    };
    if (const auto active = value(activeProperty))
        awayIs(m_switchedOut, !*active, WalkAwayCause::sessionSwitchedOut, &SessionEvents::sessionActive);
    if (const auto locked = value(lockedHintProperty))
        awayIs(m_lockedHint, *locked, WalkAwayCause::screenLocked, &SessionEvents::screenUnlocked);
}

void LogindSessionEvents::awayIs(bool& known, bool away, WalkAwayCause cause, void (SessionEvents::*back)())
{
    if (away == known)
        return;
    known = away;
    if (away)
        Q_EMIT walkAway(cause, Hold());
    else
        Q_EMIT(this->*back)();
}

void LogindSessionEvents::screenSaverActiveChanged(bool active)
{
    awayIs(m_screensOff, active, WalkAwayCause::screensOff, &SessionEvents::screensWoke);
}

} // namespace pelk
