#pragma once

#include "app/Platform/Screens.h"
#include "app/Platform/WindowFocus.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

// The small questions the HUD asks of the screens and windows, as plain
// functions over what Screens and WindowFocus report, so that every case
// is a table in the tests.
namespace ScreenQueries {

// The number that finds a screen again after the screens changed: the
// output's name; none when the screen has no name. Two screens without one
// count as the same display.
std::optional<QString> displayNumber(const ScreenInfo& screen);
// The first screen whose display number is `number` (none matching none);
// none when there is no such screen.
std::optional<ScreenInfo> screenNamed(const std::vector<ScreenInfo>& screens, const std::optional<QString>& number);

// The first screen, in the desktop's order, whose geometry contains the
// point (QRect containment: the left and top edges in, the right and bottom
// edges out); otherwise the primary screen (the first); none when there is
// no screen.
std::optional<ScreenInfo> screenUnderCursor(const std::vector<ScreenInfo>& screens, QPoint pointer);

// Whether the screen shows a full-screen window: a client that is normal,
// not hidden, on the current workspace (or on every one), and either in the
// full-screen state over this screen or within 2 pixels of the screen's
// geometry in each of x, y, width and height (strictly less).
bool isFullScreenSpace(const ScreenInfo& screen, const std::vector<ClientWindow>& clients,
                       std::optional<std::uint32_t> currentDesktop);

// One of pelk's own top-level windows, as the HUD asks which should get the
// keyboard back.
struct OwnWindow {
    std::uint64_t id = 0;
    bool visible = false;
    // Can take the keyboard (not a tool or popup that refuses focus).
    bool canTakeFocus = true;
};

// The window the window manager named active when the panel opened.
struct PreviousWindow {
    std::uint64_t id = 0;
    // _NET_WM_PID, when the program set it.
    std::optional<std::uint32_t> pid;
};

// The window that gets the keyboard back when the panel closes: the one
// that was active when it opened, whichever program's, whatever other
// windows of pelk's are open. One of pelk's own (by its id, or its PID for
// the panel) counts only while it is visible and able to take the
// keyboard. None when no window was active: the window manager chooses.
// Another program's window that has gone meanwhile is asked for all the
// same, and the manager ignores the request.
std::optional<std::uint64_t> windowToFocusAfterDismiss(const std::optional<PreviousWindow>& previous,
                                                       const std::vector<OwnWindow>& own, std::uint32_t ownPid);

// Whether the window is on the current workspace: on every workspace, or on
// this one, or either number is unknown.
bool isOnCurrentDesktop(std::optional<std::uint32_t> windowDesktop, std::optional<std::uint32_t> currentDesktop);

// The top safe-area inset: X screens have no camera housing, so 0 (the
// panel's height formula then takes its minimum of 30).
int safeAreaTopInset(const ScreenInfo& screen);
// The width of the camera housing between the two top areas: 0.
int notchWidth(const ScreenInfo& screen);
// The height of the bar that reserves the top of the screen: the work
// area's top less the screen's top (0 when nothing reserves it).
int topBarHeight(const ScreenInfo& screen);

} // namespace ScreenQueries

} // namespace pelk
