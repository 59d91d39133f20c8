/*
 * Builds the panel's roles, ties them together and passes the desktop's signals on to them. The
 * constructor makes the state, then the relay, then the roles, each after those it takes by
 * reference; what an earlier role needs of a later one goes through the relay. wire() runs last:
 * it sets the first rows, makes the hot key and connects the store, lock, preferences, screens and
 * pointer. Lock, interface size and language changes wait for the next turn of the main queue.
 */
#include "app/HUD/Roles/HUDController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/DroppedItems.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ShortcutHotKey.h"
#include "app/Services/RecentFileList.h"

#include "core/Platform/Log.h"

namespace pelk {

// What the roles ask of one another beyond their actions, mostly of roles
// made after them, answered from the composer's roles.
class HUDController::Relay final : public PanelPresenter::Host,
                                   public TopEdgeWatch::Peers,
                                   public DropController::Peers,
                                   public ListController::Peers {
public:
    // Keeps only the controller and looks the role up at each call, which is why the relay can be
    // made before the roles. Until a role exists, a call that leads to it must not be made.
    explicit Relay(HUDController& hud) : m_hud(hud) { }

    // --- PanelPresenter::Host
    bool openedByHover() const override { return m_hud.m_watch->openedByHover(); }
    void openedOnPurpose() override { m_hud.m_watch->openedOnPurpose(); }
    void stopHoverWatch() override { m_hud.m_watch->stopHoverWatch(); }
    void noteTyping() override
    {
        m_hud.m_watch->noteActivity();
        m_hud.m_watch->noteUserInteraction();
    }
    void noteInteraction() override { m_hud.m_watch->noteInteraction(); }
    void updatePointerWatch() override { m_hud.m_watch->updatePointerWatch(); }
    void panelOpened(bool deliberate, bool automatic) override { m_hud.m_lessons->panelOpened(deliberate, automatic); }
    void panelClosing() override
    {
        // The lessons hear of a closing at this first stage, although their method is named
        // panelClosed; the drops hear at the second stage, and the watch at both.
        m_hud.m_lessons->panelClosed();
        m_hud.m_watch->panelClosing();
    }
    void panelClosed() override
    {
        m_hud.m_drops->panelClosed();
        m_hud.m_watch->panelClosed();
    }
    void stopReading() override
    {
        m_hud.m_list->cancelPendingLease();
        m_hud.m_edit->stopModelRead();
    }
    void beginUnlock() override { m_hud.m_lockScreen->beginUnlock(); }
    double lessonsHeight() const override { return m_hud.m_lessons->onboardingHeight(); }
    std::optional<HUDScreen> dropResumePoint() const override { return m_hud.m_drops->dropResumePoint(); }
    void forgetDropResumePoint() override { m_hud.m_drops->forgetDropResumePoint(); }
    void placeDropCatcher() override { m_hud.m_drops->placeDropCatcher(); }
    bool previewIsVisible() const override { return m_hud.m_list->previewIsVisible(); }
    std::optional<HUDRow> selectedRow() const override { return m_hud.m_list->selectedRow(); }
    void replaceRowsKeepingIndex(HUDRowList rows) override { m_hud.m_list->replaceRowsKeepingIndex(std::move(rows)); }
    void showTrash() override { m_hud.m_list->showTrash(); }
    void showTemplates() override { m_hud.m_edit->showTemplates(); }

    // --- PanelPresenter::Host, TopEdgeWatch::Peers, DropController::Peers
    bool isDraggingOut() const override { return m_hud.m_list->isDraggingOut(); }

    // --- TopEdgeWatch::Peers
    void carriedToTopEdge(const ScreenInfo& screen) override { m_hud.m_drops->prepareForDrop(screen); }
    bool droppedAtTopEdge(const DroppedItems& items, const ScreenInfo& screen) override
    {
        // A drop prepares for itself, so it does not depend on an earlier carriedToTopEdge for the
        // same screen.
        m_hud.m_drops->prepareForDrop(screen);
        return m_hud.m_drops->receiveDrop(items);
    }
    void carryEnded() override { m_hud.m_drops->carryEnded(); }

    // --- DropController::Peers
    void holdOpenForDrag() override { m_hud.m_watch->openedOnPurpose(); }
    // Whether dropped files go into the draft the panel shows.
    bool takesFilesIntoDraft() const override
    {
        // A hidden panel, a locked drawer or a drag going out of the list rules files out,
        // whatever the screen shows.
        if (!m_hud.m_presenter->isShown() || m_hud.m_lock.isLocked() || m_hud.m_list->isDraggingOut())
            return false;
        const HUDState& state = *m_hud.m_state;
        const HUDScreen screen = state.screen();
        // The capture screen takes files unless a scratch text is being edited or the model is
        // reading; the edit screen needs a draft. A drop on the capture screen during a read
        // therefore answers false.
        return (screen == HUDScreen::capture && !state.scratchEdit() && !state.isModelReading())
               || (screen == HUDScreen::edit && state.draft());
    }
    void addWaitingFiles(const std::vector<std::filesystem::path>& files) override
    {
        m_hud.m_edit->addWaitingFiles(files);
    }
    void editNewCard(const StashCard& card) override { m_hud.m_edit->editNewCard(card); }

    // --- ListController::Peers
    void toggleDraftFavorite(bool wholeCard) override { m_hud.m_edit->toggleDraftFavorite(wholeCard); }
    void keepScratchItem(PendingDrop::ScratchItem item) override { m_hud.m_drops->keepScratchItem(std::move(item)); }
    void putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                      std::function<void()> then) override
    {
        m_hud.m_drops->putInScratch(files, name, std::move(then));
    }

private:
    HUDController& m_hud;
};

