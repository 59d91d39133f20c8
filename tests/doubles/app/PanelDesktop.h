#pragma once

#include "app/HUD/Roles/HUDController.h"
#include "app/Platform/ScreenQueries.h"

#include "core/Model/SecurityScopedAccess.h"

#include "tests/doubles/app/ManualPointerMonitor.h"
#include "tests/doubles/app/ManualScreens.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/PanelServices.h"
#include "tests/doubles/app/RecordingHUDWindow.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pelk::test {

// What a test brings itself to a PanelDesktop (a real panel window, the
// services); the rest are its doubles and stand-ins. (Outside the class: a
// default argument cannot use a nested struct's member initializers.)
struct PanelDesktopOwn {
    HUDWindow* window = nullptr;
    HotKeyRegistry* hotKeys = nullptr;
    AttachmentActivities* activities = nullptr;
    ClipboardService* clipboard = nullptr;
    DropPanels* dropPanels = nullptr;
    LanguageModelProvider* languageModel = nullptr;
    PanelSession* session = nullptr;
    RecentFileList* recentFiles = nullptr;
};

// The desktop a HUD controller drives, as doubles: one 1600 × 1000 screen
// under a 30-point bar with the pointer in its middle, the pointer watch,
// the window focus and the panel window, and the desktop's services as
// quiet stand-ins (PanelServices).
struct PanelDesktop {
    using Own = PanelDesktopOwn;

    PanelDesktop()
    {
        screens.setScreens({ScreenInfo{QStringLiteral("DP-1"), QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)}});
        screens.setPointer({800, 500});
    }

    // The controller's environment over these doubles (`realScreens` in
    // place of the manual ones, when given), silent; the panel says its
    // texts through `strings`, the test's own.
    HUDController::Environment environment(const Strings& strings, MainQueue& queue, const Clock& clock,
                                           Preferences& preferences, Screens* realScreens = nullptr, Own own = {})
    {
        services(queue, clock, strings);
        return HUDController::Environment{.queue = queue,
                                          .clock = clock,
                                          .strings = strings,
                                          .preferences = preferences,
                                          .window = own.window ? *own.window : window,
                                          .screens = realScreens ? *realScreens : screens,
                                          .pointer = pointer,
                                          .focus = focus,
                                          .securityScopes = *securityScopes,
                                          .hotKeys = own.hotKeys ? *own.hotKeys : standIns->hotKeys,
                                          .activities = own.activities ? *own.activities : standIns->activities,
                                          .preview = standIns->preview,
                                          .clipboard = own.clipboard ? *own.clipboard : standIns->clipboard,
                                          .dropPanels = own.dropPanels ? *own.dropPanels : standIns->dropPanels,
                                          .languageModel =
                                              own.languageModel ? *own.languageModel : standIns->languageModel,
                                          .session = own.session ? *own.session : standIns->session,
                                          .recentFiles = own.recentFiles ? *own.recentFiles : standIns->recentFiles,
                                          .ownWindows = [this] { return ownWindows; },
                                          .ownPid = 77,
                                          .raiseModalBox = {},
                                          .log = [](std::string_view) {}};
    }

    // The stand-ins, made on first use on `queue`, `clock` and `strings`.
    PanelServices& services(MainQueue& queue, const Clock& clock, const Strings& strings)
    {
        if (!standIns)
            standIns = std::make_unique<PanelServices>(queue, clock, strings);
        return *standIns;
    }

    ManualScreens screens;
    ManualPointerMonitor pointer;
    ManualWindowFocus focus;
    // pelk's own windows but the panel (the settings window, ...); pelk's PID is 77.
    std::vector<ScreenQueries::OwnWindow> ownWindows;
    RecordingHUDWindow window;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    std::unique_ptr<PanelServices> standIns;
};

} // namespace pelk::test
