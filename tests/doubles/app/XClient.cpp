/*
 * Acts as a separate X client for tests, over an xcb connection of its own: it grabs keys,
 * inspects windows, plays selection owner or window manager, and fakes input through XTEST.
 * Without a connection its methods do nothing and return false, zero or an empty value. Most
 * requests that change something are checked, which costs a round trip but means the server has
 * handled them on return. `answerTargets` and `nextRootMessage` read the same event queue and free
 * what they don't want, so either can swallow events meant for the other.
 */
#include "tests/doubles/app/XClient.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <cstdlib>
#include <cstring>

namespace pelk::test {

struct XClient::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;

    // Releases in the reverse order of creation. The null checks cover a failed connect and a
    // keymap that was never asked for.
    ~Private()
    {
        if (keymap)
            xkb_keymap_unref(keymap);
        if (context)
            xkb_context_unref(context);
        if (connection)
            xcb_disconnect(connection);
    }

    // Builds the keymap on first use and keeps it, so a layout change on the server after that is
    // not seen. Returns null without a connection or when the XKB setup fails.
    xkb_keymap* serverKeymap()
    {
        if (keymap || !connection)
            return keymap;
        if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return nullptr;
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (context) {
            keymap = xkb_x11_keymap_new_from_device(
                context, connection, xkb_x11_get_core_keyboard_device_id(connection), XKB_KEYMAP_COMPILE_NO_FLAGS);
        }
        return keymap;
    }
};

