#pragma once

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/LoginItem.h"
#include "app/Platform/SystemShortcuts.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Services/Updater.h"
#include "app/Settings/SettingsBackup.h"
#include "app/Settings/SettingsView.h"

#include "core/Model/SecurityScopedAccess.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"
#include "tests/doubles/app/TemporaryHome.h"

#include <filesystem>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk::test {

// The preferences the settings rows bind to, over settings in memory, and
// the texts they set the language of, English unless the test picks
// another: the rows are handed the same texts.
struct SettingsPreferences {
    Strings strings{AppLanguage::english};
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
};

// What the settings rows reach besides the preferences: a home of their
// own, the main queue run by hand, a login item, the updater, no system
// shortcuts, folder access whose dialog answers `folderChoice`, a clipboard
// in memory and an app lock over an open drawer whose password prompt the
// test answers; and the services the settings view takes, over them.
struct SettingsDesk : SettingsPreferences {
    TemporaryHome home;
    ManualMainQueue queue;
    MemoryLoginItemService loginService;
    LoginItem loginItem{loginService, queue};
    Updater updater;
    SystemShortcuts system{[] { return std::unordered_set<Shortcut>{}; }};
    std::optional<std::filesystem::path> folderChoice;
    int folderDialogs = 0;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    RecentFolderAccess folders{defaults,
                               *securityScopes,
                               strings,
                               {[this](const std::filesystem::path&, const QString&) {
                                    ++folderDialogs;
                                    return folderChoice;
                                },
                                [](const QString&) {}}};
    MemorySystemClipboard systemClipboard;
    ClipboardService clipboard{systemClipboard, queue};
    RecordingLockSession session;
    // The drawer is open when the lock is made.
    bool openAtStart = (session.unlocked = true);
    ScriptedAuthenticator authenticator;
    AppLock lock{session, preferences, strings, authenticator, queue};
    SettingsServices services{.strings = strings,
                              .layouts = *layouts,
                              .systemShortcuts = system,
                              .updater = updater,
                              .recentFolders = folders,
                              .mainQueue = queue,
                              .clipboard = &clipboard};
};

// A backup service that records what the settings ask of it, in order
// ("export", "ask twice", "fail" ...), and answers password prompts with
// `password`.
struct RecordingSettingsBackup final : SettingsBackup {
    RecordingSettingsBackup(AppLock& appLock, AutomaticBackup* automaticBackup = nullptr)
        : m_lock(appLock), m_automatic(automaticBackup)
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
