#include "app/App/HUDAssembly.h"
#include "app/HUD/HUDPanel.h"
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/App/AppDelegate.h"
#include "app/App/ScratchpadAssembly.h"

#include "app/App/BackupAssembly.h"
#include "app/App/BackupFlows.h"
#include "app/App/QuitDialogCloser.h"
#include "app/App/SyncAssembly.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/ProgressWait.h"
#include "app/Services/Sync/SyncService.h"

#include "app/App/Application.h"
#include "app/App/DockPresence.h"
#include "app/App/KeymapWindow.h"
#include "app/App/LaunchKeychain.h"
#include "app/App/SettingsWindow.h"
#include "app/App/StatusIconPresence.h"
#include "app/Platform/LanguageModelProvider.h"
#include "app/Platform/Shortcut.h"
#include "app/Platform/SystemShortcuts.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/SyncRows.h"
#include "app/App/ShortcutReminder.h"
#include "app/App/ShellHUD.h"
#include "app/App/ShellSlots.h"
#include "app/App/StatusIcon.h"
#include "app/App/StatusMenuView.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/ApplyTheme.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/PasswordDialog.h"
#include "app/Design/Widgets/PreviewWindow.h"
#include "app/Design/Widgets/QtSampleArtist.h"
#include "app/Model/PlaintextClipboard.h"
#include "app/Model/Preferences.h"
#include "app/Model/SampleCards.h"
#include "app/Model/Store.h"
#include "app/Model/VaultSession.h"
#include "app/Scratchpad/ScratchpadFile.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Platform/LaunchOrigin.h"
#include "app/Platform/Linux/AutostartLoginItemService.h"
#include "app/Platform/Linux/LogindSessionEvents.h"
#include "app/Platform/Linux/PamPasswordCheck.h"
#include "app/Platform/Linux/RecentFolderScanIndex.h"
#include "app/Platform/Linux/RecentlyUsedList.h"
#include "app/Platform/LoginItem.h"
#include "app/Platform/PasswordAuthenticator.h"
#include "app/Platform/WindowFocus.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutStarter.h"
#include "app/Services/Keymap.h"
#include "app/Services/Onboarding.h"
#include "app/Services/PreviewBridge.h"
#include "app/Services/ReadyNotice.h"
#include "app/Services/RecentFiles.h"
#include "app/Services/Updater.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Platform/DerivationAhead.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Platform/Log.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/VaultSchema.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <span>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

// The vault session's view of the clipboard service.
class SessionClipboard final : public PlaintextClipboard {
public:
    explicit SessionClipboard(ClipboardService& clipboard) : m_clipboard(clipboard) { }
    void releaseFile() override { m_clipboard.releaseFile(); }
    void purgeText() override { m_clipboard.purgeText(); }

private:
    ClipboardService& m_clipboard;
};

// Quitting's view of the drawer.
class DelegateQuitSession final : public QuitSession {
public:
    DelegateQuitSession(VaultSession& session, Store& store) : m_session(session), m_store(store) { }
    void stashWork(bool trackingPowerOff) override { m_session.stashWork(trackingPowerOff); }
    void cancelPowerOffStash() override { m_session.cancelPowerOffStash(); }
    void forgetPowerOffFiles() override { m_session.forgetPowerOffFiles(); }
    std::int64_t filesBeingTakenIn() const override { return static_cast<std::int64_t>(m_store.reservations().size()); }
    void closeForQuit() override
    {
        m_session.stopWatching();
        m_session.lock(LockReason::termination);
        m_session.waitUntilReleased();
    }

private:
    VaultSession& m_session;
    Store& m_store;
};

namespace {

QString userName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// A titled window drawn in the theme the user chose, now and as it changes.
void followTheme(QWidget& window, Preferences& preferences, const DesktopAppearance& appearance)
{
    applyTheme(&window, preferences.theme(), appearance);
    QObject::connect(&preferences, &Preferences::themeChanged, &window,
                     [&window, &appearance](AppTheme theme) { applyTheme(&window, theme, appearance); });
}

std::shared_ptr<const Clock> systemClockHandle()
{
    // The system clock lives for the process; the handle owns nothing.
    return std::shared_ptr<const Clock>(std::shared_ptr<const Clock>(), &SystemClock::shared());
}

} // namespace

