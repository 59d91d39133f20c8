#pragma once

#include "app/HUD/State/HUDActions.h"
#include "app/Platform/Screens.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifndef Q_MOC_RUN
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/Roles/DroppedItems.h"
#include "app/HUD/Roles/EditController.h"
#include "app/HUD/Roles/KeyRelay.h"
#include "app/HUD/Roles/ListController.h"
#include "app/HUD/Roles/LockScreenController.h"
#include "app/HUD/Roles/OnboardingController.h"
#include "app/HUD/Roles/PanelPresenter.h"
#include "app/HUD/Roles/TopEdgeWatch.h"
#include "app/HUD/State/EditDraft.h"
#include "app/HUD/State/HUDWindow.h"
#include "app/HUD/State/PendingDrop.h"
#include "app/HUD/State/ScratchEdit.h"
#include "app/Model/CardTemplate.h"
#include "app/Platform/DropPanel.h"
#include "app/Platform/PointerMonitor.h"
#include "app/Platform/WindowFocus.h"
#include "app/Platform/ScreenQueries.h"
#include "app/Model/AttachmentIntakeResult.h"
#include "app/Model/HUDRowList.h"
#include "app/Platform/Shortcut.h"
#include "app/Services/Keymap.h"

#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#endif

namespace pelk {

class AppLock;
class AttachmentActivities;
class DropPanels;
class LanguageModelProvider;
class ClipboardService;
class HotKeyRegistry;
class ShortcutHotKey;
class HUDState;
class HUDOnboarding;
class Preferences;
class PreviewBridge;
class RecentFileList;
class Store;
class PanelSession;
class Strings;

// The panel's composer: it owns the panel's state, its hot key and its
// roles, makes the roles in dependency order, serves as the host each asks
// for the others, and connects them to the desktop's signals. The panel's
// coming and going, its size and its footer are PanelPresenter's; the
// lists' rows, files and leases ListController's; the drops
// DropController's; the top edge, the hover and carry watches and the idle
// lock's timer TopEdgeWatch's; the editor, capture, templates and the draft
// stash EditController's; the lessons' keys, steps and row
// OnboardingController's; the lock screen's ways in and out
// LockScreenController's; the keys' way to the key tables KeyRelay's. The
// key tables and the root view call the roles through HUDActions, every
// other view through the roles it uses. Every role asks the panel through
// the presenter, and the other roles, beyond their actions, through the
// composer's relay. Main thread only; every delay goes through the main
// queue, every date comes from the clock.
class HUDController final : public QObject {
    Q_OBJECT

public:
    // What the controller runs on. References outlive it. A service a
    // desktop lacks comes as the implementation that says so: drop panels
    // that cannot place windows (Wayland), the unavailable language model.
    struct Environment {
        MainQueue& queue;
        const Clock& clock;
        // The texts the panel shows; its language is the panel's.
        const Strings& strings;
        Preferences& preferences;
        HUDWindow& window;
        Screens& screens;
        PointerMonitor& pointer;
        WindowFocus& focus;
        // Where accesses to the files taken in are held.
        SecurityScopeRegistry& securityScopes;
        HotKeyRegistry& hotKeys;
        AttachmentActivities& activities;
        PreviewBridge& preview;
        ClipboardService& clipboard;
        // Makes the windows that catch drags over the panel and at the top
        // edge of each screen; where it can make none, drags reach only the
        // panel itself.
        DropPanels& dropPanels;
        // The on-device model.
        LanguageModelProvider& languageModel;
        // The drawer's session: the generation the panel's work runs in and
        // the stash of its unsaved work.
        PanelSession& session;
        // The default list's recently touched files.
        RecentFileList& recentFiles;
        // pelk's own top-level windows but the panel, for the keyboard's
        // return on close.
        std::function<std::vector<ScreenQueries::OwnWindow>()> ownWindows;
        // This process: a window of its that is not among `ownWindows` (the
        // panel) never gets the keyboard back.
        std::uint32_t ownPid = 0;
        // Brings pelk's box that holds every other window of pelk's (a
        // question of a backup or a restore) to the front with the keyboard;
        // false when none is up. Unset, none ever is.
        std::function<bool()> raiseModalBox;
        // Diagnostics; the default writes the log, keys named as this desktop names them.
        std::function<void(std::string_view)> log;
    };

