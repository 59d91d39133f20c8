#include "app/Services/DragOutGesture.h"

#include <cmath>

namespace pelk {

void DragOutGesture::press(QPointF point, const DragReorder* reorder)
{
    m_didDrag = false;
    m_handedOff = false;
    m_reorderStart = reorder ? std::optional<QPointF>(point) : std::nullopt;
}

DragOutGesture::Outcome DragOutGesture::move(QPointF point, const DragReorder* reorder,
                                             const std::function<bool(QPointF)>& insidePanel)
{
    if (m_reorderStart && reorder && !m_handedOff) {
        const QPointF moved = point - *m_reorderStart;
        if (!m_didDrag && std::hypot(moved.x(), moved.y()) < reorderThreshold)
            return Outcome::none;
        m_didDrag = true;
        if (insidePanel && insidePanel(point)) {
            if (reorder->changed)
                reorder->changed(moved.y());
            return Outcome::none;
        }
        m_handedOff = true;
        if (reorder->cancelled)
            reorder->cancelled();
    }
    // Once a drag runs the platform owns the pointer, so this comes again
    // only while no drag could begin (a large copy still being prepared):
    // each movement tries once more.
    m_didDrag = true;
    return Outcome::dragOut;
}

DragOutGesture::Outcome DragOutGesture::release(QPointF point, const DragReorder* reorder)
{
    if (m_reorderStart && reorder && m_didDrag && !m_handedOff) {
        const double offset = point.y() - m_reorderStart->y();
        m_reorderStart.reset();
        if (reorder->ended)
            reorder->ended(offset);
        return Outcome::none;
    }
    m_reorderStart.reset();
    return m_didDrag ? Outcome::none : Outcome::click;
}

} // namespace pelk