XClient::XClient(const QByteArray& display) : d(std::make_unique<Private>())
{
    // A null name makes xcb use the DISPLAY variable.
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // `xcb_connect` returns an object even on failure, and that has to be disconnected too.
    // `d->connection` then stays null, which the other methods test for.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    d->connection = connection;
    // This is the root of the first screen, even if the display name picks another.
    d->root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

XClient::~XClient() = default;

bool XClient::connected() const { return d->connection != nullptr; }

bool XClient::grab(std::uint8_t keycode, std::uint16_t modifiers)
{
    if (!d->connection)
        return false;
    // A null error means success. The server refuses the grab when another client already holds
    // this key with the same modifiers.
    xcb_generic_error_t* error =
        xcb_request_check(d->connection, xcb_grab_key_checked(d->connection, 0, d->root, modifiers, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = error == nullptr;
    std::free(error);
    return granted;
}

void XClient::ungrab(std::uint8_t keycode, std::uint16_t modifiers)
{
    if (!d->connection)
        return;
    // Checked, so the server has done it before another client asks.
    std::free(xcb_request_check(d->connection, xcb_ungrab_key_checked(d->connection, keycode, d->root, modifiers)));
}

// A grab matches one exact modifier state, so a lock key that is on makes a different combination.
// This tries no lock, Caps Lock, Mod2 (usually Num Lock) and both: for Control, which is 4, the
// masks are 4, 6, 20 and 22. Each grab is given back at once, including one this client already
// held before the call.
bool XClient::canGrabInEveryLockState(std::uint8_t keycode, std::uint16_t modifiers)
{
    constexpr std::array<std::uint16_t, 4> locks{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    bool all = true;
    for (std::uint16_t lock : locks) {
        if (grab(keycode, modifiers | lock))
            ungrab(keycode, modifiers | lock);
        else
            all = false;
    }
    return all;
}

void XClient::focus(std::uint32_t window)
{
    if (!d->connection)
        return;
    // Zero stands for the pointer root, where the keyboard follows the screen the pointer is on. A
    // refusal, such as for a window that is not viewable, is dropped; `focusedWindow` tells what
    // really holds.
    const xcb_window_t target = window != 0 ? window : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
    std::free(xcb_request_check(d->connection, xcb_set_input_focus_checked(d->connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                           target, XCB_CURRENT_TIME)));
}

std::uint32_t XClient::focusedWindow() const
{
    if (!d->connection)
        return 0;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr);
    // The result need not be a window: 0 means no focus or no reply, and 1 is the pointer root.
    const std::uint32_t window = reply ? reply->focus : 0;
    std::free(reply);
    return window;
}

std::vector<std::uint32_t> XClient::stackingOrder() const
{
    std::vector<std::uint32_t> windows;
    if (!d->connection)
        return windows;
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, d->root), nullptr);
    if (reply) {
        // The server lists the root's direct children from bottom to top, so the last one is
        // uppermost. The array lies inside the reply and is copied before that is freed.
        const xcb_window_t* children = xcb_query_tree_children(reply);
        windows.assign(children, children + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return windows;
}

bool XClient::isOverrideRedirect(std::uint32_t window) const
{
    if (!d->connection)
        return false;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(d->connection, xcb_get_window_attributes(d->connection, window), nullptr);
    // Set on windows that the window manager leaves alone. A window that no longer exists gives no
    // reply and counts as false.
    const bool bypasses = reply && reply->override_redirect;
    std::free(reply);
    return bypasses;
}

QRect XClient::frame(std::uint32_t window) const
{
    if (!d->connection)
        return {};
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, window), nullptr);
    // The geometry reply places a window relative to its parent, which may be a window manager's
    // frame, so the origin is translated to the root. A window at (5, 20) in a borderless frame at
    // (100, 50) gives (105, 70).
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        d->connection, xcb_translate_coordinates(d->connection, window, d->root, 0, 0), nullptr);
    QRect rect;
    // The window can vanish between the two requests, so both replies are needed; otherwise the
    // rectangle stays empty.
    if (geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

QSize XClient::screenSize() const
{
    if (!d->connection)
        return {};
    // Read from the data sent at connect time, so a later change of resolution does not show.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
}

QString XClient::keyName(std::uint8_t keycode) const
{
    xkb_keymap* keymap = d->serverKeymap();
    const char* name = keymap ? xkb_keymap_key_get_name(keymap, keycode) : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

std::vector<std::uint32_t> XClient::keysyms(std::uint8_t keycode) const
{
    std::vector<std::uint32_t> found;
    xkb_keymap* keymap = d->serverKeymap();
    if (!keymap)
        return found;
    // Takes the first two levels of the first layout, usually plain and shifted: a Latin letter
    // key gives `a`, then `A`. A level without symbols adds nothing, so an entry's position does
    // not prove its level.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &syms);
        for (int i = 0; i < count; ++i)
            found.push_back(syms[i]);
    }
    return found;
}

} // namespace pelk::test

namespace pelk::test {

namespace {

// Joins the rectangles of one shape kind into a region, in the window's own coordinates. A failed
// request gives an empty region, the same as a window whose shape really is empty.
QRegion shapeOf(xcb_connection_t* connection, std::uint32_t window, xcb_shape_kind_t kind)
{
    QRegion region;
    if (!connection)
        return region;
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, kind), nullptr);
    if (reply) {
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    std::free(reply);
    return region;
}

} // namespace

QRegion XClient::inputShape(std::uint32_t window) const { return shapeOf(d->connection, window, XCB_SHAPE_SK_INPUT); }

QRegion XClient::boundingShape(std::uint32_t window) const
{
    return shapeOf(d->connection, window, XCB_SHAPE_SK_BOUNDING);
}

std::uint32_t XClient::createWindow(QRect frame)
{
    if (!d->connection)
        return 0;
    const xcb_window_t window = xcb_generate_id(d->connection);
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, window, d->root, std::int16_t(frame.x()),
                      std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // This one check covers the creation as well, since mapping a window that was not created
    // fails too. A frame of zero width, for example, ends up returning 0.
    xcb_generic_error_t* error = xcb_request_check(d->connection, xcb_map_window_checked(d->connection, window));
    const bool failed = error != nullptr;
    std::free(error);
    return failed ? 0 : window;
}

std::uint32_t XClient::atom(const char* name) const
{
    if (!d->connection)
        return 0;
    // The 0 for only-if-exists makes the server create a missing atom, so a result of 0 means the
    // request failed, not that the name is unknown.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        d->connection, xcb_intern_atom(d->connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

void XClient::setProperty(std::uint32_t window, const char* property, const char* type,
                          const std::vector<std::uint32_t>& values)
{
    if (!d->connection)
        return;
    // Window 0 means the root. The values replace the old ones as 32-bit items, and an empty list
    // leaves the property present with no content. Errors are dropped.
    std::free(xcb_request_check(d->connection,
                                xcb_change_property_checked(d->connection, XCB_PROP_MODE_REPLACE,
                                                            window ? window : d->root, atom(property), atom(type), 32,
                                                            std::uint32_t(values.size()), values.data())));
}

void XClient::ownSelection(const char* selection, std::uint32_t window)
{
    if (!d->connection)
        return;
    std::free(xcb_request_check(
        d->connection, xcb_set_selection_owner_checked(d->connection, window, atom(selection), XCB_CURRENT_TIME)));
}

// Naming no window as owner clears the selection, even if another client has taken it since.
void XClient::disownSelection(const char* selection) { ownSelection(selection, XCB_NONE); }

// Handles the events that have already arrived and does not wait, so a caller expecting a request
// has to call again until this returns true. True means at least one TARGETS request was answered.
bool XClient::answerTargets(const std::vector<std::uint32_t>& targets)
{
    if (!d->connection)
        return false;
    const std::uint32_t targetsAtom = atom("TARGETS");
    bool answered = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        // The top bit marks events sent by another client and is masked off: 0x9E and 0x1E both
        // count as 30, a selection request.
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            // No property tells the requestor that the conversion is refused. This stays so for
            // any target but TARGETS, so a request for the content itself gets a prompt refusal
            // rather than silence.
            notify.property = XCB_NONE;
            if (request->target == targetsAtom) {
                // Written before the notify is sent, because the requestor reads the property as
                // soon as that arrives.
                xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, std::uint32_t(targets.size()), targets.data());
                notify.property = request->property;
                answered = true;
            }
            xcb_send_event(d->connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            // Neither request above is checked, so without the flush they could sit in the local
            // buffer while the requestor waits.
            xcb_flush(d->connection);
        }
        std::free(event);
    }
    return answered;
}

