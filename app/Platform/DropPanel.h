#pragma once

#include <QRectF>

#include <functional>
#include <memory>

class QDropEvent;
class QMimeData;

namespace pelk {

// A frameless window that catches drags and never takes the keyboard: the
// catcher over the open panel and the strips at the top edge of each
// screen. It reports the drag events; what they mean is its owner's.
// Main thread only.
class DropPanel {
public:
    // Each answers whether the drag may be dropped here (the copy action).
    struct Handlers {
        std::function<bool(const QMimeData&)> entered;
        std::function<bool(const QMimeData&)> moved;
        std::function<void()> left;
        std::function<bool(const QMimeData&)> dropped;
    };

    virtual ~DropPanel() = default;

    // In global coordinates.
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    // Shows the window above others without activating it.
    virtual void orderFront() = 0;
    // Shows the window beneath every other window without activating it:
    // it catches what reaches the bare screen and never covers another
    // window's title bar.
    virtual void orderBehind() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};

// Makes drop panels.
class DropPanels {
public:
    enum class Role { catcher, topEdge };

    virtual ~DropPanels() = default;

    // False where windows cannot be placed (Wayland): no panel is made.
    virtual bool available() const = 0;
    virtual std::unique_ptr<DropPanel> make(Role role, DropPanel::Handlers handlers) = 0;
};

// Answers a drag event the way every drop window does: the copy action, or
// refused.
void answerDrag(QDropEvent& event, bool copy);

} // namespace pelk
