#pragma once

#include <optional>
#include <string>

namespace pelk {

// The Qt platform plugin to ask for before the application starts, or none
// to leave Qt's own choice. In a Wayland session with XWayland the panel
// runs on xcb: its placement at the top edge, its keyboard grab and focus
// return, the pointer watch and the selection guard are X protocols that
// Wayland has no general counterpart for (a plain Wayland window is placed
// by the compositor, and only a layer-shell surface may sit at the edge).
// A platform the user set (QT_QPA_PLATFORM) always wins.
std::optional<std::string> forcedQtPlatform(const std::string& sessionType, bool platformSet, bool hasXDisplay);

// Whether the desktop, not the panel itself, must manage the panel's
// window: on xcb in a Wayland session (through XWayland) the compositor
// gives the keyboard only to windows it manages.
bool desktopManagesPanel(const std::string& sessionType, const std::string& qtPlatform);

} // namespace pelk
