/*
 * Answers which windows exist, which is active and where the keyboard focus is, and asks for the
 * last two to change. The constructor interns the atoms once on Qt's connection, and the queries
 * then read properties with them and wait for the server's answer. Without a connection the root
 * and the atoms stay zero, which the property reads answer with none; the public methods that call
 * xcb directly test the connection first.
 */
#include "app/Platform/Linux/X11WindowFocus.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace pelk {

namespace {

using XcbProperties::Reply;

} // namespace

struct X11WindowFocus::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t wmDesktop = XCB_ATOM_NONE;
    xcb_atom_t stacking = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeNormal = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t stateHidden = XCB_ATOM_NONE;
    xcb_atom_t stateFullScreen = XCB_ATOM_NONE;

    std::optional<std::uint32_t> windowProperty(std::uint64_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        return XcbProperties::cardinal(connection, static_cast<xcb_window_t>(window), property, type);
    }

    // Where the client window lies on the root.
    QRect frame(xcb_window_t window) const
    {
        // The geometry's x and y are relative to the parent, often a window manager's frame, so
        // only its size is used and the origin is translated to the root. A client at 4, 28 in a
        // frame at 100, 50 lies at 104, 78. If the window goes before either reply, the rectangle
        // is empty.
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (!geometry)
            return {};
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        if (!origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
};

X11WindowFocus::X11WindowFocus() : d(std::make_unique<Private>())
{
    d->connection = XcbProperties::qtConnection();
    if (!d->connection)
        return;
    d->root = XcbProperties::rootOf(d->connection);
    const auto atom = [this](const char* name) { return XcbProperties::atom(d->connection, name); };
    d->activeWindow = atom("_NET_ACTIVE_WINDOW");
    d->wmPid = atom("_NET_WM_PID");
    d->currentDesktop = atom("_NET_CURRENT_DESKTOP");
    d->wmDesktop = atom("_NET_WM_DESKTOP");
    d->stacking = atom("_NET_CLIENT_LIST_STACKING");
    d->windowType = atom("_NET_WM_WINDOW_TYPE");
    d->typeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    d->state = atom("_NET_WM_STATE");
    d->stateHidden = atom("_NET_WM_STATE_HIDDEN");
    d->stateFullScreen = atom("_NET_WM_STATE_FULLSCREEN");
}

X11WindowFocus::~X11WindowFocus() = default;

bool X11WindowFocus::isAvailable() const { return d->connection != nullptr; }

std::optional<std::uint64_t> X11WindowFocus::activeWindow() const
{
    auto window = d->windowProperty(d->root, d->activeWindow, XCB_ATOM_WINDOW);
    if (!window || *window == 0)
        return std::nullopt;
    return *window;
}

std::optional<std::uint32_t> X11WindowFocus::windowPid(std::uint64_t window) const
{
    return d->windowProperty(window, d->wmPid, XCB_ATOM_CARDINAL);
}

std::optional<std::uint32_t> X11WindowFocus::currentDesktop() const
{
    return d->windowProperty(d->root, d->currentDesktop, XCB_ATOM_CARDINAL);
}

// Topmost first: a stacking list of 5, 9, 12 comes back as 12, 9, 5.
std::vector<ClientWindow> X11WindowFocus::clients() const
{
    std::vector<ClientWindow> result;
    auto ids = XcbProperties::cardinals(d->connection, d->root, d->stacking, XCB_ATOM_WINDOW);
    if (!ids)
        return result;
    // The property lists bottom to top.
    for (auto id = ids->rbegin(); id != ids->rend(); ++id) {
        // Each window costs up to six round trips: pid, desktop, type, state and two for the
        // frame. Ten windows and the list itself make 61. A window that closes meanwhile stays in
        // the result with what could be read.
        ClientWindow client;
        client.id = *id;
        client.pid = windowPid(*id);
        client.desktop = d->windowProperty(*id, d->wmDesktop, XCB_ATOM_CARDINAL);
        // A window lists its types in order of preference, so the first decides. Without the
        // property the member keeps its default.
        if (auto types = XcbProperties::cardinals(d->connection, *id, d->windowType, XCB_ATOM_ATOM);
            types && !types->empty())
            client.normal = types->front() == d->typeNormal;
        if (auto states = XcbProperties::cardinals(d->connection, *id, d->state, XCB_ATOM_ATOM)) {
            client.hidden = std::find(states->begin(), states->end(), d->stateHidden) != states->end();
            client.fullScreen = std::find(states->begin(), states->end(), d->stateFullScreen) != states->end();
        }
        client.frame = d->frame(*id);
        result.push_back(client);
    }
    return result;
}

void X11WindowFocus::activate(std::uint64_t window)
{
    if (!d->connection || !window)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = d->activeWindow;
    message.data.data32[0] = 2; // from a pager: honoured without focus-stealing checks
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;
    // The message names the client but goes to the root, where the window manager listens with
    // these masks. The manager decides, so the window need not be active yet when this returns.
    xcb_send_event(d->connection, 0, d->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(d->connection);
}

// Goes straight to the server, past the window manager. If the window later stops being viewable,
// the focus reverts to the pointer root.
void X11WindowFocus::setInputFocus(std::uint64_t window)
{
    if (!d->connection || !window)
        return;
    // Checked: the focus has moved when this returns, and a window that
    // cannot take it (unmapped, gone) makes no error reach Qt's handler.
    Reply<xcb_generic_error_t> error(xcb_request_check(
        d->connection, xcb_set_input_focus_checked(d->connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                   static_cast<xcb_window_t>(window), XCB_CURRENT_TIME)));
}

std::uint64_t X11WindowFocus::inputFocus() const
{
    if (!d->connection)
        return 0;
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
    // Not every answer is a window: X reports 0 for no focus and 1 for focus that follows the
    // pointer, and a failed request gives 0 too.
    return reply ? reply->focus : 0;
}

std::uint64_t X11WindowFocus::rootWindow() const { return d->root; }

} // namespace pelk