AppDelegate::Platform AppDelegate::desktopPlatform(const Strings& strings)
{
    Platform platform;
    platform.ask = [&strings](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("pelk"), title);
        box.setInformativeText(text);
        QPushButton* quit = box.addButton(strings.say("quit"), QMessageBox::AcceptRole);
        box.addButton(strings.say("cancelButton"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == quit;
    };
    return platform;
}

AppDelegate::AppDelegate(Application& application, Platform platform, QObject* parent)
    : QObject(parent)
    , m_app(application)
    , m_platform(std::move(platform))
    , m_loginService(std::make_unique<AutostartLoginItemService>(
          AutostartPlaces::standard(), AutostartLoginItemService::entryProgram(QCoreApplication::applicationFilePath()),
          [](const std::filesystem::path& folder) {
              QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
          }))
    , m_loginItem(std::make_unique<LoginItem>(*m_loginService, application.mainQueue()))
    , m_keymapWindow(std::make_unique<KeymapWindowController>(application.preferences(), application.strings(),
                                                              application.mainQueue()))
    , m_settingsWindow(std::make_unique<SettingsWindowController>(
          application.mainQueue(), application.strings(), application.preferences().uiScale(), *m_loginItem,
          [this](SettingsTab tab) { return settingsPage(tab); }))
    , m_updater(std::make_unique<Updater>())
    , m_reminder(std::make_unique<ShortcutReminder>(application.mainQueue()))
    , m_activationPolicy(std::make_unique<LinuxActivationPolicy>())
    , m_dockPresence(std::make_unique<DockPresence>(
          application.mainQueue(), *m_activationPolicy,
          [] {
              const QWidgetList windows = QApplication::topLevelWidgets();
              return std::vector<QWidget*>(windows.begin(), windows.end());
          },
          WindowFocus::stackingFrontToBack))
{
    connect(m_updater.get(), &Updater::pendingVersionChanged, this, &AppDelegate::refreshStatusItem);
    m_systemShortcuts = std::make_unique<SystemShortcuts>(&ShortcutPolicy::systemShortcuts);
    m_recentFolders = std::make_unique<RecentFolderAccess>(application.preferences().defaults(),
                                                           application.securityScopes(), application.strings());
    const bool nativeWayland = QGuiApplication::platformName().startsWith(u"wayland");
    application.preferences().setTopEdgeOnThisDesktop(!nativeWayland);
    m_settingsServices = std::make_unique<SettingsServices>(SettingsServices{.strings = application.strings(),
                                                                             .layouts = application.keyboardLayouts(),
                                                                             .systemShortcuts = *m_systemShortcuts,
                                                                             .updater = *m_updater,
                                                                             .recentFolders = *m_recentFolders,
                                                                             .mainQueue = application.mainQueue(),
                                                                             .clipboard = &application.clipboard(),
                                                                             .nativeWayland = nativeWayland});
    m_settingsServices->useDesktopDefaults();
    m_settingsWindow->setSidebar([this](SettingsTab tab, std::function<void(SettingsTab)> onSelect) {
        return std::make_unique<SettingsSidebar>(m_app.preferences(), m_app.strings(), tab, std::move(onSelect));
    });
    m_keymapWindow->setOnBuilt([this](QWidget& window) {
        installShortcuts(window);
        followTheme(window, m_app.preferences(), m_app.appearance());
    });
    m_settingsWindow->setOnBuilt([this](QWidget& window) {
        installShortcuts(window);
        followTheme(window, m_app.preferences(), m_app.appearance());
    });
}

struct AppDelegate::LaunchParts {
    // In the order made: the panel goes first.
    std::unique_ptr<AppLock> lock;
    std::unique_ptr<PreviewBridge> preview;
    std::unique_ptr<RecentFileIndex> recentIndex;
    std::unique_ptr<RecentFiles> recentFiles;
    std::unique_ptr<HUDAssembly> hud;
};

AppDelegate::~AppDelegate()
{
    // A quit that skipped the clean-up (the event loop ended otherwise).
    if (m_quitFlow)
        m_quitFlow->willTerminate();
    // The session's hooks reach objects declared after it, which go first:
    // close the drawer while they all live, then let go of the hooks.
    if (m_session) {
        m_session->stopWatching();
        m_session->lock(LockReason::termination);
        m_session->waitUntilReleased();
        m_session->setOnCancelledPowerOff({});
        m_session->setOnPurge({});
        m_session->setOnClose({});
        m_session->setOnRestored({});
        m_session->setOnWalkAway({});
    }
}

std::unique_ptr<QWidget> AppDelegate::settingsPage(SettingsTab tab)
{
    return std::make_unique<SettingsView>(
        m_app.preferences(), m_lock.get(), m_settingsBackup.get(), [this] { m_settingsWindow->restartOnboarding(); },
        *m_loginItem, true, tab, *m_settingsServices);
}

void AppDelegate::launch()
{
    if (m_launched)
        return;
    m_launched = true;
    MainQueue& queue = m_app.mainQueue();
    Preferences& preferences = m_app.preferences();
    const Clock& clock = SystemClock::shared();

    // The drawer keeps to its owner from the start, whatever the umask.
    (void)::mkdir(m_app.paths().drawer.c_str(), 0700);
    m_keychain = std::make_unique<LaunchKeychain>(std::make_unique<SecretServiceKeychain>());
    // The drawer's admission table, shared with the backup jobs.
    const SourceConnections::Registry connections;
    VaultSession::Drawer drawer{m_app.paths().drawer, KeyManager(*m_keychain),
                                VaultSchema::Plan::current(systemClockHandle()), connections,
                                m_app.paths().temporaryRoot};
    // The drawer opens on a thread of its own, begun before anything else
    // of the launch (the session's collaborators, the system bus) and
    // taken up by the session; the unlock below waits for it. With the app
    // lock asking first it stays shut until the lock is passed.
    m_passwordCheck = std::make_unique<PamPasswordCheck>();
    const bool opensNow = AppLock::opensAtLaunch(preferences, PasswordAuthenticator::availabilityOf(*m_passwordCheck));
    auto opening = opensNow ? VaultSession::beginOpening(drawer, clock) : nullptr;
    // No page key is kept for a drawer the app lock keeps shut.
    if (!opensNow)
        DerivationAhead::drop();

    m_activities = std::make_unique<AttachmentActivities>(queue, clock, m_app.strings());
    m_sampleArtist = std::make_unique<QtSampleArtist>();
    m_sessionEvents =
        std::make_unique<LogindSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    m_store =
        std::make_unique<Store>(clock, m_app.strings(), queue, m_activities.get(), AttachmentThumbnails::factory());
    m_store->setSeeding(SampleCards::seeding(*m_sampleArtist, clock));
    m_sessionClipboard = std::make_unique<SessionClipboard>(m_app.clipboard());
    m_session = std::make_unique<VaultSession>(std::move(drawer), clock, m_app.strings(), *m_store, *m_sessionClipboard,
                                               *m_sessionEvents, m_activities.get());
    m_session->takeOpening(std::move(opening));
    // An unlock from the lock screen, or a recovery's "Try Again", waits for
    // the drawer through the event loop: the tray says when its keyring
    // does not answer.
    connect(m_session.get(), &VaultSession::openingBegan, this, &AppDelegate::watchKeyring);

    m_dragStarter = std::make_unique<DragOutStarter>();
    m_dragOut = std::make_unique<DragOutContext>(queue, *m_activities, *m_dragStarter);
    // The cache is the open drawer's, remade at every unlock and gone while
    // locked, so each drag asks the store afresh.
    m_dragOut->setThumbnails([store = m_store.get()](const StashAttachment& attachment, QSize points) {
        const auto cache = std::dynamic_pointer_cast<AttachmentThumbnails>(store->thumbnails());
        if (!cache)
            return QImage();
        return cache->cachedImage(attachment.id, QSizeF(points)).value_or(QImage());
    });
    m_passwordPrompt = std::make_unique<PasswordDialog>(m_app.strings());
    // The dialog lays itself out afresh at each request, at its own scale.
    DesignContext::attach(m_passwordPrompt.get())->setScale(preferences.uiScale());
    m_authenticator = std::make_unique<PasswordAuthenticator>(*m_passwordCheck, *m_passwordPrompt, queue,
                                                              *m_sessionEvents, userName());

    const LaunchOrigin origin =
        LaunchOrigin::current(LaunchOrigin::gather(QCoreApplication::arguments(), QDBusConnection::systemBus()), clock,
                              LaunchOrigin::systemLog);
    QThreadPool::globalInstance()->start(
        [root = m_app.paths().temporaryRoot] { VaultAttachmentStore::sweepAbandonedMaterializations(root); });

    installStatusItem();
    m_dockPresence->start();
    connect(&preferences, &Preferences::languageChanged, this, [this] {
        QPointer<AppDelegate> self = this;
        m_app.mainQueue().post([self] {
            if (!self)
                return;
            self->rebuildStatusMenu();
            self->m_keymapWindow->retitle();
            // The reminder bubble's sentence is in the language it was
            // shown in: stale now, as after a new chord.
            self->closeShortcutReminder();
        });
    });
    m_settingsWindow->follow(preferences);

    connect(&preferences, &Preferences::uiScaleChanged, this, [this](double scale) {
        m_keymapWindow->rescale();
        if (m_passwordPrompt)
            DesignContext::attach(m_passwordPrompt.get())->setScale(scale);
    });
    // The titles name a chord only while it works: a registration that
    // fails or comes back renames it at once, menu open or not.
    connect(&preferences, &Preferences::hotKeyProblemChanged, this, &AppDelegate::menuWillOpen);
    connect(&preferences, &Preferences::scratchpadHotKeyProblemChanged, this, &AppDelegate::menuWillOpen);
    // The reminder bubble names the panel's chord as it stood when shown: a
    // newly chosen chord makes it stale.
    connect(&preferences, &Preferences::hotKeyCodeChanged, this, &AppDelegate::closeShortcutReminder);
    connect(&preferences, &Preferences::hotKeyModifiersChanged, this, &AppDelegate::closeShortcutReminder);

    m_onboarding = std::make_unique<Onboarding>(preferences, *m_loginItem);
    m_onboarding->setDrawerSource([store = m_store.get()] { return Onboarding::drawerOf(*store); });
    m_session->setOnRestored([onboarding = QPointer<Onboarding>(m_onboarding.get())] {
        if (onboarding)
            onboarding->drawerDidChange(Onboarding::DrawerChange::restored);
    });

    m_backupDialogs = std::make_unique<QtBackupDialogs>(
        queue, m_app.strings(),
        QtBackupDialogs::Shell{.activate = [this] { activateFrontmost(); },
                               .presenceRefresh = [this] { m_dockPresence->refresh(); }});
    m_progressWait = std::make_unique<ProgressWait>(m_app.securityScopes());
    m_session->setMakeProgress(BackupFlows::commitSheet(queue, m_app.strings(), [this] { m_dockPresence->refresh(); }));

    m_quitSession = std::make_unique<DelegateQuitSession>(*m_session, *m_store);
    m_quitFlow = std::make_unique<QuitFlow>(m_quitSession.get(), m_app.strings(), m_platform.ask);
    // A power-off is taken from here on, the drawer's opening still under
    // way or not.
    connect(m_sessionEvents.get(), &SessionEvents::powerOffAnnounced, this,
            [this](SessionEvents::Hold hold) { systemQuit(QuitReason::shutDown, std::move(hold)); });

    const bool byHand = origin == LaunchOrigin::byHand;
    // What the backups and the scratchpad read from the keyring once the
    // drawer is offered is read while it opens, or while the lock screen
    // waits; the rest of the launch waits for it through the event loop.
    readAheadForLaunch();
    if (!opensNow) {
        // The lock screen needs no keyring: it is there at once, and the
        // launch by hand shows it (and asks for the password) while the
        // backups and the scratchpad wait for their keyring reads.
        m_launchParts = makeLaunchParts(false);
        // The tray's "Open pelk" shows it meanwhile, as the hot key does.
        m_waitingPanel = m_launchParts->hud.get();
        auto shown = std::make_shared<bool>(false);
        QPointer<AppDelegate> self = this;
        if (byHand) {
            queue.postAfter(MainQueue::Seconds(0.4), [self, shown] {
                if (!self || !self->m_launchParts || !self->m_launchWaits)
                    return;
                *shown = true;
                self->m_launchParts->hud->showSearch(false);
            });
        }
        return afterReadAhead([self, connections, byHand, shown] {
            if (self)
                self->finishLaunching(connections, byHand && !*shown, std::exchange(self->m_launchParts, nullptr));
        });
    }
    // The main thread makes the panel and what it needs while the drawer
    // opens; the rest waits for the drawer, through the event loop.
    m_launchParts = makeLaunchParts(true);
    QPointer<AppDelegate> self = this;
    unlockAtLaunch(
        [self] {
            // A recovery offered goes first, with nothing of the launch
            // behind it: what was made goes, and is made again after it.
            if (!self)
                return;
            self->m_waitingPanel = nullptr;
            self->m_launchParts.reset();
            self->m_session->setOnWalkAway({});
        },
        [self, connections, byHand](bool open) {
            if (!self || !open)
                return;
            self->afterReadAhead([self, connections, byHand] {
                if (self)
                    self->finishLaunching(connections, byHand, std::exchange(self->m_launchParts, nullptr));
            });
        });
}

void AppDelegate::readAheadForLaunch()
{
    const std::string account(KeyManager::defaultAccount);
    const std::string service(KeyManager::defaultService);
    m_keychain->readAhead(
        {{service, BackupAssembly::writerAccount(account)}, {service, ScratchpadFile::keyAccount(account)}});
}

void AppDelegate::afterReadAhead(std::function<void()> then)
{
    // Read again after a recovery, which forgot what was read.
    readAheadForLaunch();
    m_launchWaits = true;
    watchKeyring();
    QPointer<AppDelegate> self = this;
    m_keychain->whenReadAhead([self, &queue = m_app.mainQueue(), then = std::move(then)] {
        queue.post([self, then] {
            if (!self || !self->m_launchWaits || self->m_quitting)
                return;
            self->keyringAnswered(true);
            then();
        });
    });
}

std::unique_ptr<AppDelegate::LaunchParts> AppDelegate::makeLaunchParts(bool whileOpening)
{
    MainQueue& queue = m_app.mainQueue();
    Preferences& preferences = m_app.preferences();
    const Clock& clock = SystemClock::shared();

    auto parts = std::make_unique<LaunchParts>();
    parts->lock = std::make_unique<AppLock>(
        *m_session, preferences, m_app.strings(), *m_authenticator, queue,
        [&strings = m_app.strings()](const Error& error) {
            return AppLock::Recovery{Recovery::sentence(strings, error), Recovery::isRecoverable(error)};
        },
        whileOpening ? AppLock::Start::opening : AppLock::Start::session);
    // The preview stands in front of the panel, in the panel's theme.
    parts->preview = std::make_unique<PreviewBridge>([&app = m_app] {
        auto window = std::make_unique<PreviewWindow>(app.strings());
        followTheme(*window, app.preferences(), app.appearance());
        return window;
    });
    parts->recentIndex = std::make_unique<RecentFolderScanIndex>(queue, RecentlyUsedList::standardLocation());
    parts->recentFiles =
        std::make_unique<RecentFiles>(preferences, *m_recentFolders, *parts->recentIndex, queue, clock, m_app.paths());

    // The hooks below reach the backups and sync, made later, only when used.
    parts->hud = std::make_unique<HUDAssembly>(
        m_app, HUDAssembly::Services{*m_store, *parts->lock, *m_session, *m_sessionEvents, *m_onboarding,
                                     *parts->preview, *m_activities, *m_dragOut, *parts->recentFiles, *m_loginItem,
                                     [this] { return m_syncAssembly && m_syncAssembly->service().isEnabled(); }});
    HUDController& controller = parts->hud->controller();
    controller.setOnOpenSettings([this] { perform(StatusAction::openSettings); });
    controller.setOnOpenBackupSettings([this] { perform(StatusAction::openBackupSettings); });
    controller.setOnOpenKeymap([this](KeymapSection section) { openKeymap(section); });
    controller.setOnRecoverDrawer([this](std::function<void(bool)> then) {
        if (!m_backupService)
            return then(false);
        m_backupService->recoverDrawer(std::move(then));
    });
    controller.setOnOpenScratchpad([this] {
        if (m_scratchpad)
            m_scratchpad->show();
    });
    // The panel's key tables answer Ctrl+, and Ctrl+/ themselves; quitting
    // is the main menu's, which the panel has no other way to reach.
    installShortcuts(parts->hud->panel(), true);
    if (whileOpening)
        m_waitingPanel = parts->hud.get();
    return parts;
}

void AppDelegate::finishLaunching(const SourceConnections::Registry& connections, bool byHand,
                                  std::unique_ptr<LaunchParts> parts)
{
    MainQueue& queue = m_app.mainQueue();
    Preferences& preferences = m_app.preferences();
    const Clock& clock = SystemClock::shared();

    // The launch's panel waits no more: it is the session's from here on.
    m_waitingPanel = nullptr;
    if (parts)
        parts->lock->openingLanded();
    else
        parts = makeLaunchParts(false);
    m_lock = std::move(parts->lock);
    m_preview = std::move(parts->preview);
    m_recentIndex = std::move(parts->recentIndex);
    m_recentFiles = std::move(parts->recentFiles);

    // After the drawer was offered for unlocking.
    m_backup = std::make_unique<BackupAssembly::Automatic>(
        BackupAssembly::Automatic::Inputs{queue, clock, m_app.strings(), *m_keychain, preferences, *m_sessionEvents,
                                          *m_session, m_app.paths(), connections});
    m_automatic = m_backup.get();
    m_quitFlow->setAutomaticBackup(m_automatic);
    m_syncAssembly = std::make_unique<SyncAssembly>(
        SyncAssembly::Inputs{queue, clock, m_app.strings(), *m_keychain, preferences, *m_lock, *m_session, *m_store,
                             *m_sessionEvents, m_backup->automaticBackup(), m_app.paths(), connections});
    m_sync = m_syncAssembly.get();
    SyncService::Callbacks& syncCalls = m_syncAssembly->service().callbacks();
    syncCalls.samples = [store = m_store.get()] {
        const auto& files = store->seededFileIDs();
        return std::pair(store->seededCardIDs(), std::set<Uuid>(files.begin(), files.end()));
    };
    syncCalls.onJoined = [onboarding = QPointer<Onboarding>(m_onboarding.get())] {
        if (onboarding)
            onboarding->drawerDidChange(Onboarding::DrawerChange::joinedSync);
    };
    // Sync's alerts and its folder reads go through the backup flows' dialogs
    // and their one waiting sheet.
    syncCalls.tell = [dialogs = m_backupDialogs.get(), &strings = m_app.strings()](const QString& title,
                                                                                   const QString& message) {
        RestoreFlow::report(strings, *dialogs, title, message);
    };
    syncCalls.reading = [dialogs = m_backupDialogs.get(), wait = m_progressWait.get(), &strings = m_app.strings(),
                         &queue](const std::filesystem::path& folder, std::function<Status()> job,
                                 std::function<void(Status)> then) {
        wait->begin<void>(queue, *dialogs, strings.say("folderCheckTitle"), strings.say("folderCheckDetail"), folder,
                          {}, {}, std::move(job), std::move(then));
    };
    syncCalls.setUpSheet = [dialogs = m_backupDialogs.get()](
                               const QString& title, const QString& detail) -> std::shared_ptr<DelayedProgress> {
        return dialogs->makeSheet(title, detail, false);
    };
    m_backupLock = std::make_unique<BackupFlows::LockAdapter>(*m_lock, *m_session);
    m_backupService = std::make_unique<BackupService>(
        BackupService::Services{.strings = m_app.strings(),
                                .sync = m_syncAssembly->service(),
                                .questions = BackupService::dialogQuestions(m_app.strings(), *m_backupDialogs),
                                .lock = *m_backupLock,
                                .dialogs = *m_backupDialogs,
                                .progressWait = *m_progressWait,
                                .securityScopes = m_app.securityScopes(),
                                .mainQueue = queue,
                                .clock = clock,
                                .stageSnapshot = BackupFlows::stageSnapshot(m_backup->registry()),
                                .terminate = [] { QCoreApplication::exit(0); }},
        m_backup->automaticBackup());
    m_settingsBackup = std::make_unique<BackupFlows::SettingsAdapter>(
        *m_backupService, *m_lock, &m_backup->automaticBackup(), *m_backupDialogs, m_app.strings());
    m_settingsServices->syncRows = [&sync = m_syncAssembly->service(), &strings = m_app.strings(),
                                    &queue](QWidget* parent, double scale) -> QWidget* {
        return SyncRows::over(sync, strings, queue, scale, parent);
    };

    const bool prepared = m_session->isUnlocked() && m_onboarding->prepare(Onboarding::drawerOf(*m_store));

    std::unique_ptr<HUDAssembly> hud = std::move(parts->hud);
    // The key map lists the model's key only where the capture screen has
    // a model to ask.
    m_keymapWindow->model().setAbilities(KeymapAbilities{
        .languageModel = hud->languageModel().availability() == LanguageModelProvider::Availability::available});
    DropController& drops = hud->controller().drops();
    m_scratchpads = std::make_unique<ScratchpadAssembly>(
        m_app,
        ScratchpadAssembly::Services{
            *m_keychain, *m_store, *m_lock, *m_session, *hud, [this](KeymapSection section) { openKeymap(section); },
            ScratchpadAssembly::PanelHandOver{
                [&drops](const QString& text, const Uuid& handOver, std::function<void()> refused) {
                    drops.keepScratchpadText(text, handOver, std::move(refused));
                },
                [&drops](const QString& text, std::function<void()> refused, std::function<void(bool)> done) {
                    drops.putScratchpadTextInScratch(text, std::move(refused), std::move(done));
                }}});
    m_scratchpad = m_scratchpads.get();
    drops.setOnScratchpadTextLanded(
        [scratchpads = m_scratchpads.get()](const std::vector<Uuid>& handOvers) { scratchpads->landed(handOvers); });
    m_quitFlow->setScratchpad(m_scratchpad);
    m_hud = std::move(hud);
    m_session->setOnRestored([onboarding = QPointer<Onboarding>(m_onboarding.get()), this] {
        if (m_automatic)
            m_automatic->drawerWasRestored();
        if (onboarding)
            onboarding->drawerDidChange(Onboarding::DrawerChange::restored);
    });

    m_onboarding->setOnShortcutReminder([this] { showShortcutReminder(); });
    m_settingsWindow->setOnRestartOnboarding([this] {
        closeShortcutReminder();
        if (m_hud && m_lock && !m_lock->isLocked() && m_onboarding) {
            m_onboarding->restart();
            if (m_hud->isShown())
                m_onboarding->panelOpened(true, true);
            m_hud->showSearch(true);
        }
    });

    m_session->setOnCancelledPowerOff([this] { m_quitFlow->powerOffCancelled(); });
    m_session->setOnPurge([this] {
        if (m_preview)
            m_preview->dismiss();
        if (m_hud)
            m_hud->releaseHeldFiles();
    });
    m_session->setOnClose([this] {
        if (m_hud)
            m_hud->releasePlaintext();
    });

    connect(m_store.get(), &Store::liveCardsChanged, this, &AppDelegate::refreshStatusItem);
    connect(m_store.get(), &Store::overwrittenChanged, this, &AppDelegate::refreshStatusItem);
    if (m_backup)
        connect(&m_backup->automaticBackup(), &AutomaticBackup::attentionChanged, this,
                &AppDelegate::refreshStatusItem);
    if (m_syncAssembly) {
        connect(&m_syncAssembly->service(), &SyncService::problemsChanged, this, &AppDelegate::refreshStatusItem);
        connect(&m_syncAssembly->service(), &SyncService::restoreNoticeChanged, this, &AppDelegate::refreshStatusItem);
    }
    refreshStatusItem();

    if (prepared || byHand) {
        QPointer<AppDelegate> self = this;
        queue.postAfter(MainQueue::Seconds(0.4), [self, prepared] {
            if (self && self->m_hud)
                self->m_hud->showSearch(prepared);
        });
    }
    m_keychain->forget();
    if (!sendReadyNotice())
        logLine("could not tell the service manager that start-up is over");
    if (const auto action = std::exchange(m_actionAfterLaunch, std::nullopt))
        perform(*action);
    if (std::exchange(m_reopenAfterLaunch, false))
        reopen();
}

void AppDelegate::unlockAtLaunch(std::function<void()> failed, std::function<void(bool)> then)
{
    m_launchWaits = true;
    watchKeyring();
    QPointer<AppDelegate> self = this;
    m_session->unlockWhenOpened(
        m_app.mainQueue(), true,
        [self, failed = std::move(failed), then = std::move(then)](const Status& opened) mutable {
            if (!self)
                return;
            self->keyringAnswered(opened.ok());
            if (opened)
                return then(true);
            logFailure("the drawer did not open", opened.error());
            failed();
            // The recovery may change the keyring: what comes after reads it
            // anew.
            self->m_keychain->forget();
            auto recovered = [then = std::move(then), &queue = self->m_app.mainQueue()](bool open) {
                if (!open)
                    queue.post([] { QCoreApplication::exit(0); });
                then(open);
            };
            if (self->m_platform.offerRecovery)
                return recovered(self->m_platform.offerRecovery(opened.error()));
            BackupFlows::offerRecovery(
                self->m_app.strings(), opened.error(), *self->m_backupDialogs, *self->m_progressWait,
                self->m_app.mainQueue(), *self->m_session, *self->m_keychain,
                [self] {
                    if (self)
                        SyncService::forget(std::string(KeyManager::defaultAccount), self->m_app.defaults(),
                                            *self->m_keychain);
                },
                [] { QCoreApplication::exit(0); }, std::move(recovered));
        });
}

bool AppDelegate::opensDrawer() const { return m_launchWaits || (m_session && m_session->isOpening()); }

void AppDelegate::watchKeyring()
{
    // One watch at a time: a new one replaces the last.
    m_keyringWatch.cancel();
    QPointer<AppDelegate> self = this;
    m_keyringWatch = m_app.mainQueue().postAfter(MainQueue::Seconds(1), [self] {
        if (!self)
            return;
        // An unlock's or a recovery's opening has landed.
        if (!self->opensDrawer())
            return self->keyringAnswered(true);
        // A keyring answers in milliseconds; one that has not for a second
        // waits for its user, or is stuck.
        const auto since = self->m_keychain->busySince();
        if (!self->m_saidKeyringWaits && since
            && std::chrono::steady_clock::now() - *since >= std::chrono::seconds(1)) {
            self->m_saidKeyringWaits = true;
            logLine("the keyring is not answering; pelk opens the drawer once it does");
            if (self->m_tray)
                self->m_tray->setToolTip(self->m_app.strings().say("keyringNotAnswering"));
            if (self->m_waitingPanel)
                self->m_waitingPanel->controller().keyringNotAnswering();
            Q_EMIT self->waitsForKeyringChanged(true);
        }
        self->watchKeyring();
    });
}

void AppDelegate::keyringAnswered(bool opened)
{
    m_launchWaits = false;
    m_keyringWatch.cancel();
    if (!std::exchange(m_saidKeyringWaits, false))
        return;
    // A failure says itself next.
    if (opened)
        logLine("the keyring answered");
    if (m_tray)
        m_tray->setToolTip(QStringLiteral("pelk"));
    Q_EMIT waitsForKeyringChanged(false);
}

void AppDelegate::tellKeyringWaits()
{
    if (m_saidKeyringWaits && m_tray)
        m_tray->showMessage(QStringLiteral("pelk"), m_app.strings().say("keyringNotAnswering"));
}

// --- Tray item and menus

StatusAttention AppDelegate::attention() const
{
    StatusAttention attention;
    if (m_automatic)
        attention.backupMessage = m_automatic->attentionMessage();
    if (m_sync) {
        attention.syncPasswordChangedElsewhere = m_sync->passwordChangedElsewhere();
        attention.restoreNotice = m_sync->restoreNotice();
    }
    attention.overwrittenValues = m_store && m_store->cardWithOverwritten() != nullptr;
    attention.pendingVersion = m_updater->pendingVersion();
    return attention;
}

void AppDelegate::installStatusItem()
{
    m_trayPresence = std::make_unique<StatusIconPresence>(
        m_app.mainQueue(), [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        [](const std::string& line) { logLine(line); });
    m_trayPresence->start();
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setToolTip(QStringLiteral("pelk"));
    m_tray->setIcon(StatusIcon::icon(false, false));
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            perform(StatusAction::openHUD);
    });
    rebuildStatusMenu();
    m_tray->show();
    scheduleBlink();
}

