// A stand-in system tray of the older kind, the XEmbed one that openbox's
// panels (tint2, trayer, stalonetray) offer, for the end-to-end tests. With
// no StatusNotifierWatcher on the bus, Qt docks pelk's tray icon here as an
// X window of its own and shows the tray menu as one of pelk's QMenus: a
// click on a row reaches pelk through the menu's own mouse events, as on
// such a desktop, not over dbusmenu.
//
// It owns the selection "_NET_SYSTEM_TRAY_S0" with a strip at the bottom
// right of the screen, announces itself with a MANAGER message, and embeds
// every icon that asks to be docked, 24 by 24, side by side. For each it
// prints "item WINDOW X Y WIDTH HEIGHT": the icon's window and its place
// on the screen.
//
//   pelk_fake_xembed_tray
//
// It prints "ready" once it owns the selection and quits when its input
// closes.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::uint16_t iconSize = 24;
constexpr std::uint16_t stripWidth = 200;
constexpr std::uint32_t requestDock = 0;
constexpr std::uint32_t embeddedNotify = 0;
constexpr std::uint32_t xembedVersion = 0;

xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

void sendMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, std::uint32_t mask,
                 const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&event));
}

} // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t manager = atom(c, "MANAGER");
    const xcb_atom_t xembed = atom(c, "_XEMBED");
    const xcb_atom_t orientation = atom(c, "_NET_SYSTEM_TRAY_ORIENTATION");

    const std::int16_t stripX = static_cast<std::int16_t>(screen->width_in_pixels - stripWidth);
    const std::int16_t stripY = static_cast<std::int16_t>(screen->height_in_pixels - iconSize);
    const xcb_window_t strip = xcb_generate_id(c);
    // Override-redirect: a panel the window manager leaves where it is.
    const std::uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, strip, screen->root, stripX, stripY, stripWidth, iconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const std::uint32_t horizontal = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, strip, orientation, XCB_ATOM_CARDINAL, 32, 1, &horizontal);
    xcb_map_window(c, strip);
    xcb_set_selection_owner(c, strip, selection, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    if (!owner || owner->owner != strip) {
        std::fprintf(stderr, "another tray holds the selection\n");
        return 1;
    }
    sendMessage(c, screen->root, manager, XCB_EVENT_MASK_STRUCTURE_NOTIFY, {XCB_CURRENT_TIME, selection, strip, 0, 0});
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::int16_t next = 0;
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type != opcode || message->data.data32[1] != requestDock)
                continue;
            const xcb_window_t icon = message->data.data32[2];
            xcb_reparent_window(c, icon, strip, next, 0);
            const std::uint32_t geometry[] = {static_cast<std::uint32_t>(next), 0, iconSize, iconSize};
            xcb_configure_window(
                c, icon, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                geometry);
            xcb_map_window(c, icon);
            sendMessage(c, icon, xembed, XCB_EVENT_MASK_NO_EVENT,
                        {XCB_CURRENT_TIME, embeddedNotify, 0, strip, xembedVersion});
            xcb_flush(c);
            std::printf("item %u %d %d %u %u\n", icon, stripX + next, stripY, iconSize, iconSize);
            std::fflush(stdout);
            next = static_cast<std::int16_t>(next + iconSize);
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    xcb_disconnect(c);
    return 0;
}
