#pragma once

#include "app/Platform/KeyPress.h"

class QKeyEvent;

namespace pelk {

// The panel's key events in the numbering its tables speak. The header
// names QKeyEvent only, so that the platform's users need QtGui only when
// they make such events themselves.
namespace KeyEvent {

// A key-down as the key tables read it. Ctrl is the stored `command`, Alt
// `option`, Super (Meta) `control`; Enter counts as Return, Backtab as Shift+Tab and Backspace is
// the Delete key. The key code comes from the X keycode the desktop reports,
// or from Qt's key when the event has none (a synthesised one). What the
// key types without modifiers comes from the keysym, since Ctrl turns the
// event's text into a control character; it is empty for keys that print
// nothing (F1, Home).
KeyPress keyPress(const QKeyEvent& event);

} // namespace KeyEvent

} // namespace pelk
