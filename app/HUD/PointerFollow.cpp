#include "app/HUD/PointerFollow.h"

#include "app/HUD/HoverRow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pelk {

void PointerFollow::request()
{
    // After the panel has laid out the list's new height: rows move then.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        &m_list,
        [this] {
            m_pending = false;
            follow(m_list);
        },
        Qt::QueuedConnection);
}

void PointerFollow::follow(QWidget& list)
{
    // Qt marks the hover of a row it shows; one moved into place under a
    // resting pointer is told by one move at the pointer, sent through the
    // window as the server would (enter and leave follow), after the rows
    // are placed. Nothing is asked while the pointer is elsewhere or a
    // button is held.
    QWidget* window = list.window();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !window->underMouse() || QGuiApplication::mouseButtons() != Qt::NoButton || QWidget::mouseGrabber())
        return;
    const QPoint global = QCursor::pos();
    const QPoint local = window->mapFromGlobal(global);
    if (!window->rect().contains(local))
        return;
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
    // A view that was under the pointer before and is again had its hover
    // cleared for its new row, and Qt sends it no new enter.
    HoverRow* row = nullptr;
    QWidget* under = window->childAt(local);
    for (; under && under != &list; under = under->parentWidget())
        if (auto* hover = qobject_cast<HoverRow*>(under))
            row = hover;
    if (row && under == &list)
        row->setHovering(true);
}

} // namespace pelk
