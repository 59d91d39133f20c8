/*
 * Adds the skip-taskbar and skip-pager states to a window's _NET_WM_STATE over Qt's own X
 * connection, and does nothing without that connection or for window 0.
 */
#include "app/Platform/TaskbarHint.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <algorithm>
#include <vector>

namespace pelk {

void keepOffTaskbar(std::uint64_t window)
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection || window == 0)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t state = XcbProperties::atom(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE)
        return;
    // The write below replaces the whole property, so the states already set are read first and
    // kept. A list that holds skip-taskbar gains just skip-pager.
    std::vector<std::uint32_t> states =
        XcbProperties::cardinals(connection, id, state, XCB_ATOM_ATOM).value_or(std::vector<std::uint32_t>{});
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t skip = XcbProperties::atom(connection, name);
        if (skip != XCB_ATOM_NONE && std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

} // namespace pelk
