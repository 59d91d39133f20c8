#pragma once

#include "app/HUD/Roles/HUDController.h"

#include "core/Model/SecurityScopedAccess.h"

#include "tests/doubles/app/ManualPointerMonitor.h"
#include "tests/doubles/app/ManualScreens.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/RecordingHUDWindow.h"

#include <string_view>

namespace pelk::test {

// The desktop a HUD controller drives, as doubles: one 1600 × 1000 screen
// under a 30-point bar with the pointer in its middle, the pointer watch,
// the window focus and the panel window.
struct PanelDesktop {
    PanelDesktop()
    {
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
        screens.setPointer({800, 500});
    }

    // The controller's environment over these doubles (`realScreens` in
    // place of the manual ones, when given), without services and silent;
    // callers set the services they use.
    HUDController::Environment environment(MainQueue& queue, const Clock& clock, Preferences& preferences,
                                           Screens* realScreens = nullptr)
    {
        return HUDController::Environment{.queue = queue,
                                          .clock = clock,
                                          .preferences = preferences,
                                          .window = window,
                                          .screens = realScreens ? *realScreens : screens,
                                          .pointer = pointer,
                                          .focus = focus,
                                          .securityScopes = *securityScopes,
                                          .ownWindows = {},
                                          .ownPid = 77,
                                          .log = [](std::string_view) {}};
    }

    ManualScreens screens;
    ManualPointerMonitor pointer;
    ManualWindowFocus focus;
    RecordingHUDWindow window;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
};

} // namespace pelk::test
