/*
 * Answers screen and window questions purely from the values passed in, keeping no state, so calls
 * may come in any order. Screens are returned as copies, which do not follow later changes to the
 * list. The full-screen test leans on the workspace test to drop windows that are elsewhere.
 */
#include "app/Platform/ScreenQueries.h"

#include <algorithm>
#include <cstdlib>

namespace pelk::ScreenQueries {

std::optional<QString> displayNumber(const ScreenInfo& screen)
{
    if (screen.name.isEmpty())
        return std::nullopt;
    return screen.name;
}

std::optional<ScreenInfo> screenNamed(const std::vector<ScreenInfo>& screens, const std::optional<QString>& number)
{
    // A present but empty number matches nothing, since displayNumber never yields one.
    for (const ScreenInfo& screen : screens)
        if (displayNumber(screen) == number)
            return screen;
    return std::nullopt;
}

std::optional<ScreenInfo> screenUnderCursor(const std::vector<ScreenInfo>& screens, QPoint pointer)
{
    for (const ScreenInfo& screen : screens)
        if (screen.geometry.contains(pointer))
            return screen;
    // Reached when the pointer lies in a gap between screens; front() needs a non-empty list.
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

bool isOnCurrentDesktop(std::optional<std::uint32_t> windowDesktop, std::optional<std::uint32_t> currentDesktop)
{
    // Must precede the comparison, which dereferences both.
    if (!windowDesktop || !currentDesktop || *windowDesktop == WindowFocus::allDesktops)
        return true;
    return *windowDesktop == *currentDesktop;
}

bool isFullScreenSpace(const ScreenInfo& screen, const std::vector<ClientWindow>& clients,
                       std::optional<std::uint32_t> currentDesktop)
{
    const QRect& s = screen.geometry;
    const auto near = [](int a, int b) { return std::abs(a - b) < 2; };
    for (const ClientWindow& client : clients) {
        if (!client.normal || client.hidden || !isOnCurrentDesktop(client.desktop, currentDesktop))
            continue;
        const QRect& f = client.frame;
        // A full-screen client counts on the screen its middle lies on; the
        // manager may give it any size there.
        if (client.fullScreen && s.contains(f.center()))
            return true;
        // Catches borderless windows that never set the state: on a 1920-wide screen a width of
        // 1919 passes, 1918 does not.
        if (near(f.x(), s.x()) && near(f.y(), s.y()) && near(f.width(), s.width()) && near(f.height(), s.height()))
            return true;
    }
    return false;
}

std::optional<std::uint64_t> windowToFocusAfterDismiss(const std::optional<PreviousWindow>& previous,
                                                       const std::vector<OwnWindow>& own, std::uint32_t ownPid)
{
    if (!previous)
        return std::nullopt;
    const auto mine = std::find_if(own.begin(), own.end(), [&](const OwnWindow& w) { return w.id == previous->id; });
    // The id decides before the PID is looked at, or pelk's own visible windows would be refused
    // below.
    if (mine != own.end())
        return mine->visible && mine->canTakeFocus ? std::optional(previous->id) : std::nullopt;
    // Ours and not among our windows: the panel itself, which a desktop
    // that manages it may have named active.
    if (previous->pid && *previous->pid == ownPid)
        return std::nullopt;
    // A window without a PID is taken for another program's.
    return previous->id;
}

int safeAreaTopInset(const ScreenInfo&) { return 0; }

int notchWidth(const ScreenInfo&) { return 0; }

// Subtracting the screen's top matters for stacked screens: top 1080 with work area from 1107
// gives 27.
int topBarHeight(const ScreenInfo& screen) { return std::max(0, screen.available.top() - screen.geometry.top()); }

} // namespace pelk::ScreenQueries
