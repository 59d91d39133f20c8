#pragma once

#include <QRegion>

#include <cstdint>
#include <optional>

namespace pelk {

// The shapes of a window (the X SHAPE extension): where it takes pointer
// input, and where it is drawn at all. Main thread only.
class WindowShape {
public:
    virtual ~WindowShape() = default;

    // Pointer input reaches the window only inside `region` (window
    // coordinates); elsewhere it falls through to the windows below. None
    // gives the whole window back.
    virtual void setInputShape(std::uint64_t window, const std::optional<QRegion>& region) = 0;
    // The window is drawn only inside `region` (an empty region: nowhere);
    // none gives the whole window back.
    virtual void setBoundingShape(std::uint64_t window, const std::optional<QRegion>& region) = 0;
    // A compositing manager runs (it owns _NET_WM_CM_S<screen>): translucent
    // windows blend with what lies below.
    virtual bool hasCompositor() const = 0;
};

} // namespace pelk
