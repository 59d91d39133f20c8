/*
 * Reads the sizes of a window's frame from its _NET_FRAME_EXTENTS property and tells when that
 * property changes. Both functions give an empty result without an X connection, a window or the
 * atom. The watch listens on Qt's own connection and its callback carries no values, so the new
 * sizes come from another read.
 */
#include "app/Platform/FrameExtents.h"

#include "app/Platform/Linux/XcbProperties.h"

#include "core/Platform/MainQueue.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>

namespace pelk {

namespace {

class X11FrameExtentsWatch final : public FrameExtentsWatch, public QAbstractNativeEventFilter {
public:
    X11FrameExtentsWatch(MainQueue& mainQueue, xcb_window_t window, xcb_atom_t extents, std::function<void()> changed)
        : m_mainQueue(mainQueue), m_window(window), m_extents(extents), m_changed(std::move(changed))
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
    }

    ~X11FrameExtentsWatch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the top bit, which X sets on events that another client sent.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window != m_window || property->atom != m_extents)
            return false;
        // The call runs later, when the watch may be gone: the weak pointer then fails to lock.
        // The callback is copied so that the closure never touches the watch itself.
        m_mainQueue.post([alive = std::weak_ptr<bool>(m_alive), changed = m_changed] {
            if (alive.lock())
                changed();
        });
        // False even for a match, so Qt still handles the event.
        return false;
    }

private:
    MainQueue& m_mainQueue;
    xcb_window_t m_window;
    xcb_atom_t m_extents;
    std::function<void()> m_changed;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::optional<QMargins> readFrameExtents(std::uint64_t window)
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection || window == 0)
        return std::nullopt;
    const xcb_atom_t extents = XcbProperties::atom(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    const auto values =
        XcbProperties::cardinals(connection, static_cast<xcb_window_t>(window), extents, XCB_ATOM_CARDINAL);
    if (!values || values->size() < 4)
        return std::nullopt;
    // Left, right, top, bottom; a manager's nonsense is no frame at all.
    const auto side = [&](std::size_t i) { return static_cast<int>(std::min<std::uint32_t>((*values)[i], 4096)); };
    // QMargins takes left, top, right, bottom, hence the swapped middle indices: a property of 1,
    // 2, 30, 4 becomes left 1, top 30, right 2, bottom 4.
    return QMargins(side(0), side(2), side(1), side(3));
}

std::unique_ptr<FrameExtentsWatch> watchFrameExtents(MainQueue& mainQueue, std::uint64_t window,
                                                     std::function<void()> changed)
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection || window == 0)
        return nullptr;
    const xcb_atom_t extents = XcbProperties::atom(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return nullptr;
    return std::make_unique<X11FrameExtentsWatch>(mainQueue, static_cast<xcb_window_t>(window), extents,
                                                  std::move(changed));
}

} // namespace pelk
