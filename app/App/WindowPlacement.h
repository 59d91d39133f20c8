#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace pelk {

class MainQueue;

// What the settings and keymap windows share about being placed and shown.
namespace WindowPlacement {

// The margin kept inside the screen's usable area when a window is moved in.
inline constexpr int margin = 12;

// A frame that does not fit inside `available` moved in, `margin` from its
// edges, its size kept; a frame inside (or no area) is left alone.
QRect nudge(QRect frame, QRect available);

// Titles the window `label`, and names it to the desktop as the label and
// " — pelk": taskbars show only that name, and a tab's name alone does not
// say whose window it is.
void setTitle(QWidget& window, const QString& label);

// Shows the window in front and active, and brings it forward once more
// 0.19 s later, when the desktop has settled after the activation.
void bringToFront(QWidget& window, MainQueue& mainQueue);

} // namespace WindowPlacement

} // namespace pelk
