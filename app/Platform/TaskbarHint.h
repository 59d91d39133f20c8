#pragma once

#include <cstdint>

namespace pelk {

// Asks the window manager to leave a window out of the taskbar and the
// pager (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), for a floating note
// that is not a window of its own to the user. Call it on the X window
// before it is first shown: Qt keeps the states it finds when it maps the
// window. Nothing off X.
void keepOffTaskbar(std::uint64_t window);

} // namespace pelk
