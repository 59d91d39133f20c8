/*
 * Sets or clears the input and bounding shapes of windows and tells whether a compositor runs. The
 * constructor looks up the SHAPE extension and the compositor's selection atom once; both setters
 * then share one routine and differ only in the shape kind they pass. Shape requests are sent
 * without waiting, while the compositor query waits for its reply.
 */
#include "app/Platform/Linux/X11WindowShape.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace pelk {

struct X11WindowShape::Private {
    xcb_connection_t* connection = nullptr;
    // Stays false without a connection, so set() needs no separate test for one.
    bool hasShape = false;
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;

    void set(std::uint64_t window, xcb_shape_kind_t kind, const std::optional<QRegion>& region) const
    {
        if (!hasShape || !window)
            return;
        const auto target = static_cast<xcb_window_t>(window);
        // Sent, not waited for: requests on the connection run in order, so
        // the frame drawn next meets the new shape. Checked and discarded,
        // so a window that went meanwhile raises no error in Qt's handler.
        xcb_void_cookie_t cookie;
        // No region removes the shape, so the window's default area counts again; an empty region
        // is a shape that covers nothing.
        if (!region) {
            cookie = xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, kind, target, 0, 0, XCB_NONE);
        } else {
            // No rectangles at all: nowhere.
            std::vector<xcb_rectangle_t> rectangles;
            // The protocol carries 16-bit numbers, so positions must lie within -32768 to 32767
            // and sizes within 65535.
            for (const QRect& rect : *region)
                rectangles.push_back(xcb_rectangle_t{
                    static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                    static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
            cookie =
                xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, target, 0,
                                             0, static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
        }
        xcb_discard_reply(connection, cookie.sequence);
        xcb_flush(connection);
    }
};

X11WindowShape::X11WindowShape() : d(std::make_unique<Private>())
{
    d->connection = XcbProperties::qtConnection();
    if (!d->connection)
        return;
    // xcb caches this reply and owns it, so it is not freed here.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(d->connection, &xcb_shape_id);
    d->hasShape = shape && shape->present;
    d->compositorSelection = XcbProperties::atom(d->connection, "_NET_WM_CM_S0");
}

X11WindowShape::~X11WindowShape() = default;

void X11WindowShape::setInputShape(std::uint64_t window, const std::optional<QRegion>& region)
{
    d->set(window, XCB_SHAPE_SK_INPUT, region);
}

void X11WindowShape::setBoundingShape(std::uint64_t window, const std::optional<QRegion>& region)
{
    d->set(window, XCB_SHAPE_SK_BOUNDING, region);
}

bool X11WindowShape::hasCompositor() const
{
    if (!d->connection || d->compositorSelection == XCB_ATOM_NONE)
        return false;
    // Asked anew on each call, since a compositor can start or stop while the program runs.
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        d->connection, xcb_get_selection_owner(d->connection, d->compositorSelection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace pelk
