#include "app/App/WindowPlacement.h"

#include "core/Platform/MainQueue.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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
    moved.moveLeft(std::max(available.left(), std::min(std::max(frame.left(), available.left() + margin),
                                                       available.right() + 1 - frame.width() - margin)));
    moved.moveTop(std::max(available.top(), std::min(std::max(frame.top(), available.top() + margin),
                                                     available.bottom() + 1 - frame.height() - margin)));
    return moved;
}

QMargins frameMargins(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle())
        return handle->frameMargins();
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {std::max(0, client.left() - frame.left()), std::max(0, client.top() - frame.top()),
            std::max(0, frame.right() - client.right()), std::max(0, frame.bottom() - client.bottom())};
}

QRect frameGeometry(const QWidget& window)
{
    const QMargins margins = frameMargins(window);
    return QRect(window.geometry().topLeft() - QPoint(margins.left(), margins.top()), window.size().grownBy(margins));
}

void place(QWidget& window, QPoint frameTopLeft, QSize size, QRect available)
{
    const QRect frame = nudge(QRect(frameTopLeft, size.grownBy(frameMargins(window))), available);
    window.resize(size);
    // A move places the frame (QWidget::setGeometry would place the client
    // and leave the title bar above it, off the screen at the top).
    window.move(frame.topLeft());
}

QRect availableArea(const QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// The frame, as the desktop now has it, moved inside the usable area.
void moveInside(QWidget& window)
{
    place(window, frameGeometry(window).topLeft(), window.size(), availableArea(window));
}

} // namespace

void settle(QWidget& window, MainQueue& mainQueue, std::function<void()> settled)
{
    QPointer<QWidget> held = &window;
    mainQueue.postAfter(MainQueue::Seconds(0.19), [held, settled = std::move(settled)] {
        if (!held || !held->isVisible())
            return;
        if (settled)
            settled();
        else
            moveInside(*held);
    });
}

void bringToFront(QWidget& window, MainQueue& mainQueue, std::function<void()> settled)
{
    window.show();
    window.raise();
    window.activateWindow();
    QPointer<QWidget> held = &window;
    settle(window, mainQueue, [held, settled = std::move(settled)] {
        if (settled)
            settled();
        else
            moveInside(*held);
        held->raise();
        held->activateWindow();
    });
}

} // namespace pelk::WindowPlacement
