#pragma once

#include <QColor>
#include <QPoint>

class QWidget;

namespace pelk::test {

// Shows `widget`'s window and waits until it is on the (offscreen) screen,
// with the pointer off it, so that pointer moves reach it as real ones do;
// false if it never is.
bool showForPointer(QWidget& widget);

// Moves the pointer to `position` in `widget`'s coordinates, through the
// platform, so the widgets under it get enter, leave and move events.
void movePointer(QWidget& widget, QPoint position);
// Moves the pointer off every window.
void movePointerAway();

// Whether a drawn pixel shows `expected`: compared premultiplied, where a
// faint colour keeps its precision, each channel within `tolerance`.
bool showsColour(QColor pixel, QColor expected, int tolerance = 1);

} // namespace pelk::test
