/*
 * Turns the scrolling, button presses and drags of the whole X server into Qt signals, over a
 * connection of its own. start() opens that connection and selects raw XInput events and XFixes
 * notices about the drag selection; a socket notifier then has readEvents() drain the queue. Where
 * raw input cannot be had, an event filter on the application reports scrolls and buttons over its
 * own windows instead. stop() undoes all of this, and start() may follow again.
 */
#include "app/Platform/Linux/X11PointerMonitor.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace pelk {

namespace {

// What one scroll increment, such as a wheel's notch, counts for: half an increment is 5 points.
constexpr double pointsPerIncrement = 10;

using XcbProperties::Reply;

// A signed whole part plus a fraction in units of 1/2^32: integral -1 with frac 2147483648 is
// -0.5.
double fixed(const xcb_input_fp3232_t& value) { return double(value.integral) + double(value.frac) / 4294967296.0; }

// X numbers the middle button 2, so it ends up as `other` with the side buttons. The scroll
// buttons 4 to 7 are taken out by readEvents() beforehand.
PointerButton buttonOf(std::uint32_t detail)
{
    switch (detail) {
    case 1:
        return PointerButton::left;
    case 3:
        return PointerButton::right;
    default:
        return PointerButton::other;
    }
}

void logUnavailable()
{
    std::fprintf(stderr, "pelk: global scroll monitor unavailable; the top edge only works over pelk's windows\n");
}

} // namespace

// What a running monitor holds. The atoms, the requestor and the extension numbers belong to the
// open connection, and start() fetches them anew each time.
struct X11PointerMonitor::Private {
    QByteArray display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    // Receives the converted targets of a drag whose source lists no types.
    xcb_window_t requestor = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    // Generic events carry this number to say which extension sent them.
    std::uint8_t inputOpcode = 0;
    bool hasInput = false;
    // The server assigns each extension its event numbers, so XFixes events are recognised by
    // their distance from this base.
    std::uint8_t fixesEvent = 0;
    bool hasFixes = false;
    xcb_atom_t dndSelection = XCB_ATOM_NONE;
    xcb_atom_t dndTypeList = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t targetsProperty = XCB_ATOM_NONE;

    bool started = false;
    bool global = false;
    bool leftDown = false;
    // Lets draggedWhilePressed go out once per press, not with each motion.
    bool movedDuringPress = false;
    // Goes up once for each new owner of the drag selection; stop() does not set it back.
    std::uint64_t dragCount = 0;
    QStringList dragTypes;
    // Per source device: its vertical scroll valuator and increment.
    struct Scroll {
        // -1 equals no valuator index, so a device without vertical scrolling never matches in
        // readEvents().
        int valuator = -1;
        // Never 0, since motion is divided by it.
        double increment = 1;
    };
    std::map<std::uint16_t, Scroll> scrolls;

