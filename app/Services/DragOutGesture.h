#pragma once

#include <QPointF>

#include <functional>
#include <optional>

namespace pelk {

// Where an attachment row can be reordered by dragging it up and down: the
// card screen's callbacks for one row. The offset is how far, in points, the
// pointer is below the point where the button went down.
struct DragReorder {
    std::function<void(double offset)> changed;
    std::function<void(double offset)> ended;
    // The pointer left the panel: the gesture became a drag-out.
    std::function<void()> cancelled;
};

// The pointer gesture over a draggable attachment, without the widget: a
// press and release is a click; without a reorder the first movement drags
// the attachment out; with one, movements of 4 points or more inside the
// panel reorder, and leaving the panel hands the gesture over to a drag-out.
// Points are global (screen) coordinates.
class DragOutGesture {
public:
    // Below this distance from the press a movement neither reorders nor
    // drags, in points.
    static constexpr double reorderThreshold = 4.0;

    enum class Outcome { none, click, dragOut };

    void press(QPointF point, const DragReorder* reorder);
    // `insidePanel` says whether a point lies in the visible panel.
    Outcome move(QPointF point, const DragReorder* reorder, const std::function<bool(QPointF)>& insidePanel);
    Outcome release(QPointF point, const DragReorder* reorder);

    bool didDrag() const { return m_didDrag; }
    bool handedOff() const { return m_handedOff; }

private:
    std::optional<QPointF> m_reorderStart;
    bool m_handedOff = false;
    bool m_didDrag = false;
};

} // namespace pelk
