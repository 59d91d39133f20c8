#pragma once

#include "app/App/QuitFlow.h"
#include "app/App/StatusMenu.h"
#include "app/App/StatusMenuView.h"
#include "app/Platform/SessionEvents.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/MainQueue.h"

#include <QObject>
#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSystemTrayIcon;
class QWidget;

namespace pelk {

class ActivationPolicy;
class AppLock;
class BackupService;
class QtBackupDialogs;
class ProgressWait;
class DockPresence;
class Application;
class AttachmentActivities;
class Authenticator;
class DragOutContext;
class DragOutStarter;
class Error;
class HUDAssembly;
class KeymapWindowController;
class LaunchKeychain;
class LoginItem;
class LoginItemService;
class Onboarding;
class PasswordCheck;
class PasswordDialog;
class PreviewBridge;
class RecentFileIndex;
class RecentFiles;
class RecentFolderAccess;
class SampleArtist;
class SettingsWindowController;
struct SettingsServices;
class SystemShortcuts;
enum class SettingsTab;
class ShellAutomaticBackup;
namespace BackupFlows {
class LockAdapter;
class SettingsAdapter;
} // namespace BackupFlows
namespace BackupAssembly {
class Automatic;
}
class ShellHUD;
class ShellScratchpad;
class ShellSync;
class ShortcutReminder;
class Store;
class Strings;
class Updater;
class VaultSession;
enum class KeymapSection;

// The application's delegate: builds every long-lived object in the order
// they depend on each other, wires them through their hooks, owns the tray
// item and its menu, and decides how pelk quits. The objects that come with
// later work (the HUD controller, the scratchpad, backups, sync) plug into
// their slots; until then the steps that need them do nothing.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // Replaceable platform steps, so that the logic runs without dialogs.
    struct Platform {
        // Shows why the drawer would not open; true to go on, false to quit.
        // None runs the recovery dialog.
        std::function<bool(const Error& error)> offerRecovery;
        QuitFlow::Ask ask;
    };
    // Its questions are written in the language of `strings`, which
    // outlive it.
    static Platform desktopPlatform(const Strings& strings);

