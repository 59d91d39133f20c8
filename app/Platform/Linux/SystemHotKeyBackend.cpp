/*
 * Picks the global hot key backend for the running session. The X connection, the session
 * environment and, where it matters, the portal's version go into HotKeyBackendChoice::decide(),
 * whose answer is then built. The result is never null: with no usable backend it is an X11 one
 * without a connection.
 */
#include "app/Platform/HotKeyBackend.h"

#include "app/Platform/HotKeyBackendChoice.h"
#include "app/Platform/Linux/PortalHotKeyBackend.h"
#include "app/Platform/Linux/X11HotKeyBackend.h"

#include "core/Platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>

namespace pelk {

std::unique_ptr<HotKeyBackend> HotKeyBackend::system()
{
    // Each step may give null: the application may have no GUI, or run on a platform other than
    // X11. All of these end as a null connection.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(PortalHotKeyBackend::desktopPortal);
    const SessionEnvironment session = SessionEnvironment::current();
    const bool hasX11 = connection != nullptr;
    // The portal's version is asked for only when asksPortal() says it can matter, which spares
    // other sessions the query.
    const HotKeyBackendChoice choice = HotKeyBackendChoice::decide(
        session,
        HotKeyBackendChoice::asksPortal(session, hasX11) ? PortalHotKeyBackend::portalVersion(bus, service)
                                                         : std::nullopt,
        hasX11);
    if (choice.worthLogging())
        logLine("global hot keys: " + choice.reason);
    switch (choice.backend) {
    case HotKeyBackendChoice::Backend::portal:
        return std::make_unique<PortalHotKeyBackend>(bus, service);
    case HotKeyBackendChoice::Backend::grab:
        return X11HotKeyBackend::onQtConnection(connection);
    case HotKeyBackendChoice::Backend::none:
        break;
    }
    // Every registration fails, and says so.
    return X11HotKeyBackend::onQtConnection(nullptr);
}

} // namespace pelk