void AppDelegate::rebuildStatusMenu()
{
    if (!m_tray)
        return;
    m_statusRows = StatusMenu::rows(m_app.strings(), attention(), m_updater->hasController());
    StatusMenuView::Items items;
    QMenu* menu = StatusMenuView::make(
        m_statusRows, [this](StatusAction action) { perform(action); }, items);
    m_openItem = items.open;
    m_openSubtitle = items.subtitle;
    m_scratchpadItem = items.scratchpad;
    connect(menu, &QMenu::aboutToShow, this, &AppDelegate::menuWillOpen);
    m_menu.replace(menu);
    // Titles complete even for hosts that never announce the opening.
    menuWillOpen();
    m_tray->setContextMenu(menu);
}

void AppDelegate::menuWillOpen()
{
    StatusMenuView::complete(m_app.strings(), {m_openItem, m_openSubtitle, m_scratchpadItem}, m_app.preferences());
}

void AppDelegate::refreshStatusItem()
{
    if (!m_tray)
        return;
    const StatusAttention now = attention();
    if (m_statusNotice != now.any()) {
        m_statusNotice = now.any();
        m_tray->setIcon(StatusIcon::icon(now.any(), false));
    }
    if (StatusMenu::rows(m_app.strings(), now, m_updater->hasController()) != m_statusRows)
        rebuildStatusMenu();
}

