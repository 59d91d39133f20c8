#pragma once

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/doubles/app/MemoryDefaults.h"

#include <memory>

namespace pelk::test {

// The preferences the settings rows bind to, over settings in memory, with
// English texts for the test's length.
struct SettingsPreferences {
    SettingsPreferences() { Strings::setLanguage(AppLanguage::english); }
    ~SettingsPreferences() { Strings::setLanguage(AppLanguage::english); }

    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, {QStringLiteral("en-US")}};
};

} // namespace pelk::test