    ~Private()
    {
        // The notifier goes first because it watches the descriptor that xcb_disconnect closes.
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    xcb_atom_t atom(const char* name) const { return XcbProperties::atom(connection, name); }

    QString atomName(xcb_atom_t atom) const
    {
        Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
        if (!reply)
            return {};
        return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }

    // Costs a round trip for each atom. The source's order is kept, repeated names are dropped,
    // and so are atoms whose name cannot be read.
    QStringList typeNames(const xcb_atom_t* atoms, int count) const
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name = atomName(atoms[i]);
            // The selection's own bookkeeping targets are no content.
            if (!name.isEmpty() && name != QLatin1String("TARGETS") && name != QLatin1String("MULTIPLE")
                && name != QLatin1String("TIMESTAMP") && !names.contains(name))
                names.push_back(name);
        }
        return names;
    }

    // Asks the server once per device and keeps the answer, even when the query failed or found no
    // vertical valuator; readEvents() empties the cache when devices change. The result is a copy,
    // so it stays valid if a signal handler stops the monitor and clears the map.
    Scroll scrollOf(std::uint16_t device)
    {
        if (auto found = scrolls.find(device); found != scrolls.end())
            return found->second;
        Scroll scroll;
        Reply<xcb_input_xi_query_device_reply_t> reply(
            xcb_input_xi_query_device_reply(connection, xcb_input_xi_query_device(connection, device), nullptr));
        if (reply) {
            for (auto info = xcb_input_xi_query_device_infos_iterator(reply.get()); info.rem;
                 xcb_input_xi_device_info_next(&info)) {
                for (auto cls = xcb_input_xi_device_info_classes_iterator(info.data); cls.rem;
                     xcb_input_device_class_next(&cls)) {
                    if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL)
                        continue;
                    const auto* s = reinterpret_cast<const xcb_input_scroll_class_t*>(cls.data);
                    if (s->scroll_type != XCB_INPUT_SCROLL_TYPE_VERTICAL)
                        continue;
                    scroll.valuator = s->number;
                    const double increment = fixed(s->increment);
                    // A negative increment is kept: its sign turns the direction of the resulting
                    // steps.
                    scroll.increment = increment != 0 ? increment : 1;
                }
            }
        }
        scrolls[device] = scroll;
        return scroll;
    }

    // Where the pointer is, and whether the top-level window the server
    // finds under it (input shapes honoured, so a click through the HUD's
    // clear strip is not pelk's) holds one of pelk's windows.
    std::pair<QPoint, bool> pointer() const
    {
        Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        // Without an answer the press is placed at 0,0 and counted as outside the application's
        // windows.
        if (!reply)
            return {QPoint(), false};
        const QPoint at(reply->root_x, reply->root_y);
        // Down from the root's child to the window the pointer is in: one of
        // pelk's lies inside a window manager's frame, or inside another
        // program's window, as the tray icon a panel has docked does.
        xcb_window_t window = reply->child;
        // Each pass asks for the child under the pointer, one level further down, until a window
        // is the application's own or there is no child left.
        for (int depth = 0; window != XCB_NONE && depth < maxDepth; ++depth) {
            if (isOwnWindow(window))
                return {at, true};
            Reply<xcb_query_pointer_reply_t> inner(
                xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
            // The window may have been destroyed since the last reply; the position already read
            // still holds.
            if (!inner)
                break;
            window = inner->child;
        }
        return {at, false};
    }

    // Made by pelk: the server hands each client its own range of ids, and
    // Qt makes every window of pelk's over its one connection.
    static bool isOwnWindow(xcb_window_t window)
    {
        // Qt's connection, not the monitor's: the windows to recognise carry ids from Qt's range.
        xcb_connection_t* qt = XcbProperties::qtConnection();
        if (!qt)
            return false;
        const xcb_setup_t* setup = xcb_get_setup(qt);
        // Clearing the bits a client may choose leaves its base. With base 0x04600000 and mask
        // 0x001fffff, window 0x04600007 gives 0x04600000 and is ours, while 0x04800007 gives
        // 0x04800000 and is not.
        return (window & ~setup->resource_id_mask) == setup->resource_id_base;
    }

    // Far deeper than any frame and panel nest.
    static constexpr int maxDepth = 16;
};

X11PointerMonitor::X11PointerMonitor(QByteArray display, QObject* parent)
    : PointerMonitor(parent), d(std::make_unique<Private>())
{
    d->display = std::move(display);
    // Registered so that signals carrying these types can also cross queued connections.
    qRegisterMetaType<PointerScroll>();
    qRegisterMetaType<PointerPress>();
}

X11PointerMonitor::~X11PointerMonitor() { stop(); }

PointerScroll X11PointerMonitor::valuatorStep(double increments)
{
    // The tolerance absorbs the rounding of the fixed-point division. An increment of 1 gives 10
    // points as a notch, 0.25 gives 2.5 as a fraction; 0.0000001 rounds to 0 and is kept from
    // passing as a notch by the test for a nonzero whole.
    const double whole = std::round(increments);
    // A wheel reports whole increments; a touchpad, fractions of one.
    const bool notch = whole != 0 && std::abs(increments - whole) < 1e-6;
    return PointerScroll{increments * pointsPerIncrement, !notch};
}

