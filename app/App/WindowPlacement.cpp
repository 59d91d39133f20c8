#include "app/App/WindowPlacement.h"

#include "app/Platform/FrameExtents.h"

#include "core/Platform/MainQueue.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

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
    if (const QWindow* handle = window.windowHandle(); handle && handle->handle()) {
        if (const std::optional<QMargins> said = readFrameExtents(handle->winId()))
            return *said;
        return handle->frameMargins();
    }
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

void place(QWidget& window, QPoint frameTopLeft, QSize size, QRect available, QMargins margins)
{
    const QRect frame = nudge(QRect(frameTopLeft, size.grownBy(margins)), available);
    if (!window.testAttribute(Qt::WA_WState_Created)) {
        // No native window yet, so no decoration known: the desktop is
        // asked to put the frame's corner there when it maps the window.
        window.resize(size);
        window.move(frame.topLeft());
        return;
    }
    // The client's own place, from these margins: a move of the frame's
    // corner would go through the widget's cached frame, which lags the
    // window manager's word until its next configure event, and put the
    // client where the title bar belongs.
    const QRect client(frame.topLeft() + QPoint(margins.left(), margins.top()), size);
    window.setGeometry(client);
    // The native window too: a widget placed while hidden keeps its place
    // to itself, and the native window, shown, may go on naming its old
    // place to the window manager (as the place the user asked for) and
    // take no notice of a move there.
    if (QWindow* handle = window.windowHandle(); handle && handle->handle())
        handle->setGeometry(client);
}

void place(QWidget& window, QPoint frameTopLeft, QSize size, QRect available)
{
    place(window, frameTopLeft, size, available, frameMargins(window));
}

QRect availableArea(const QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? withinPanels(screen->availableGeometry(), screen->geometry(), screen->devicePixelRatio()) : QRect();
}

QRect withinPanels(QRect available, QRect screen, double ratio)
{
    if (!available.isValid() || std::abs(ratio - std::round(ratio)) < 1e-6)
        return available;
    return available.adjusted(available.left() > screen.left() ? 1 : 0, available.top() > screen.top() ? 1 : 0,
                              available.right() < screen.right() ? -1 : 0,
                              available.bottom() < screen.bottom() ? -1 : 0);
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
