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
#include "app/HUD/Roles/ListController.h"
#include "app/HUD/Roles/OnboardingController.h"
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
class DropChoiceIndex;
class DropPanels;
class LanguageModelProvider;
class ClipboardService;
class FooterReset;
class HotKeyRegistry;
class ShortcutHotKey;
class HUDState;
class Onboarding;
class Preferences;
class QuickLookBridge;
class RecentFiles;
class Store;
class VaultSession;

// The one object behind the panel: it owns the panel's state and its hot
// key, decides what the panel shows when it opens, slides it in and out,
// sizes it to its screen, closes it and gives the keyboard back, shows
// the footer's messages, and forgets everything decrypted when the drawer
// closes. The roles it has handed to classes of their own it makes and
// serves as their host, and callers reach them through its accessors: the
// lists' rows, files and leases are ListController's; the drops
// DropController's; the top edge, the hover and carry watches and the idle
// lock's timer TopEdgeWatch's; the editor, capture, templates and the draft
// stash EditController's; the lessons' keys, steps and row
// OnboardingController's. The key tables and the root view call them
// through HUDActions, every other view through the roles it uses. Main
// thread only; every delay goes through the main queue, every date comes
// from the clock.
class HUDController final : public QObject,
                            public PanelActions,
                            public LockActions,
                            public KeyActions,
                            public DropController::Host,
                            private EditController::Panel,
                            private ListController::Panel,
                            private TopEdgeWatch::Panel,
                            private OnboardingController::Panel {
    Q_OBJECT

public:
    // What the controller runs on. References outlive it; pointers may be
    // null, and what needs a missing one does nothing.
    struct Environment {
        MainQueue& queue;
        const Clock& clock;
        Preferences& preferences;
        HUDWindow& window;
        Screens& screens;
        PointerMonitor& pointer;
        WindowFocus& focus;
        // Where accesses to the files taken in are held.
        SecurityScopeRegistry& securityScopes;
        // pelk's own top-level windows, for the keyboard's return on close.
        std::function<std::vector<ScreenQueries::OwnWindow>()> ownWindows;
        // This process, whose windows never get the keyboard back.
        std::uint32_t ownPid = 0;
        HotKeyRegistry* hotKeys = nullptr;
        RecentFiles* recentFiles = nullptr;
        AttachmentActivities* activities = nullptr;
        QuickLookBridge* quickLook = nullptr;
        ClipboardService* clipboard = nullptr;
        VaultSession* session = nullptr;
        // Diagnostics; the default writes the log, keys named as this desktop names them.
        std::function<void(std::string_view)> log;
        // Makes the windows that catch drags over the panel and at the top
        // edge of each screen; none: drags reach only the panel itself.
        DropPanels* dropPanels = nullptr;
        // The on-device model; none stands for a model this desktop lacks.
        LanguageModelProvider* languageModel = nullptr;
    };

    static constexpr double slideInSeconds = 0.18;
    static constexpr double slideOutSeconds = 0.14;
    static constexpr double closeFallbackSeconds = 0.64;
    static constexpr double resumeSeconds = 90;

    HUDController(Store& store, AppLock& lock, Onboarding* onboarding, Environment environment,
                  QObject* parent = nullptr);
    ~HUDController() override;

    // Every role, for the key tables and the root view.
    HUDActions actions()
    {
        return {*this, *this, *m_watch, *this, *m_list, *m_list, *m_edit, *m_drops, *m_lessons, *this};
    }
    HUDState& state() { return *m_state; }
    const HUDState& state() const { return *m_state; }
    ListController& list() { return *m_list; }
    EditController& edit() { return *m_edit; }
    bool isShown() const override { return m_isShown; }
    bool isWarmingUp() const { return m_isWarmingUp; }
    std::optional<HUDScreen> closedOn() const { return m_closedOn; }
    std::optional<Date> closedAt() const { return m_closedAt; }
    const std::optional<ScreenInfo>& activeScreen() const { return m_activeScreen; }
    TopEdgeWatch& watch() { return *m_watch; }
    OnboardingController& lessons() { return *m_lessons; }

    // --- Hooks the owner sets
    void setOnOpenSettings(std::function<void()> hook) { m_onOpenSettings = std::move(hook); }
    void setOnOpenKeymap(std::function<void(KeymapSection)> hook) { m_onOpenKeymap = std::move(hook); }
    void setOnOpenBackupSettings(std::function<void()> hook) { m_onOpenBackupSettings = std::move(hook); }
    void setOnOpenScratchpad(std::function<void()> hook) { m_onOpenScratchpad = std::move(hook); }

    // --- Opening, resume, the lock screen
    void showSearch(bool automatic) override;
    void configureForOpening();
    std::optional<HUDScreen> resumePoint() const override;
    bool resume(HUDScreen screen);
    void configureForSearch();
    void present(bool takeFocus) override;
    void claimKeyboardFocus() override;
    void focusQueryFieldIfNeeded();
    void showLocked();
    void announceIntakeFailures();
    void openOverwritten();
    void queryChanged(const QString& query);
    HUDRowList searchRows() const override;
    void updateRecentFiles(const std::optional<QString>& query);
    void open(const StashCard& card) override;
    // Texts queued for the footer by the draft stash and the file intake.
    void queueDraftMessage(const QString& message) override { m_draftMessages.push_back(message); }
    const std::vector<QString>& draftMessages() const { return m_draftMessages; }
    void queueIntakeFailure(const QString& description) override { m_deferredIntakeFailures.push_back(description); }

    // --- Slide, sizing, closing
    double windowHeight() const;
    QRectF visiblePanelRect() const override;
    // The content's offset while slid out.
    double hiddenOffset() const;
    void updateFrame();
    void updateDrawnBlock();
    void slide(bool revealed, double seconds, HUDWindow::Timing timing, std::function<void()> completion);
    void applyInterfaceSize();
    void screensChanged();
    void warmUpPanel();
    void finishDismiss(std::uint64_t generation, bool restoreFocus, bool keepDrop);
    // The panel got the keyboard.
    void keyboardGained();
    // The panel or the application lost the keyboard.
    void focusLost(bool whateverTheKey);
    bool canAutoDismiss() const;
    // A click that may close the panel: a left release, or a right or other
    // press, on another program's window.
    void outsideClick(QPoint position);
    bool clickMayClose(const PointerPress& press) const;

    // --- What drops the panel takes now
    bool takesFilesIntoDraft() const override;

    // --- The hot key
    void toggleFromHotKey(const QString& activationToken = QString());

    // --- Releasing and refreshing
    void releasePlaintext();
    void refreshAfterSync() override;
    KeymapSection keymapSection() const;

    // --- HUDActions
    HUDScreen screen() const override;
    QString query() const override;
    bool isLocked() const override;
    HUDScreen templatesCameFrom() const override;
    SharedCard openCard() const override;
    std::uint64_t dismissGeneration() const override { return m_dismissGeneration; }
    QueryFieldEditor* queryFieldEditor() override { return m_env.window.queryFieldEditor(); }

    bool isPinned() const override { return m_isPinned; }
    void setPinned(bool pinned) override { m_isPinned = pinned; }
    bool deliveringClick() const override { return m_deliveringClick; }
    void setDeliveringClick(bool delivering) override { m_deliveringClick = delivering; }

    void setScreen(HUDScreen screen) override;
    void setQuery(const QString& query) override;
    void clearFooterMessage() override;
    void clearOpenCard() override;
    void resetSearchRows() override;

    bool handleKeyDown(const KeyPress& key) override;
    bool handleKeyEquivalent(const KeyPress& key) override;
    bool handleQueryFieldCommand(const FieldCommand& command) override;
    bool handleDropFieldCommand(const FieldCommand& command) override;
    void beginTypingInQueryField(const std::optional<KeyPress>& key) override;

    void beep() override;
    void lockNow() override;
    void beginUnlock() override;
    void recoverFromLockScreen() override;
    void openSettings() override;
    void openBackupSettings() override;
    void openScratchpad() override;
    void openKeymap() override;
    void setPanelContentHeight(double height) override;
    void dismiss(bool restoreFocus, bool preservePendingDrop) override;
    void closeAfterCopy(double delay) override;
    void flash(const QString& text, bool sticky, double seconds) override;
    void refreshDefaultList() override;

    void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void leaveCard() override;

    // The trash is the list's, the templates the editor's.
    void showTrash() override { m_list->showTrash(); }
    void showTemplates() override { m_edit->showTemplates(); }

    DropController& drops() { return *m_drops; }

    // --- DropController::Host (its other operations are the panel's own, above)
    bool isDraggingOut() const override { return m_list->isDraggingOut(); }
    void presentOn(const ScreenInfo& screen) override
    {
        m_activeScreen = screen;
        present(true);
    }
    void holdOpenForDrag() override { m_watch->openedOnPurpose(); }
    void addWaitingFiles(const std::vector<std::filesystem::path>& files) override { m_edit->addWaitingFiles(files); }
    void editNewCard(const StashCard& card) override { m_edit->editNewCard(card); }

    const std::vector<QString>& deferredIntakeFailures() const { return m_deferredIntakeFailures; }

    // Where the key tables plug in: the composition root gives the handlers
    // that read the focused widget.
    struct KeyHandlers {
        std::function<bool(const KeyPress&)> keyDown;
        std::function<bool(const KeyPress&)> keyEquivalent;
        std::function<bool(const FieldCommand&)> queryFieldCommand;
        std::function<bool(const FieldCommand&)> dropFieldCommand;
    };
    void setKeyHandlers(KeyHandlers handlers) { m_keys = std::move(handlers); }

private:
    struct PreviousApp {
        std::uint64_t window = 0;
        std::optional<std::uint32_t> pid;
    };

    void wire();
    // --- TopEdgeWatch::Panel
    bool isPanelShown() const override { return m_isShown; }
    void openAtTopEdge(const ScreenInfo& screen) override;
    bool isNearPanel(QPoint pointer) const override { return pointerNearPanel(pointer); }
    void carriedToTopEdge(const ScreenInfo& screen) override { m_drops->prepareForDrop(screen); }
    void droppedAtTopEdge(const DroppedItems& items, const ScreenInfo& screen) override;
    void carryEnded() override;
    // --- OnboardingController::Panel
    void lessonsRowChanged() override { updateFrame(); }

    double scale() const;
    std::optional<ScreenInfo> panelScreen() const override;
    std::optional<ScreenInfo> screenUnderPointer() const;
    bool pointerNearPanel(QPoint pointer) const;
    void lockChanged(bool locked);
    void returnKeyboard();
    const std::vector<RecentFile>& recentFiles() const;
    void logLine(const std::string& line) const;
    void setSelectionAfterRebuild(const std::optional<QString>& rowID);
    // Selects the row with the first id, else the second's, else the first
    // selectable row; disarms.
    void standOn(const std::optional<QString>& first, const std::optional<QString>& second);

    Store& m_store;
    AppLock& m_lock;
    Environment m_env;
    std::unique_ptr<HUDState> m_state;
    std::unique_ptr<ShortcutHotKey> m_hotKey;
    KeyHandlers m_keys;

    std::function<void()> m_onOpenSettings;
    std::function<void(KeymapSection)> m_onOpenKeymap;
    std::function<void()> m_onOpenBackupSettings;
    std::function<void()> m_onOpenScratchpad;

    std::uint64_t m_slideGeneration = 0;
    std::uint64_t m_dismissGeneration = 0;
    double m_panelContentHeight = 0;
    std::unique_ptr<FooterReset> m_footerReset;
    bool m_isShown = false;
    // Whether the panel has held the keyboard since it was shown: a loss
    // reported before then is an old one (the last closing's, delivered late
    // on a loaded machine) or another window's, and closes nothing.
    bool m_hadKeyboard = false;
    std::optional<ScreenInfo> m_activeScreen;
    std::optional<HUDScreen> m_closedOn;
    std::optional<Date> m_closedAt;
    std::vector<QString> m_draftMessages;
    std::vector<QString> m_deferredIntakeFailures;

    bool m_isPinned = false;
    bool m_deliveringClick = false;
    std::optional<PreviousApp> m_previousApp;
    bool m_isWarmingUp = false;

    // Navigation.
    void rememberWhereThisCameFrom();
    // --- ListController::Panel: the drop screen and the scratch card are the
    // drops', the draft the editor's.
    void toggleDraftFavorite(bool wholeCard) override { m_edit->toggleDraftFavorite(wholeCard); }
    void keepScratchItem(PendingDrop::ScratchItem item) override;
    void putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                      std::function<void()> then) override;

    // --- EditController::Panel (its other operations are the panel's own, above)
    void stashRestored(std::optional<HUDScreen> screen) override;

    // The roles, made in this order; each asks only those before it.
    std::unique_ptr<TopEdgeWatch> m_watch;
    std::unique_ptr<DropController> m_drops;
    std::unique_ptr<EditController> m_edit;
    std::unique_ptr<ListController> m_list;
    std::unique_ptr<OnboardingController> m_lessons;
};

} // namespace pelk