// Returns whether events from the whole server will come. A second call repeats the first answer,
// and a failed attempt also counts as started, so only stop() makes way for a new try.
bool X11PointerMonitor::start()
{
    if (d->started)
        return d->global;
    d->started = true;
    // Under Wayland $DISPLAY may name Xwayland, which sees only X programs'
    // pointer events: the monitor is then unavailable, as under no X.
    const bool onX = !d->display.isEmpty() || !qGuiApp || QGuiApplication::platformName() == QLatin1String("xcb");
    // A display named by the caller is tried whatever platform Qt runs on; with an empty name, the
    // null makes xcb read $DISPLAY.
    d->connection = onX ? xcb_connect(d->display.isEmpty() ? nullptr : d->display.constData(), nullptr) : nullptr;
    // xcb_connect reports failure through an object in an error state, which still has to be
    // released with xcb_disconnect.
    if (d->connection && xcb_connection_has_error(d->connection)) {
        xcb_disconnect(d->connection);
        d->connection = nullptr;
    }
    if (d->connection) {
        // Only the first screen's root is used, for the events as well as for pointer queries.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data;
        d->root = screen ? screen->root : 0;

        // This answer belongs to the connection's cache and must not be freed, so it is not held
        // in a Reply as the others are.
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(d->connection, &xcb_input_id);
        if (input && input->present) {
            // 2.1 marks what the server emulates (smooth scrolling).
            Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
                d->connection, xcb_input_xi_query_version(d->connection, 2, 2), nullptr));
            if (version
                && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1))) {
                d->inputOpcode = input->major_opcode;
                // Raw events of the master pointers; hierarchy changes can
                // only be asked of every device.
                struct Selection {
                    // The request reads the mask words directly behind each header, so the two
                    // fields must stay adjacent and in this order; the 1 in each header is the
                    // number of 32-bit words that follow.
                    xcb_input_event_mask_t head;
                    std::uint32_t mask;
                };
                const Selection selections[] = {
                    {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                     XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE
                         | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED},
                    {{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY},
                };
                // The checked form waits for the server's verdict, because the choice between
                // global events and the fallback below hangs on it. The count of 2 must match the
                // entries of the array.
                Reply<xcb_generic_error_t> error(xcb_request_check(
                    d->connection, xcb_input_xi_select_events_checked(d->connection, d->root, 2, &selections[0].head)));
                d->hasInput = !error;
            }
        }

        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(d->connection, &xcb_xfixes_id);
        if (fixes && fixes->present) {
            // XFixes expects a client to state its version before it makes other requests.
            Reply<xcb_xfixes_query_version_reply_t> version(
                xcb_xfixes_query_version_reply(d->connection, xcb_xfixes_query_version(d->connection, 5, 0), nullptr));
            if (version && version->major_version >= 1) {
                d->fixesEvent = fixes->first_event;
                d->dndSelection = d->atom("XdndSelection");
                d->dndTypeList = d->atom("XdndTypeList");
                d->targets = d->atom("TARGETS");
                d->targetsProperty = d->atom("PELK_DRAG_TARGETS");
                d->requestor = xcb_generate_id(d->connection);
                // Never mapped: it exists to own the property into which a drag source writes its
                // targets.
                xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, d->requestor, d->root, -1, -1, 1, 1, 0,
                                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
                // A new owner marks the start of a drag; a destroyed owner window or a closed
                // client marks the end of one.
                xcb_xfixes_select_selection_input(d->connection, d->root, d->dndSelection,
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                                      | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                                      | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
                d->hasFixes = true;
            }
        }
        // xcb buffers requests, so without a flush the window and the selection notices might not
        // be asked for until some later request.
        xcb_flush(d->connection);
        d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
        connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11PointerMonitor::readEvents);
        // Replies above may have queued events the socket no longer signals.
        QMetaObject::invokeMethod(this, &X11PointerMonitor::readEvents, Qt::QueuedConnection);
    }
    // XInput alone decides this. When it is missing but XFixes works, the connection stays open
    // and drags are still reported beside the event filter.
    d->global = d->hasInput;
    if (!d->global) {
        // Off X (a native Wayland client) the session's own line has said
        // the top edge does not work at all; only on X is this the truth.
        if (onX)
            logUnavailable();
        if (qApp)
            qApp->installEventFilter(this);
    }
    return d->global;
}