void AppDelegate::scheduleBlink()
{
    m_blinkTimer.cancel();
    const std::uint64_t r = QRandomGenerator::global()->generate64() % (StatusIcon::blinkDrawLimit + 1);
    QPointer<AppDelegate> self = this;
    m_blinkTimer = m_app.mainQueue().postAfter(MainQueue::Seconds(StatusIcon::blinkInterval(r)), [self] {
        if (self)
            self->blink();
    });
}

void AppDelegate::blink()
{
    if (m_app.appearance().reducedMotion() || !m_tray) {
        scheduleBlink();
        return;
    }
    const bool notice = attention().any();
    m_tray->setIcon(StatusIcon::icon(notice, true));
    QPointer<AppDelegate> self = this;
    m_app.mainQueue().postAfter(MainQueue::Seconds(0.14), [self] {
        if (!self)
            return;
        if (self->m_tray)
            self->m_tray->setIcon(StatusIcon::icon(self->attention().any(), false));
        self->scheduleBlink();
    });
}

void AppDelegate::installShortcuts(QWidget& window, bool quitOnly)
{
    // No menu bar: the main menu's rows are shortcuts of each of our windows
    // (of the window only, so that two open windows never both claim them).
    struct MainMenuRow {
        const char* key;
        StatusAction action;
    };
    static constexpr MainMenuRow rows[] = {
        {"Q", StatusAction::quit}, {",", StatusAction::openSettings}, {"/", StatusAction::openKeymap}};
    for (const MainMenuRow& row : std::span(rows).first(quitOnly ? 1 : std::size(rows))) {
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QLatin1String(row.key)));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, which = row.action] { perform(which); });
        window.addAction(action);
    }
}