// The server lets one client at a time hold this mask on the root, so false usually means a window
// manager is running. Once it is held, other clients' requests to map ordinary top-level windows
// arrive here as events instead of taking effect, and so do messages sent to the root under this
// mask, which `nextRootMessage` reads.
bool XClient::actAsWindowManager()
{
    if (!d->connection)
        return false;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        d->connection, xcb_change_window_attributes_checked(d->connection, d->root, XCB_CW_EVENT_MASK, &mask));
    const bool taken = error == nullptr;
    std::free(error);
    return taken;
}

std::optional<XClient::Message> XClient::nextRootMessage(const char* type)
{
    if (!d->connection)
        return std::nullopt;
    const std::uint32_t wanted = atom(type);
    QElapsedTimer timer;
    timer.start();
    // Polls for up to ten seconds, sleeping 5 ms whenever the queue is empty. Events that don't
    // match are thrown away, so messages must be asked for in the order they arrive: waiting for
    // the second type first loses the first.
    while (timer.elapsed() < 10000) {
        xcb_generic_event_t* event = xcb_poll_for_event(d->connection);
        if (!event) {
            QThread::msleep(5);
            continue;
        }
        std::optional<Message> message;
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (client->type == wanted) {
                message.emplace();
                // This is the window the message is about, which need not be the root it was sent
                // to.
                message->window = client->window;
                for (int i = 0; i < 5; ++i)
                    message->data[std::size_t(i)] = client->data.data32[i];
            }
        }
        std::free(event);
        if (message)
            return message;
    }
    return std::nullopt;
}

} // namespace pelk::test

namespace pelk::test {

namespace {

// Injects one event as if it came from a real device. `detail` is the key or button number; for
// motion, 0 makes `at` an absolute position on the root, while for keys and buttons the position
// is ignored. The request is checked, so the server has processed the input on return, though
// other clients may not have read their events yet.
void fake(xcb_connection_t* connection, xcb_window_t root, std::uint8_t type, std::uint8_t detail, QPoint at)
{
    if (!connection)
        return;
    std::free(
        xcb_request_check(connection, xcb_test_fake_input_checked(connection, type, detail, XCB_CURRENT_TIME, root,
                                                                  std::int16_t(at.x()), std::int16_t(at.y()), 0)));
}

} // namespace

void XClient::movePointer(QPoint to) { fake(d->connection, d->root, XCB_MOTION_NOTIFY, 0, to); }

void XClient::pressButton(std::uint8_t button) { fake(d->connection, d->root, XCB_BUTTON_PRESS, button, {}); }

void XClient::releaseButton(std::uint8_t button) { fake(d->connection, d->root, XCB_BUTTON_RELEASE, button, {}); }

// The server treats the key as held until `releaseKey` is called with the same code, so each press
// needs its release.
void XClient::pressKey(std::uint8_t keycode) { fake(d->connection, d->root, XCB_KEY_PRESS, keycode, {}); }

void XClient::releaseKey(std::uint8_t keycode) { fake(d->connection, d->root, XCB_KEY_RELEASE, keycode, {}); }

} // namespace pelk::test