// A signal handler may call this from within readEvents(), whose loop ends on the null connection.
// The notifier goes before the descriptor it watches is closed. The drag count and the last drag
// types are left as they were.
void X11PointerMonitor::stop()
{
    if (!d->started)
        return;
    if (!d->global && qApp)
        qApp->removeEventFilter(this);
    d->notifier.reset();
    if (d->connection)
        xcb_disconnect(d->connection);
    d->connection = nullptr;
    d->hasInput = d->hasFixes = false;
    d->started = d->global = false;
    d->leftDown = d->movedDuringPress = false;
    d->scrolls.clear();
}

bool X11PointerMonitor::isStarted() const { return d->started; }

std::uint64_t X11PointerMonitor::dragChangeCount() const { return d->dragCount; }

QStringList X11PointerMonitor::dragTypes() const { return d->dragTypes; }

void X11PointerMonitor::readEvents()
{
    // Handlers may stop the monitor, which drops the connection.
    while (d->connection) {
        // Polling does not block: null means that the queue is empty or the connection broken,
        // which the check after the loop tells apart.
        Reply<xcb_generic_event_t> event(xcb_poll_for_event(d->connection));
        if (!event)
            break;
        // The mask drops the bit that marks events sent by a client. The error of an unchecked
        // request comes through here as type 0 and matches no branch.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC && d->hasInput) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
            if (generic->extension != d->inputOpcode)
                continue;
            switch (generic->event_type) {
            case XCB_INPUT_HIERARCHY:
            case XCB_INPUT_DEVICE_CHANGED:
                // A device may have gone, or its valuators changed, so each is asked again at its
                // next motion.
                d->scrolls.clear();
                break;
            case XCB_INPUT_RAW_BUTTON_PRESS:
            case XCB_INPUT_RAW_BUTTON_RELEASE: {
                const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
                const bool press = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
                // What the server made up from a scroll valuator's motion is
                // already counted there.
                if (raw->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED)
                    break;
                // Buttons 4 and 5 are a wheel's notches up and down, and downwards is positive.
                // The release that follows each press is swallowed, or a notch would look like a
                // button release.
                if (raw->detail == 4 || raw->detail == 5) {
                    if (press)
                        Q_EMIT scrolled(
                            PointerScroll{raw->detail == 5 ? pointsPerIncrement : -pointsPerIncrement, false});
                    break;
                }
                // Horizontal scrolling is not reported.
                if (raw->detail == 6 || raw->detail == 7)
                    break;
                // Raw events carry no position, so the server is asked for the current one, which
                // may lie a little past where the button changed.
                const auto [at, own] = d->pointer();
                const PointerPress what{buttonOf(raw->detail), at, own};
                if (what.button == PointerButton::left) {
                    d->leftDown = press;
                    // Cleared by the press and the release alike, so each press can report one
                    // drag.
                    d->movedDuringPress = false;
                }
                if (press)
                    Q_EMIT buttonPressed(what);
                else
                    Q_EMIT buttonReleased(what);
                break;
            }
            case XCB_INPUT_RAW_MOTION: {
                // Raw motion events share the layout of raw button events, so the same struct and
                // accessors serve both.
                const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
                const std::uint32_t* mask = xcb_input_raw_button_press_valuator_mask(raw);
                const int words = xcb_input_raw_button_press_valuator_mask_length(raw);
                const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(raw);
                const int count = xcb_input_raw_button_press_axisvalues_length(raw);
                const Private::Scroll scroll = d->scrollOf(raw->sourceid);
                bool moved = false;
                int index = 0;
                // The mask says which valuators are present, and their values are packed without
                // gaps: with bits 0 and 3 set, values[0] belongs to valuator 0 and values[1] to
                // valuator 3.
                for (int bit = 0; bit < words * 32 && index < count; ++bit) {
                    if (!(mask[bit / 32] & (1u << (bit % 32))))
                        continue;
                    // The index must advance for every set bit, even one that is then ignored, or
                    // later valuators would read their neighbour's value.
                    const double value = fixed(values[index++]);
                    if (bit == scroll.valuator) {
                        // Emulated motion comes from a wheel that sends buttons, whose press is
                        // already counted above. With an increment of 120, a value of 60 is half a
                        // step, or 5 points.
                        if (!(raw->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) && value != 0)
                            Q_EMIT scrolled(valuatorStep(value / scroll.increment));
                    } else if (bit < 2 && value != 0) {
                        // Valuators 0 and 1 are the pointer's x and y.
                        moved = true;
                    }
                }
                if (moved && d->leftDown && !d->movedDuringPress) {
                    d->movedDuringPress = true;
                    Q_EMIT draggedWhilePressed();
                }
                break;
            }
            default:
                break;
            }
        } else if (d->hasFixes && type == d->fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
            // Emptied first, so neither the end of a drag nor a new one shows the types of the
            // last.
            d->dragTypes.clear();
            if (notice->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notice->owner != XCB_NONE) {
                ++d->dragCount;
                // The length limit is in 4-byte units, so at most 1024 atoms are read. The 0 for
                // deletion leaves the source's property in place.
                Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
                    d->connection,
                    xcb_get_property(d->connection, 0, notice->owner, d->dndTypeList, XCB_ATOM_ATOM, 0, 1024),
                    nullptr));
                if (list && list->type == XCB_ATOM_ATOM && list->format == 32
                    && xcb_get_property_value_length(list.get()) > 0) {
                    // The length is in bytes and an atom takes four: 12 bytes are 3 types.
                    d->dragTypes = d->typeNames(static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get())),
                                                xcb_get_property_value_length(list.get()) / 4);
                } else {
                    // Sources with few types list none: ask the selection.
                    xcb_convert_selection(d->connection, d->requestor, d->dndSelection, d->targets, d->targetsProperty,
                                          notice->selection_timestamp);
                    xcb_flush(d->connection);
                }
            }
            // Goes out for starts and ends alike. When the selection had to be asked, the types
            // are still empty here, and a second signal follows with the answer, without raising
            // the count.
            Q_EMIT dragChanged();
        } else if (d->hasFixes && type == XCB_SELECTION_NOTIFY) {
            const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            // No property means that the owner refused the conversion, so the list stays empty.
            if (notice->requestor != d->requestor || notice->property == XCB_NONE)
                continue;
            // The 1 deletes the property once it is read to its end, leaving nothing behind for
            // the next conversion.
            Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
                d->connection,
                xcb_get_property(d->connection, 1, d->requestor, d->targetsProperty, XCB_ATOM_ATOM, 0, 1024), nullptr));
            if (list && list->type == XCB_ATOM_ATOM && list->format == 32) {
                d->dragTypes = d->typeNames(static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get())),
                                            xcb_get_property_value_length(list.get()) / 4);
                Q_EMIT dragChanged();
            }
        }
    }
    // A broken socket would keep waking the notifier. The connection object itself is released
    // later, by stop().
    if (d->connection && xcb_connection_has_error(d->connection)) {
        // The server went away; nothing more will come.
        d->notifier.reset();
    }
}

