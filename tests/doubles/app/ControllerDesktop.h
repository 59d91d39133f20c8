#pragma once

#include "app/HUD/Roles/HUDController.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/AppLock.h"

#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/PanelDesktop.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <memory>

namespace pelk::test {

// What a HUD controller runs on outside the desktop: settings in memory, no
// lessons, an
// unlocked app lock over a recording session, one 1600 × 1000 screen, and
// doubles for the pointer, the focus and the panel window.
struct ControllerDesktop : PanelDesktop {
    explicit ControllerDesktop(MainQueue& lockQueue)
    {
        session.unlocked = true;
        lock = std::make_unique<AppLock>(session, preferences, settingsTexts, authenticator, lockQueue);
    }

    // `realScreens` in place of the manual ones, when given.
    HUDController::Environment environment(const Strings& strings, MainQueue& queue, const Clock& clock,
                                           DropPanels* dropPanels = nullptr, Screens* realScreens = nullptr)
    {
        return PanelDesktop::environment(strings, queue, clock, preferences, realScreens, {.dropPanels = dropPanels});
    }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    // The texts the settings choose the language of; the test's own are apart.
    Strings settingsTexts{AppLanguage::english};
    Preferences preferences{defaults, *layouts, settingsTexts, {QStringLiteral("en-US")}};
    NoLessons noLessons{preferences};
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    std::unique_ptr<AppLock> lock;
};

} // namespace pelk::test
