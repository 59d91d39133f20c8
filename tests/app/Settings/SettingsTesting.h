#pragma once

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Settings/SettingsBackup.h"

#include "tests/doubles/app/MemoryDefaults.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A backup service that records what the settings ask of it, in order
// ("export", "ask twice", "fail" ...), and answers password prompts with
// `password`.
struct RecordingSettingsBackup final : SettingsBackup {
    RecordingSettingsBackup(AppLock& appLock, AutomaticBackup* automaticBackup = nullptr)
        : m_lock(appLock)
        , m_automatic(automaticBackup)
    {
    }
    AppLock& lock() override { return m_lock; }
    bool isExporting() const override { return exporting; }
    AutomaticBackup* automatic() override { return m_automatic; }
    void exportInteractively() override { calls.push_back("export"); }
    void importInteractively() override { calls.push_back("import"); }
    void changeBackupPasswordInteractively() override { calls.push_back("changePassword"); }
    void chooseOffsiteInteractively() override { calls.push_back("chooseOffsite"); }
    void removeOffsiteInteractively() override { calls.push_back("removeOffsite"); }
    void restoreFromAutomaticInteractively() override { calls.push_back("restore"); }
    std::optional<std::string> askBackupPassword(const QString& title, const QString&, bool confirming) override
    {
        calls.push_back(confirming ? "ask twice" : "ask");
        titles.push_back(title);
        return password;
    }
    void fail(const Error&) override { calls.push_back("fail"); }

    bool exporting = false;
    std::optional<std::string> password;
    std::vector<std::string> calls;
    std::vector<QString> titles;

private:
    AppLock& m_lock;
    AutomaticBackup* m_automatic;
};

} // namespace pelk::test
