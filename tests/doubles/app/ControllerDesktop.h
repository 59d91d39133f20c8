#pragma once

#include "app/HUD/HUDController.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"

#include "tests/doubles/app/ManualPointerMonitor.h"
#include "tests/doubles/app/ManualScreens.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingHUDWindow.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <memory>

namespace pelk::test {

// What a HUD controller runs on outside the desktop: settings in memory, an
// unlocked app lock over a recording session, one 1600 × 1000 screen, and
// doubles for the pointer, the focus and the panel window.
struct ControllerDesktop {
    explicit ControllerDesktop(MainQueue& lockQueue)
    {
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
        screens.setPointer({800, 500});
        session.unlocked = true;
        lock = std::make_unique<AppLock>(session, preferences, authenticator, lockQueue);
    }

    // `realScreens` in place of the manual ones, when given.
    HUDController::Environment environment(MainQueue& queue, const Clock& clock, DropPanels* dropPanels = nullptr,
                                           Screens* realScreens = nullptr)
    {
        return HUDController::Environment{.queue = queue,
                                          .clock = clock,
                                          .preferences = preferences,
                                          .window = window,
                                          .screens = realScreens ? *realScreens : screens,
                                          .pointer = pointer,
                                          .focus = focus,
                                          .ownWindows = {},
                                          .ownPid = 77,
                                          .hotKeys = nullptr,
                                          .recentFiles = nullptr,
                                          .activities = nullptr,
                                          .quickLook = nullptr,
                                          .session = nullptr,
                                          .log = [](std::string_view) {},
                                          .dropPanels = dropPanels};
    }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, {QStringLiteral("en-US")}};
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    ManualScreens screens;
    ManualPointerMonitor pointer;
    ManualWindowFocus focus;
    RecordingHUDWindow window;
    std::unique_ptr<AppLock> lock;
};

} // namespace pelk::test