    HUDController(Store& store, AppLock& lock, HUDOnboarding& onboarding, Environment environment,
                  QObject* parent = nullptr);
    ~HUDController() override;

    // Every role, for the key tables and the root view.
    HUDActions actions()
    {
        return {*m_presenter, *m_lockScreen, *m_watch, *m_keys, *m_list, *m_list, *m_edit, *m_drops, *m_lessons, *this};
    }
    HUDState& state() { return *m_state; }
    const HUDState& state() const { return *m_state; }
    PanelPresenter& presenter() { return *m_presenter; }
    const PanelPresenter& presenter() const { return *m_presenter; }
    ListController& list() { return *m_list; }
    EditController& edit() { return *m_edit; }
    DropController& drops() { return *m_drops; }
    TopEdgeWatch& watch() { return *m_watch; }
    OnboardingController& lessons() { return *m_lessons; }
    LockScreenController& lockScreen() { return *m_lockScreen; }
    KeyRelay& keys() { return *m_keys; }

    // --- Hooks the owner sets: the windows the panel opens beside itself
    void setOnOpenSettings(std::function<void()> hook) { m_presenter->windows().settings = std::move(hook); }
    void setOnOpenKeymap(std::function<void(KeymapSection)> hook) { m_presenter->windows().keymap = std::move(hook); }
    void setOnOpenBackupSettings(std::function<void()> hook)
    {
        m_presenter->windows().backupSettings = std::move(hook);
    }
    void setOnOpenScratchpad(std::function<void()> hook) { m_presenter->windows().scratchpad = std::move(hook); }
    // The restore flow the lock screen offers when the drawer would not open.
    void setOnRecoverDrawer(LockScreenController::Recovery hook) { m_lockScreen->setRecovery(std::move(hook)); }

    // Where the key tables plug in: the composition root gives the handlers
    // that read the focused widget.
    using KeyHandlers = KeyRelay::Handlers;
    void setKeyHandlers(KeyHandlers handlers) { m_keys->setHandlers(std::move(handlers)); }

    // Forgets everything decrypted: what every role shows or holds.
    void releasePlaintext();

    // --- The owner's way to the panel
    bool isShown() const { return m_presenter->isShown(); }
    void showSearch(bool automatic) { m_presenter->showSearch(automatic); }
    // The keyring has not answered the launch's opening of the drawer for
    // a while: until the opening lands, the lock screen says pelk waits
    // for it. Nothing once the opening has landed.
    void keyringNotAnswering();

private:
    // Answers what the roles ask of one another beyond their actions.
    class Relay;

    void wire();
    void logLine(const std::string& line) const;

    Store& m_store;
    AppLock& m_lock;
    Environment m_env;
    std::unique_ptr<HUDState> m_state;
    std::unique_ptr<ShortcutHotKey> m_hotKey;
    // Made before the roles and gone after them.
    std::unique_ptr<Relay> m_relay;

    // The roles, made in this order; each holds only those before it, and
    // the relay answers for those after.
    std::unique_ptr<PanelPresenter> m_presenter;
    std::unique_ptr<TopEdgeWatch> m_watch;
    std::unique_ptr<DropController> m_drops;
    std::unique_ptr<EditController> m_edit;
    std::unique_ptr<OnboardingController> m_lessons;
    std::unique_ptr<LockScreenController> m_lockScreen;
    std::unique_ptr<ListController> m_list;
    std::unique_ptr<KeyRelay> m_keys;
};

} // namespace pelk
