#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace pelk::test {

// A mouse event for `widget` at `inWindow`, a point of its window: the
// pointer stays where it is on the screen while a row under it moves, as a
// drag's rows do. A move carries `buttons`; a press or release the left
// button.
inline void mouseAt(QWidget& widget, QEvent::Type type, QPointF inWindow, Qt::MouseButtons buttons)
{
    const QPointF global = widget.window()->mapToGlobal(inWindow);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace pelk::test
