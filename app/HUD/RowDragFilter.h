#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

namespace pelk {

// Turns a press and vertical movement on a row into a reorder drag. The
// travel is measured in `space` (the list around the rows), not in the row,
// which moves with the pointer. Under `threshold` (Euclidean, from the
// press) the row keeps its own click; past it the movement and the release
// belong to the drag, so the row sees no click. A lost mouse grab, the
// window losing activation or Escape abandons the drag: `cancelled`, and
// nothing moves.
class RowDragFilter : public QObject {
public:
    struct Callbacks {
        ViewCallback<void(double)> changed;
        ViewCallback<void(double)> ended;
        ViewCallback<void()> cancelled;
    };

    // Watches `row`, and goes with it.
    RowDragFilter(QWidget& row, QWidget& space, double threshold, Callbacks callbacks);

    bool isDragging() const { return m_dragging; }
    // Only presses where this holds (in the row's coordinates) may start a
    // drag: a row dragged by its handle. Every press when none is given.
    void setPressArea(std::function<bool(QPointF)> area) { m_pressArea = std::move(area); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF travel(QPointF global) const;
    void abandon();

    QWidget& m_space;
    double m_threshold;
    Callbacks m_callbacks;
    std::function<bool(QPointF)> m_pressArea;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_swallowRelease = false;
    QPointF m_start;
};

} // namespace pelk