    // `application` (the base services) outlives the delegate.
    AppDelegate(Application& application, Platform platform, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch steps; once, when the event loop is about to run.
    void launch();

    // The backup controls' service; none before launch has built it.
    BackupService* backupService() const { return m_backupService.get(); }

    // Quitting: asks `QuitFlow`, cleans up and leaves the event loop.
    void requestQuit(QuitReason reason);
    // The system is about to power off or log out: stash, then quit.
    void systemQuit(QuitReason reason, SessionEvents::Hold hold = {});
    // Another launch asked for pelk.
    void reopen();

    void perform(StatusAction action);
    void refreshStatusItem();
    void openKeymap(std::optional<KeymapSection> section);
    // 0.2 s later, while the HUD is closed, under the tray icon.
    void showShortcutReminder();
    void closeShortcutReminder();

    KeymapWindowController& keymapWindow() { return *m_keymapWindow; }
    SettingsWindowController& settingsWindow() { return *m_settingsWindow; }
    QMenu* statusMenu() const { return m_menu.get(); }
    StatusAttention attention() const;
    // The launch or an opening of the drawer waits for a keyring call that
    // has gone a second unanswered (what the tray's tooltip says then).
    bool waitsForKeyring() const { return m_saidKeyringWaits; }
    // The clean-up of a quit that the event loop's end skipped (an alert's
    // Quit leaves the loop at once): before `main` calls the keyring off,
    // so that what it saves (the scratchpad's text) still finds its key.
    void finishBeforeExit();

Q_SIGNALS:
    void waitsForKeyringChanged(bool waits);

private:
    // Brings the frontmost standing window forward before a backup dialog.
    void activateFrontmost();
    void installStatusItem();
    void rebuildStatusMenu();
    void menuWillOpen();
    // The main menu's rows as window shortcuts; with `quitOnly`, its quit row alone.
    void installShortcuts(QWidget& window, bool quitOnly = false);
    void scheduleBlink();
    void blink();
    // The launch's parts that need no open drawer (the app lock, the
    // preview, the recent files, the panel), made while the drawer opens.
    struct LaunchParts;
    // With `whileOpening`, the lock waits for the launch's opening to land.
    std::unique_ptr<LaunchParts> makeLaunchParts(bool whileOpening);
    // Opens the drawer once the launch's opening has landed, offering
    // recovery when it will not open (after `failed`); `then` gets whether
    // it opened (the application quits otherwise). The event loop runs
    // meanwhile: the tray, another launch and a quit are answered.
    void unlockAtLaunch(std::function<void()> failed, std::function<void(bool)> then);
    // Reads ahead what the launch's tail reads from the keyring (the
    // backups' writer id, the scratchpad's key); nothing while a read runs.
    void readAheadForLaunch();
    // `then` once the launch's read ahead has landed; the event loop runs
    // meanwhile and the launch counts as waiting (as for its opening).
    void afterReadAhead(std::function<void()> then);
    // While the launch waits for the drawer or its keyring reads, or an
    // unlock or a recovery's "Try Again" waits for the drawer's opening:
    // once a keyring call has gone a second unanswered, says that pelk waits
    // for the keyring (the log, the tray's tooltip), until it lands.
    void watchKeyring();
    // A wait of the launch, or an opening of the drawer, is under way.
    bool opensDrawer() const;
    // The opening landed, the drawer `opened` or not.
    void keyringAnswered(bool opened);
    void tellKeyringWaits();
    // What the launch does once the drawer was offered for unlocking, over
    // the parts made while it opened (none: made now).
    void finishLaunching(const SourceConnections::Registry& connections, bool byHand,
                         std::unique_ptr<LaunchParts> parts);
    void closeHUD(bool preservePendingDrop);
    std::unique_ptr<QWidget> settingsPage(SettingsTab tab);

    Application& m_app;
    Platform m_platform;
    // In dependency order: construction and teardown follow it.
    std::unique_ptr<LaunchKeychain> m_keychain;
    std::unique_ptr<AttachmentActivities> m_activities;
    std::unique_ptr<DragOutStarter> m_dragStarter;
    std::unique_ptr<DragOutContext> m_dragOut;
    std::unique_ptr<SampleArtist> m_sampleArtist;
    std::unique_ptr<SessionEvents> m_sessionEvents;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<class SessionClipboard> m_sessionClipboard;
    std::unique_ptr<VaultSession> m_session;
    std::unique_ptr<PasswordCheck> m_passwordCheck;
    std::unique_ptr<PasswordDialog> m_passwordPrompt;
    std::unique_ptr<Authenticator> m_authenticator;
    std::unique_ptr<LoginItemService> m_loginService;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<Onboarding> m_onboarding;
    std::unique_ptr<AppLock> m_lock;
    std::unique_ptr<PreviewBridge> m_preview;
    // The default list's recently touched files, over the folders the user
    // granted and the desktop's recently-used list.
    std::unique_ptr<RecentFolderAccess> m_recentFolders;
    std::unique_ptr<RecentFileIndex> m_recentIndex;
    std::unique_ptr<RecentFiles> m_recentFiles;
    // What the launch made while it waits for the drawer or its keyring
    // reads (the lock, the panel, ...), until it finishes and takes them.
    std::unique_ptr<LaunchParts> m_launchParts;
    // Filled by later work; empty or null stand-ins until then.
    std::unique_ptr<ShellHUD> m_hud;
    std::unique_ptr<class ScratchpadAssembly> m_scratchpads;
    ShellScratchpad* m_scratchpad = nullptr;
    std::unique_ptr<BackupAssembly::Automatic> m_backup;
    ShellAutomaticBackup* m_automatic = nullptr;
    // The backup and restore flows: their dialogs and the one wait under
    // their progress sheet (both made before the drawer is first opened,
    // for the launch recovery) and the settings' service.
    std::unique_ptr<QtBackupDialogs> m_backupDialogs;
    std::unique_ptr<ProgressWait> m_progressWait;
    std::unique_ptr<BackupFlows::LockAdapter> m_backupLock;
    // Sync before the backup service, which asks it.
    std::unique_ptr<class SyncAssembly> m_syncAssembly;
    ShellSync* m_sync = nullptr;
    std::unique_ptr<BackupService> m_backupService;
    std::unique_ptr<BackupFlows::SettingsAdapter> m_settingsBackup;
    std::unique_ptr<class DelegateQuitSession> m_quitSession;
    std::unique_ptr<QuitFlow> m_quitFlow;
    std::unique_ptr<KeymapWindowController> m_keymapWindow;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<SystemShortcuts> m_systemShortcuts;
    std::unique_ptr<SettingsServices> m_settingsServices;
    std::unique_ptr<ShortcutReminder> m_reminder;
    std::unique_ptr<ActivationPolicy> m_activationPolicy;
    std::unique_ptr<DockPresence> m_dockPresence;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<class StatusIconPresence> m_trayPresence;
    // The tray's menu, which the tray icon only points at.
    StatusMenuView::Owner m_menu;
    // What the tray shows, so that a change that leaves it as it is (most
    // saves) neither draws the icon again nor makes the menu anew.
    std::vector<StatusMenuRow> m_statusRows;
    std::optional<bool> m_statusNotice;
    QPointer<QAction> m_openItem;
    QPointer<QAction> m_openSubtitle;
    QPointer<QAction> m_scratchpadItem;
    MainQueue::Pending m_blinkTimer;
    SessionEvents::Hold m_powerOffHold;
    bool m_launched = false;
    // The launch waits for its drawer's opening.
    bool m_launchWaits = false;
    bool m_saidKeyringWaits = false;
    MainQueue::Pending m_keyringWatch;
    // The launch's panel while its opening waits: the tray's "Open pelk"
    // shows it meanwhile, and it says what the opening waits for.
    HUDAssembly* m_waitingPanel = nullptr;
    // What the tray or another launch asked for meanwhile, done once the
    // launch is over.
    std::optional<StatusAction> m_actionAfterLaunch;
    bool m_reopenAfterLaunch = false;
    bool m_quitting = false;
    // Made when the quit is decided: no dialog shown after it holds it up.
    std::unique_ptr<class QuitDialogCloser> m_quitDialogs;
};

} // namespace pelk