void AppDelegate::closeHUD(bool preservePendingDrop)
{
    if (m_hud)
        m_hud->dismiss(false, preservePendingDrop);
}

void AppDelegate::openKeymap(std::optional<KeymapSection> section)
{
    closeHUD(true);
    m_keymapWindow->show(section);
}

void AppDelegate::perform(StatusAction action)
{
    // The panel made for the launch says what its opening waits for, and
    // shows the cards itself once the opening lands.
    if (m_launchWaits && action == StatusAction::openHUD && m_waitingPanel)
        return m_waitingPanel->showSearch(false);
    // Until the launch's drawer opens only a quit is done at once; the
    // last other request waits for the launch's end.
    if (m_launchWaits && action != StatusAction::quit) {
        m_actionAfterLaunch = action;
        return tellKeyringWaits();
    }
    switch (action) {
    case StatusAction::none:
        return;
    case StatusAction::openHUD:
        if (m_hud)
            m_hud->showSearch(false);
        return;
    case StatusAction::openScratchpad:
        if (m_scratchpad)
            m_scratchpad->show();
        return;
    case StatusAction::lockNow:
        if (m_hud) {
            m_hud->lockNow();
        } else if (m_lock) {
            if (m_lock->authenticationAvailability() == AuthenticationAvailability::noPassword)
                m_lock->announce(AppLock::ShutCause::byHand);
            else
                m_lock->lock(AppLock::ShutCause::byHand);
        }
        return;
    case StatusAction::checkForUpdates:
        // No update framework on Linux: nothing to ask.
        closeHUD(false);
        return;
    case StatusAction::openSettings:
        closeHUD(false);
        m_settingsWindow->show(m_automatic && m_automatic->attentionMessage()
                                   ? std::optional<SettingsTab>(SettingsTab::files)
                                   : std::nullopt);
        return;
    case StatusAction::openBackupSettings:
        closeHUD(false);
        m_settingsWindow->show(SettingsTab::files);
        return;
    case StatusAction::openKeymap:
        openKeymap(std::nullopt);
        return;
    case StatusAction::adoptSyncPassword:
        closeHUD(false);
        if (m_sync)
            m_sync->adoptPasswordInteractively();
        return;
    case StatusAction::showSyncRestore:
        closeHUD(false);
        if (m_sync)
            m_sync->showRestoreNotice();
        return;
    case StatusAction::showOverwritten:
        if (m_hud)
            m_hud->openOverwritten();
        return;
    case StatusAction::quit:
        requestQuit(QuitReason::none);
        return;
    }
}

