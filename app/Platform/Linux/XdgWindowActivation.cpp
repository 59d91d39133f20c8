/*
 * Hands an activation token to a window: on Wayland through the environment and an activation
 * request, elsewhere as a property on the X window when Qt runs over xcb.
 */
#include "app/Platform/WindowActivation.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

namespace pelk {

void acceptActivationToken(QWindow* window, const QString& token)
{
    if (!window || token.isEmpty())
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Qt's Wayland plugin reads the variable on the window's next
        // activation and clears it.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        window->requestActivate();
        return;
    }
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection)
        return;
    const xcb_atom_t startupId = XcbProperties::atom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = XcbProperties::atom(connection, "UTF8_STRING");
    if (startupId == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray bytes = token.toUtf8();
    // Format 8 makes the length a count of UTF-8 bytes, not of characters.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), startupId, utf8, 8,
                        std::uint32_t(bytes.size()), bytes.constData());
    // Nothing here waits for a reply, so without the flush the request could sit in xcb's output
    // buffer.
    xcb_flush(connection);
}

} // namespace pelk
