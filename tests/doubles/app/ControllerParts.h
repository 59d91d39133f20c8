#pragma once

#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/HotKeyRegistry.h"

#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/NoLessons.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <memory>

namespace pelk::test {

// What a real HUD controller needs beside its store and its desktop:
// English preferences over memory defaults, no lessons, the app lock's
// session and authenticator, and a hot-key registry over a manual backend on the test's
// queue. The fixture makes the app lock and the controller from them.
struct ControllerParts {
    explicit ControllerParts(MainQueue& queue) : registry(backend, queue) { }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    // The texts the settings choose the language of; the test's own are apart.
    Strings settingsTexts{AppLanguage::english};
    Preferences preferences{defaults, *layouts, settingsTexts, {QStringLiteral("en-US")}};
    NoLessons noLessons{preferences};
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    ManualHotKeyBackend backend;
    HotKeyRegistry registry;
};

} // namespace pelk::test
