/*
 * Reads X window properties and interns atoms, waiting for the server each time. Callers take Qt's
 * connection, turn names into atoms and pass those to the property readers, which answer none for
 * a null connection, window 0 or XCB_ATOM_NONE, so a failed lookup needs no test in between.
 */
#include "app/Platform/Linux/XcbProperties.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pelk::XcbProperties {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    if (!connection)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : 0;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 makes the server create an unknown name, so XCB_ATOM_NONE means the request failed.
    // The connection must not be null here.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                                    xcb_atom_t property, xcb_atom_t type)
{
    if (!connection || !window || property == XCB_ATOM_NONE)
        return std::nullopt;
    // The length counts 32-bit units, so at most 4096 values come back.
    auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // An absent property replies with type none and is refused, but one that exists without values
    // gives an empty list.
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && reply->type != type))
        return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 make 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type)
{
    auto values = cardinals(connection, window, property, type);
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

} // namespace pelk::XcbProperties
