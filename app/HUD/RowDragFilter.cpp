/*
 * Watches a row's events and tells a click from a vertical drag. A left press records the start,
 * moves past the threshold turn it into a drag, and a release, lost grab or Escape ends it through
 * one of the callbacks. Events that are not part of a drag go on to the row.
 */
#include "app/HUD/RowDragFilter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace pelk {

RowDragFilter::RowDragFilter(QWidget& row, QWidget& space, double threshold, Callbacks callbacks)
    : QObject(&row), m_space(space), m_threshold(threshold), m_callbacks(std::move(callbacks))
{
    row.installEventFilter(this);
}

QPointF RowDragFilter::travel(QPointF global) const { return m_space.mapFromGlobal(global) - m_start; }

void RowDragFilter::abandon()
{
    const bool wasDragging = m_dragging;
    // Should the release still come, it ends nothing and clicks nothing.
    m_swallowRelease = m_swallowRelease || wasDragging;
    // The state is cleared before the callback runs, so a callback that hides the row comes back
    // here with no drag left to cancel.
    m_pressed = false;
    m_dragging = false;
    if (wasDragging && m_callbacks.cancelled)
        m_callbacks.cancelled();
}

bool RowDragFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A new press is a gesture of its own, wherever it lands: the
        // release of an abandoned drag, still owed, went elsewhere (the
        // pointer went up over another window), and this press's release
        // is the row's.
        m_swallowRelease = false;
        m_pressed = false;
        m_dragging = false;
        if (!m_pressArea || m_pressArea(mouse->position())) {
            m_pressed = true;
            m_start = m_space.mapFromGlobal(mouse->globalPosition());
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF moved = travel(mouse->globalPosition());
        // With a threshold of 8, a move of (3, 4) is 5 long and stays a click, while (6, 8) is 10
        // and starts the drag. Once started, moving back under the threshold does not end it.
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < m_threshold)
            return false;
        m_dragging = true;
        // Only the vertical part is reported, measured from the press, so the first report already
        // includes the distance spent reaching the threshold.
        if (m_callbacks.changed)
            m_callbacks.changed(moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        const bool wasDragging = m_dragging;
        m_pressed = false;
        m_dragging = false;
        // Without a drag the release goes on to the row, which can then click.
        if (!wasDragging)
            return false;
        if (m_callbacks.ended)
            m_callbacks.ended(travel(mouse->globalPosition()).y());
        return true;
    }
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        abandon();
        return false;
    case QEvent::KeyPress:
        // Escape is consumed only during a drag; otherwise the row receives it.
        if (m_dragging && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            abandon();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace pelk
