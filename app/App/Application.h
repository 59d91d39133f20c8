#pragma once

#include "app/Design/Strings.h"
#include "app/Platform/AppPaths.h"

#include <memory>

class QApplication;
class QTranslator;

namespace pelk {

class ClipboardService;
class CrashReports;
class DefaultsStore;
class DesktopAppearance;
class HUDTooltip;
class KeyboardLayouts;
class MainQueue;
class SystemClipboard;
class Preferences;
class InputGuard;
class PrimarySelectionGuard;
class QuitSignals;
class SecurityScopeRegistry;

// The composition root: every service of the running application, declared
// in the order they depend on each other, so that construction and teardown
// follow the declaration.
class Application {
public:
    // Builds the services over `qt`, which must outlive this object.
    explicit Application(QApplication& qt, AppPaths paths);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    MainQueue& mainQueue() { return *m_mainQueue; }
    const AppPaths& paths() const { return m_paths; }
    Preferences& preferences() { return *m_preferences; }
    // The texts in the language the settings chose.
    Strings& strings() { return m_strings; }
    DefaultsStore& defaults() { return *m_defaults; }
    const KeyboardLayouts& keyboardLayouts() const { return *m_keyboardLayouts; }
    DesktopAppearance& appearance() { return *m_appearance; }
    HUDTooltip& tooltip() { return *m_tooltip; }
    ClipboardService& clipboard() { return *m_clipboard; }
    PrimarySelectionGuard& selectionGuard() { return *m_selectionGuard; }
    // The holders of the folders and files the user chose, over the system
    // scope: the process has this one.
    SecurityScopeRegistry& securityScopes() { return *m_securityScopes; }
    // Null when the signals could not be caught.
    QuitSignals* quitSignals() { return m_quitSignals.get(); }

private:
    QApplication& m_qt;
    AppPaths m_paths;
    // Held by reference by everything that shows texts; the settings set
    // its language as they load and whenever it is chosen.
    Strings m_strings{effectiveLanguage(AppLanguage::system)};
    std::unique_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<SecurityScopeRegistry> m_securityScopes;
    // Settings are written back a moment after each change and when this
    // object goes, after everything that may still change them.
    std::unique_ptr<DefaultsStore> m_defaults;
    std::unique_ptr<KeyboardLayouts> m_keyboardLayouts;
    std::unique_ptr<Preferences> m_preferences;
    // Qt's own texts in the chosen language, for as long as pelk runs.
    std::unique_ptr<QTranslator> m_chrome;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<HUDTooltip> m_tooltip;
    std::unique_ptr<SystemClipboard> m_systemClipboard;
    std::unique_ptr<ClipboardService> m_clipboard;
    std::unique_ptr<PrimarySelectionGuard> m_selectionGuard;
    // On the application: keeps from every widget the pastes with nothing
    // to paste that crash Qt's text boxes, and the modifier chords that
    // press buttons.
    std::unique_ptr<InputGuard> m_inputGuard;
    // Records of earlier crashes, offered for sending shortly after start.
    std::unique_ptr<CrashReports> m_crashReports;
    std::unique_ptr<QuitSignals> m_quitSignals;
};

} // namespace pelk
