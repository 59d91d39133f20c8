#include "app/App/WindowPlacement.h"

#include "core/Platform/MainQueue.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace pelk::WindowPlacement {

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
