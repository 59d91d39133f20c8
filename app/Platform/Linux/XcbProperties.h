#pragma once

// Small helpers over xcb for the EWMH backends: Qt's own connection, atoms
// and window properties. Only the Linux backends include this header.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace pelk::XcbProperties {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// A reply that frees itself.
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Qt's connection to the X server; null off X (offscreen, Wayland).
xcb_connection_t* qtConnection();
// The first screen's root window; 0 without a connection.
xcb_window_t rootOf(xcb_connection_t* connection);
// XCB_ATOM_NONE when the server cannot answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// The 32-bit values of a property of `type` (any type for XCB_ATOM_ANY);
// none when it is missing, of another type or format, or the window is gone.
std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                                    xcb_atom_t property, xcb_atom_t type);
// The first of them.
std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type);

} // namespace pelk::XcbProperties
