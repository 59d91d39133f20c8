#pragma once

class QWidget;

namespace pelk {

// Takes a widget a view replaces off the screen now and deletes it once the
// event being handled has returned and the window has painted what replaced
// it: the change may come from inside the widget's own handling (a click on
// a control that changes the screen, a key in a field that changes the
// interface size), and its teardown is no part of the next frame. Null does
// nothing.
void retireWidget(QWidget* widget);

} // namespace pelk
