#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace pelk {

class MainQueue;

// What the settings and keymap windows share about being placed and shown.
namespace WindowPlacement {

// The margin kept inside the screen's usable area when a window is moved in.
inline constexpr int margin = 12;

// A frame that does not fit inside `available` moved in, `margin` from its
// edges, its size kept; a frame inside (or no area) is left alone. A frame
// too large for the area starts at its top left edge: the title bar stays
// on the screen.
QRect nudge(QRect frame, QRect available);

// What the desktop's decoration adds around the window; none until the
// window has been decorated (before it first shows). The window manager's
// frame extents as the server has them now (`readFrameExtents`); off X, or
// before the manager has said them, what the native window makes of its
// frame. Qt's own answer and the widget's frame geometry may lag a change.
QMargins frameMargins(const QWidget& window);
// The window's frame as far as it is known: the window's place and size
// with `frameMargins` around it.
QRect frameGeometry(const QWidget& window);

// Gives the window `size` and puts its frame, `margins` around it, at
// `frameTopLeft`, nudged inside `available`: the client goes inside the
// frame's corner by the margins, so the title bar lands where asked.
void place(QWidget& window, QPoint frameTopLeft, QSize size, QRect available, QMargins margins);
// The same with the frame as far as it is known now (`frameMargins`).
void place(QWidget& window, QPoint frameTopLeft, QSize size, QRect available);

// The usable area of the screen the window is on (else the primary one);
// null when there is no screen. Kept whole pixels clear of panels at a
// fractional scale (`withinPanels`).
QRect availableArea(const QWidget& window);
// `available` as Qt gives it at `ratio` device pixels to a point, drawn in
// from each edge a panel holds (where it is inside `screen`) by a pixel
// when the ratio is fractional: Qt rounds the usable area to whole
// points, which may reach into the panel by a device pixel.
QRect withinPanels(QRect available, QRect screen, double ratio);

// Titles the window `label`, and names it to the desktop as the label and
// " — pelk": taskbars show only that name, and a tab's name alone does not
// say whose window it is.
void setTitle(QWidget& window, const QString& label);

// 0.19 s later, when the desktop has answered the window's last change
// (its decoration, and so its frame, may change with the window's size),
// calls `settled` if the window is still shown; by default the frame is
// moved inside the usable area.
void settle(QWidget& window, MainQueue& mainQueue, std::function<void()> settled = {});

// Shows the window in front and active, and 0.19 s later, when the desktop
// has settled after the activation and its decoration is known, calls
// `settled` (by default: the frame is moved inside the usable area) and
// brings it forward once more.
void bringToFront(QWidget& window, MainQueue& mainQueue, std::function<void()> settled = {});

} // namespace WindowPlacement

} // namespace pelk