// --- Shortcut reminder

void AppDelegate::showShortcutReminder()
{
    QPointer<AppDelegate> self = this;
    m_app.mainQueue().postAfter(MainQueue::Seconds(0.2), [self] {
        if (!self || !self->m_hud || self->m_hud->isShown() || !self->m_tray)
            return;
        const QRect tray = self->m_tray->geometry();
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        self->m_reminder->show(self->m_app.strings().onboardingShortcutReminder(
                                   self->m_app.preferences().shortcutText(ShortcutPolicy::Target::panel)),
                               tray.isValid() ? std::optional<QRect>(tray) : std::nullopt, screen->availableGeometry());
        // In the theme of the panel it names, before its first paint.
        if (ShortcutReminderPanel* panel = self->m_reminder->panel())
            applyTheme(panel, self->m_app.preferences().theme(), self->m_app.appearance());
    });
}

void AppDelegate::closeShortcutReminder() { m_reminder->close(); }

// --- Quit, power-off, reopen

void AppDelegate::requestQuit(QuitReason reason)
{
    if (m_quitting)
        return;
    if (m_quitFlow && !m_quitFlow->shouldTerminate(reason))
        return;
    m_quitting = true;
    // The clean-up closes the drawer, which waits for an opening under way
    // (the launch's, an unlock's, a recovery's): the keyring calls it waits
    // on end now. What the clean-up saves needs no keyring then: the
    // scratchpad holds its key once it has read it.
    if (opensDrawer())
        SecretServiceKeychain::callOff();
    if (m_quitFlow)
        m_quitFlow->willTerminate();
    // The system waited for the clean-up; now it may go on.
    m_powerOffHold.release();
    // After the clean-up, which may show its progress: from here on a
    // dialog, whether up now or opened by what runs before the main loop
    // returns, ends as if dismissed.
    m_quitDialogs = std::make_unique<QuitDialogCloser>();
    QCoreApplication::exit(0);
}

void AppDelegate::finishBeforeExit()
{
    // A first save stores a new key: not while the keyring holds an opening
    // up, which a quit calls off.
    if (m_scratchpad && !opensDrawer())
        (void)m_scratchpad->saveNow();
}

void AppDelegate::systemQuit(QuitReason reason, SessionEvents::Hold hold)
{
    if (m_quitting)
        return;
    m_powerOffHold = std::move(hold);
    if (m_quitFlow)
        m_quitFlow->powerOffAnnounced();
    requestQuit(reason);
}

void AppDelegate::activateFrontmost()
{
    if (QWidget* front = m_dockPresence->frontmostStanding()) {
        front->raise();
        front->activateWindow();
    }
}

void AppDelegate::reopen()
{
    if (m_launchWaits) {
        m_reopenAfterLaunch = true;
        return tellKeyringWaits();
    }
    closeShortcutReminder();
    if (QWidget* front = m_dockPresence->frontmostStanding()) {
        // Minimised by the user or not, the window comes back to the front.
        front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        front->showNormal();
        front->raise();
        front->activateWindow();
    } else if (m_hud) {
        m_hud->showSearch(false);
    }
}

} // namespace pelk
