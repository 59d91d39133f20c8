/*
 * Reads the window manager's stacking list from the root window over Qt's own X connection and
 * returns it reversed, front window first.
 */
#include "app/Platform/WindowFocus.h"

#include "app/Platform/Linux/XcbProperties.h"

namespace pelk {

std::optional<std::vector<std::uint64_t>> WindowFocus::stackingFrontToBack()
{
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection)
        return std::nullopt;
    const xcb_atom_t stacking = XcbProperties::atom(connection, "_NET_CLIENT_LIST_STACKING");
    auto ids = XcbProperties::cardinals(connection, XcbProperties::rootOf(connection), stacking, XCB_ATOM_WINDOW);
    // A list that cannot be read gives none, not an empty vector.
    if (!ids)
        return std::nullopt;
    // The property lists bottom to top.
    return std::vector<std::uint64_t>(ids->rbegin(), ids->rend());
}

} // namespace pelk
