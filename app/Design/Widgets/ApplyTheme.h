#pragma once

#include "app/Design/AppTheme.h"

class QWidget;

namespace pelk {

class DesktopAppearance;

// Gives `window` the scheme of `theme`: dark for `dark`, and for `system`
// whatever the desktop prefers, following its changes until the next call.
// The window's own DesignContext (made if it has none) carries the palette
// to the widgets inside, and the window gets the matching palette for
// standard Qt controls. Called when the window is made and again whenever
// the stored theme changes.
void applyTheme(QWidget* window, AppTheme theme, const DesktopAppearance& appearance);

} // namespace pelk
