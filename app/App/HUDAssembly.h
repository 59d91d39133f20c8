#pragma once

#include "app/App/ShellHUD.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pelk {

class AppLock;
class Application;
class AttachmentActivities;
class DragOutContext;
class HotKeyBackend;
class DropPanels;
class HotKeyRegistry;
class LanguageModelProvider;
class HUDController;
class HUDKeyTables;
class HUDPanel;
class HUDPanelWindow;
class HUDRootView;
class LoginItem;
class HUDScreenFactory;
class Onboarding;
class PointerMonitor;
class PreviewBridge;
class RecentFiles;
class Screens;
class SelectableTextGroup;
class SessionEvents;
class Store;
class VaultSession;
class WindowFocus;
class WindowShape;

// The HUD as the shell builds it: the desktop's layers (screens, pointer
// watch, window focus and shape), the panel with its root view, the
// controller and its key tables and hot key, and the warm-ups after the
// machine or the screens wake. It is the shell's ShellHUD.
class HUDAssembly final : public QObject, public ShellHUD {
    Q_OBJECT
public:
    struct Services {
        Store& store;
        AppLock& lock;
        VaultSession& session;
        SessionEvents& sessionEvents;
        Onboarding& onboarding;
        PreviewBridge& preview;
        AttachmentActivities& activities;
        DragOutContext& dragOut;
        // The default list's recently touched files.
        RecentFiles& recentFiles;
        // Whether pelk starts at login, offered by the tour.
        LoginItem& loginItem;
        // Whether sync is set up for the drawer: a file still arriving
        // then shows as arriving, not missing.
        std::function<bool()> syncIsOn;
    };

    // Everything in `application` and `services` outlives the assembly.
    HUDAssembly(Application& application, Services services, QObject* parent = nullptr);
    ~HUDAssembly() override;

    HUDController& controller() { return *m_controller; }
    HUDPanel& panel() { return *m_panel; }
    // Shared with the floating windows: one registry of global hot keys,
    // one view of the window manager's focus.
    HotKeyRegistry& hotKeyRegistry() { return *m_hotKeyRegistry; }
    WindowFocus& focus() { return *m_focus; }
    // This desktop's on-device model, which the capture screen asks.
    const LanguageModelProvider& languageModel() const { return *m_languageModel; }

    void showSearch(bool automatic) override;
    void dismiss(bool restoreFocus, bool preservePendingDrop) override;
    bool isShown() const override;
    void lockNow() override;
    void openOverwritten() override;
    void releasePlaintext() override;
    void releaseHeldFiles() override;
    bool hasUnsavedWork() const override;
    bool unsavedDraft() const override;
    bool unsavedCapture() const override;

private:
    std::unique_ptr<WindowFocus> m_focus;
    std::unique_ptr<WindowShape> m_shape;
    std::unique_ptr<Screens> m_screens;
    std::unique_ptr<PointerMonitor> m_pointer;
    std::unique_ptr<HotKeyBackend> m_hotKeyBackend;
    std::unique_ptr<HotKeyRegistry> m_hotKeyRegistry;
    std::unique_ptr<DropPanels> m_dropPanels;
    // This desktop's on-device model: on Linux, the one that says there is none.
    std::unique_ptr<LanguageModelProvider> m_languageModel;
    std::unique_ptr<HUDScreenFactory> m_factory;
    // The rows' one text selection.
    std::unique_ptr<SelectableTextGroup> m_selectionGroup;
    std::unique_ptr<HUDPanel> m_panel;
    std::unique_ptr<HUDPanelWindow> m_window;
    std::unique_ptr<HUDController> m_controller;
    std::unique_ptr<HUDKeyTables> m_keyTables;
};

} // namespace pelk
