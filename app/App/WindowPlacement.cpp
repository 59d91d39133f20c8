#include "app/App/WindowPlacement.h"

#include "core/Platform/MainQueue.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pelk::WindowPlacement {

void setTitle(QWidget& window, const QString& label)
{
    window.setWindowTitle(label);
    // The desktop's name is the native window's title, which the widget
    // sets from its own whenever that changes: so it is set after, on a
    // native window made now if there is none yet.
    (void)window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setTitle(label + QStringLiteral(" \u2014 pelk"));
}

QRect nudge(QRect frame, QRect available)
{
    if (!available.isValid() || available.contains(frame))
        return frame;
    QRect moved = frame;
    moved.moveLeft(std::min(std::max(frame.left(), available.left() + margin),
                            available.right() + 1 - frame.width() - margin));
    moved.moveTop(std::min(std::max(frame.top(), available.top() + margin),
                           available.bottom() + 1 - frame.height() - margin));
    return moved;
}

void bringToFront(QWidget& window, MainQueue& mainQueue)
{
    window.show();
    window.raise();
    window.activateWindow();
    QPointer<QWidget> held = &window;
    mainQueue.postAfter(MainQueue::Seconds(0.19), [held] {
        if (held && held->isVisible()) {
            held->raise();
            held->activateWindow();
        }
    });
}

} // namespace pelk::WindowPlacement
