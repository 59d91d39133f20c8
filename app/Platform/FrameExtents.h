#pragma once

#include <QMargins>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pelk {

class MainQueue;

// Watching what the window manager says about a window's frame; it stops
// when dropped.
class FrameExtentsWatch {
public:
    virtual ~FrameExtentsWatch() = default;
};

// What the window manager says it draws around the X window `window` (its
// _NET_FRAME_EXTENTS), read from the server now: the manager's own word,
// not Qt's cached frame margins, which may still be those of before the
// last change or guessed from a frame window the manager has not placed
// yet. None before the manager has said it, for a window that is gone, or
// off X.
std::optional<QMargins> readFrameExtents(std::uint64_t window);

// Calls `changed` on the main queue's next turn each time the window
// manager sets the frame extents (_NET_FRAME_EXTENTS) of the X window
// `window`; `readFrameExtents` then gives them. A window manager sets them
// when it decorates the window, which may come long after the window was
// asked to show, and may set them more than once. None off X.
std::unique_ptr<FrameExtentsWatch> watchFrameExtents(MainQueue& mainQueue, std::uint64_t window,
                                                     std::function<void()> changed);

} // namespace pelk
