#pragma once

#include <QString>

class QWindow;

namespace pelk {

// Hands the desktop's activation token (from the global shortcut that
// asked for the window) to `window`, so that its next activation is the
// desktop's own rather than an attempt at stealing the focus: on Wayland
// as the XDG activation token Qt spends on its next requestActivate, on X11
// as the window's _NET_STARTUP_ID, which window managers match against
// their startup notifications. Nothing for an empty token or a window
// without a platform window.
void acceptActivationToken(QWindow* window, const QString& token);

} // namespace pelk