HUDController::HUDController(Store& store, AppLock& lock, HUDOnboarding& onboarding, Environment environment,
                             QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_env(std::move(environment))
    , m_state(
          std::make_unique<HUDState>(m_env.queue, HUDState::Presentation::current(m_env.preferences, m_env.strings)))
{
    // Filled in before the roles are made: the watch and the drops are handed m_env.log below, and
    // logLine calls it without testing it.
    if (!m_env.log)
        m_env.log = [](std::string_view line) { pelk::logLine(line); };
    // The roles, each after those it asks.
    m_relay = std::make_unique<Relay>(*this);
    Relay& relay = *m_relay;
    // Comes first because the roles after it are given the presenter by reference. What it asks of
    // them in turn, such as the selected row or the lessons' height, goes through the relay.
    m_presenter = std::make_unique<PanelPresenter>(
        m_store, m_lock, *m_state,
        PanelPresenter::Desktop{m_env.queue, m_env.clock, m_env.strings, m_env.preferences, m_env.window, m_env.screens,
                                m_env.focus, m_env.activities, m_env.preview, m_env.session, m_env.recentFiles,
                                m_env.ownWindows, m_env.ownPid, m_env.raiseModalBox},
        relay);
    PanelPresenter& panel = *m_presenter;
    m_watch = std::make_unique<TopEdgeWatch>(panel, relay, panel, m_lock, m_env.queue, m_env.clock, m_env.preferences,
                                             m_env.screens, m_env.pointer, m_env.focus, m_env.dropPanels, m_env.log);
    // Takes the watch by reference and so follows it. The watch reaches the drops the other way,
    // through the relay's carriedToTopEdge, droppedAtTopEdge and carryEnded.
    m_drops = std::make_unique<DropController>(
        m_store, m_lock, *m_state,
        DropController::Desktop{m_env.queue, m_env.clock, m_env.strings, m_env.preferences, m_env.window, m_env.screens,
                                m_env.securityScopes, m_env.dropPanels, m_env.recentFiles, m_env.log},
        panel, *m_watch, panel, relay);
    // Needs both the watch and the drops to exist. The drops hand files and new cards back to the
    // editor through the relay.
    m_edit = std::make_unique<EditController>(
        m_store, m_lock, onboarding, *m_state,
        EditController::Desktop{m_env.queue, m_env.clock, m_env.strings, m_env.window, m_env.securityScopes,
                                m_env.languageModel, m_env.session, m_env.recentFiles},
        panel, *m_watch, *m_drops, panel);
    m_lessons = std::make_unique<OnboardingController>(onboarding, m_store, *m_state, m_lock, m_env.queue,
                                                       m_env.preferences, m_env.strings, panel, panel);
    // Follows the lessons, which it takes by reference.
    m_lockScreen = std::make_unique<LockScreenController>(m_lock, *m_state, m_env.recentFiles, m_env.strings, panel,
                                                          panel, *m_lessons);
    // Takes the lock screen, the editor and the drops directly, so it comes after all three.
    m_list = std::make_unique<ListController>(
        store, *m_state, lock, onboarding, m_env.queue, m_env.preferences,
        ListController::Services{m_env.strings, m_env.securityScopes, m_env.activities, m_env.preview, m_env.clipboard,
                                 m_env.session, m_env.recentFiles},
        ListController::Roles{panel, *m_watch, *m_lockScreen, *m_edit, *m_drops, panel, relay});
    m_keys = std::make_unique<KeyRelay>(*m_state, panel, m_env.queue);
    // Waits until the roles are there, because wire() and its handlers call them directly.
    wire();
}

HUDController::~HUDController() = default;

// --- Wiring

void HUDController::wire()
{
    QPointer<HUDController> self = this;
    MainQueue& queue = m_env.queue;
    Preferences& preferences = m_env.preferences;
    PanelPresenter& panel = *m_presenter;
    // Runs `work` on a later turn of the queue, outside the signal that asked for it, and drops it
    // when the controller is gone by then. Work must take the controller from its argument, not
    // from a captured pointer.
    auto nextTurn = [self, &queue](std::function<void(HUDController&)> work) {
        queue.post([self, work = std::move(work)] {
            if (self)
                work(*self);
        });
    };

    // With `this` as the context, Qt ends the connection along with the controller, so direct
    // handlers like this one capture the presenter by reference. Callbacks that go through the
    // queue have no such tie and test `self`.
    connect(&m_store, &Store::reloadedAfterSync, this, [&panel] { panel.refreshAfterSync(); });

    m_lessons->wire();

    m_state->setRows(HUDRowList(m_store.defaultRows(panel.recentFiles())));
    m_state->normalizeSelection(1);
    m_state->setUiScale(preferences.uiScale());

    panel.slide(false, 0, HUDWindow::Timing::linear, nullptr);

    m_hotKey = std::make_unique<ShortcutHotKey>(
        &m_env.hotKeys, preferences, queue, ShortcutPolicy::Target::panel,
        [self](const QString& activationToken) {
            if (self)
                self->m_presenter->toggleFromHotKey(activationToken);
        },
        [self](std::string_view line) {
            if (self)
                self->logLine(std::string(line));
        });
    // The hint is handed over as a value, so it is set now, again when the hot key reports
    // `applied`, and again after a language change.
    m_state->setShortcutHint(preferences.shortcutHint());
    connect(m_hotKey.get(), &ShortcutHotKey::applied, this,
            [this] { m_state->setShortcutHint(m_env.preferences.shortcutHint()); });

    connect(&m_env.screens, &Screens::changed, this, [&panel] { panel.screensChanged(); });

    connect(&m_env.recentFiles, &RecentFileList::settingsChanged, this, [&panel] {
        // The recent files are brought up to date before the list is rebuilt, since the default
        // rows are made from them. When only the files changed, the rebuild alone is enough.
        panel.updateRecentFiles(std::nullopt);
        panel.refreshDefaultList();
    });
    connect(&m_env.recentFiles, &RecentFileList::filesChanged, this, [&panel] { panel.refreshDefaultList(); });

    connect(&m_lock, &AppLock::isLockedChanged, this, [nextTurn](bool locked) {
        nextTurn([locked](HUDController& hud) {
            // The lock may have changed again before this turn. If it locked and at once unlocked,
            // the queued `true` no longer matches and is skipped, and the `false` behind it is the
            // one that reaches the lock screen.
            if (hud.m_lock.isLocked() == locked)
                hud.m_lockScreen->lockChanged(locked);
        });
    });
    // Put off a turn so that the resizing runs after the signal's other listeners have heard the
    // new scale.
    connect(&preferences, &Preferences::uiScaleChanged, this,
            [nextTurn] { nextTurn([](HUDController& hud) { hud.m_presenter->applyInterfaceSize(); }); });
    connect(&preferences, &Preferences::languageChanged, this, [nextTurn] {
        nextTurn([](HUDController& hud) {
            // The language and the hint go into the state before the frame is updated, so that the
            // frame is worked out with the new texts.
            hud.m_state->setLanguage(hud.m_env.strings.language());
            hud.m_state->setShortcutHint(hud.m_env.preferences.shortcutHint());
            hud.m_presenter->updateFrame();
        });
    });
    // The signal tells of later changes only, so the theme in force is applied here by hand.
    m_env.window.applyTheme(preferences.theme());
    connect(&preferences, &Preferences::themeChanged, this, [this](AppTheme theme) { m_env.window.applyTheme(theme); });

    m_drops->wire();
    // After the catcher: its window is made before the top edge's strips.
    m_watch->wire();
    // Outside clicks, heard after the watch, which ends its carry on the
    // left button's release first.
    connect(&m_env.pointer, &PointerMonitor::buttonPressed, this, [&panel](PointerPress press) {
        if (press.button != PointerButton::left && panel.clickMayClose(press))
            panel.outsideClick(press.position);
    });
    // The left button counts on its release and the others on their press, so no click is handled
    // twice. Qt calls slots in the order they were connected, which makes the place of these
    // connections after m_watch->wire() matter.
    connect(&m_env.pointer, &PointerMonitor::buttonReleased, this, [&panel](PointerPress press) {
        if (press.button == PointerButton::left && panel.clickMayClose(press))
            panel.outsideClick(press.position);
    });
    // The launch makes the panel before its drawer's opening lands, and
    // the window the warm-up maps must not come ahead of the panel the
    // launch shows: on the turn after the opening landed, or the next.
    const auto warmUp = [nextTurn] { nextTurn([](HUDController& hud) { hud.m_presenter->warmUpPanel(); }); };
    if (m_lock.awaitsOpening()) {
        connect(&m_lock, &AppLock::openingHasLanded, this, warmUp, Qt::SingleShotConnection);
        // Until the opening lands the lock screen says the drawer is being
        // opened, not that it is locked. The wait ends on the turn after,
        // as the lock's own change is followed: a drawer that opened takes
        // the panel to its cards with no turn of "Locked" between.
        m_state->setDrawerWait(DrawerWait::opening);
        // A second single-shot connection, made after the warm-up's, so its turn is posted after
        // the warm-up's too.
        connect(
            &m_lock, &AppLock::openingHasLanded, this,
            [nextTurn] { nextTurn([](HUDController& hud) { hud.m_state->setDrawerWait(DrawerWait::none); }); },
            Qt::SingleShotConnection);
    } else {
        // There is no landing to wait for, and openingHasLanded may not come, so the warm-up is
        // asked for right away and still runs a turn later.
        warmUp();
    }

    // Every distinct query, the current one at once.
    auto delivered = std::make_shared<std::optional<QString>>();
    auto deliver = [this, delivered] {
        // The optional starts without a value, which differs even from an empty query, so the
        // first call gets through. With "ab" delivered, another signal that leaves the query at
        // "ab" stops here.
        if (*delivered == m_state->query())
            return;
        *delivered = m_state->query();
        // The query was recorded above before this call, so a signal raised from within it for the
        // same query returns at once instead of recursing.
        m_presenter->queryChanged(m_state->query());
    };
    connect(m_state.get(), &HUDState::queryChanged, this, deliver);
    deliver();
}

void HUDController::logLine(const std::string& line) const { m_env.log(line); }

void HUDController::keyringNotAnswering()
{
    // Once the opening has landed the wait must not be set again: the single-shot handler in
    // wire() that resets it has run by then, or was never connected, and the state would go on
    // showing a wait.
    if (m_lock.awaitsOpening())
        m_state->setDrawerWait(DrawerWait::keyring);
}

// --- Releasing

void HUDController::releasePlaintext()
{
    // Comes first, because a read that finished later on the capture screen would open its card in
    // the editor and bring text back after the release.
    m_edit->stopModelRead();
    m_presenter->forgetQueuedMessages();
    m_drops->releasePlaintext();
    // Cancelled before the held files are released, so that no lease is still pending when they
    // go.
    m_list->cancelPendingLease();
    m_list->releaseHeldFiles();
    m_presenter->releasePlaintext();
}

} // namespace pelk