// Sends the same scroll and button signals as readEvents(), but never draggedWhilePressed.
bool X11PointerMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Without XInput2: the events of pelk's own windows, as Qt delivers
    // them to the windows themselves (not again to each widget).
    if (!qobject_cast<QWindow*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Pixel distances are preferred where the device gives them. Qt counts scrolling up as
        // positive, hence the sign: an angle of -120, one notch down, becomes +10 points.
        if (!wheel->pixelDelta().isNull())
            Q_EMIT scrolled(PointerScroll{-double(wheel->pixelDelta().y()), true});
        else if (wheel->angleDelta().y() != 0)
            Q_EMIT scrolled(PointerScroll{-wheel->angleDelta().y() / 120.0 * pointsPerIncrement, false});
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const PointerButton button = mouse->button() == Qt::LeftButton    ? PointerButton::left
                                     : mouse->button() == Qt::RightButton ? PointerButton::right
                                                                          : PointerButton::other;
        // Always marked as the application's own, since only its windows' events arrive here.
        const PointerPress what{button, mouse->globalPosition().toPoint(), true};
        if (event->type() == QEvent::MouseButtonPress)
            Q_EMIT buttonPressed(what);
        else
            Q_EMIT buttonReleased(what);
        break;
    }
    default:
        break;
    }
    // False for every event, so the windows still receive what was observed.
    return false;
}

} // namespace pelk
