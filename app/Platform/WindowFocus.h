#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

// The window manager's view of the desktop's windows.
namespace WindowFocus {

// The managed windows front to back, by X window id, as the window manager
// lists them in _NET_CLIENT_LIST_STACKING; none without an X connection or
// a window manager that keeps the list.
std::optional<std::vector<std::uint64_t>> stackingFrontToBack();

} // namespace WindowFocus

} // namespace pelk
