#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pelk {

class MainQueue;

// Watching what the window manager says about a window's frame; it stops
// when dropped.
class FrameExtentsWatch {
public:
    virtual ~FrameExtentsWatch() = default;
};

// Calls `changed` on the main queue's next turn each time the window
// manager sets the frame extents (_NET_FRAME_EXTENTS) of the X window
// `window`: by then Qt, which saw the same change, gives the window's new
// frame margins. A window manager sets them when it decorates the window,
// which may come long after the window was asked to show. None off X.
std::unique_ptr<FrameExtentsWatch> watchFrameExtents(MainQueue& mainQueue, std::uint64_t window,
                                                     std::function<void()> changed);

} // namespace pelk
