#pragma once

#include "app/HUD/HUDActions.h"
#include "app/Platform/Screens.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#ifndef Q_MOC_RUN
#include "app/HUD/HUDWindow.h"
#include "app/Platform/PointerMonitor.h"
#include "app/Platform/WindowFocus.h"
#include "app/Platform/ScreenQueries.h"
#include "app/Model/HUDRowList.h"
#include "app/Platform/Shortcut.h"
#include "app/Services/Keymap.h"

#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#endif

namespace pelk {

class AppLock;
class AttachmentActivities;
class ClipboardService;
class FooterReset;
class HotKeyManager;
class HotKeyRegistry;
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
// the footer's messages, watches the top edge of the screens, and forgets
// everything decrypted when the drawer closes. Every view and key table
// calls it through HUDActions. Main thread only; every delay goes through
// the main queue, every date comes from the clock.
class HUDController final : public HUDActions {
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
        // Diagnostics; the default writes the log.
        std::function<void(std::string_view)> log;
    };

    // How a pop-out was refused; none when it opened.
    enum class PopOutRefusal { missing, alreadyOpen, locked };
    using PopOut = std::function<std::optional<PopOutRefusal>(const Uuid& cardID, const Uuid& fieldID)>;

    static constexpr double slideInSeconds = 0.18;
    static constexpr double slideOutSeconds = 0.14;
    static constexpr double closeFallbackSeconds = 0.64;
    static constexpr double resumeSeconds = 90;
    static constexpr double hoverGraceSeconds = 0.7;
    static constexpr double hoverTickSeconds = 0.1;
    static constexpr double topEdgeCooldownSeconds = 0.4;
    static constexpr double scrollPauseSeconds = 0.3;
    static constexpr double preciseScrollToOpen = 24;
    static constexpr double pressPollSeconds = 0.05;

    HUDController(Store& store, AppLock& lock, Onboarding* onboarding, Environment environment,
                  QObject* parent = nullptr);
    ~HUDController() override;

    HUDState& state() { return *m_state; }
    const HUDState& state() const { return *m_state; }
    bool isShown() const { return m_isShown; }
    bool isWarmingUp() const { return m_isWarmingUp; }
    std::optional<HUDScreen> closedOn() const { return m_closedOn; }
    std::optional<Date> closedAt() const { return m_closedAt; }
    const std::optional<ScreenInfo>& activeScreen() const { return m_activeScreen; }
    bool isCarryingDrop() const { return m_isCarryingDrop; }
    bool hoverWatchRuns() const { return !m_hoverWatch.isCancelled(); }

    // --- Hooks the owner sets
    void setOnOpenSettings(std::function<void()> hook) { m_onOpenSettings = std::move(hook); }
    void setOnOpenKeymap(std::function<void(KeymapSection)> hook) { m_onOpenKeymap = std::move(hook); }
    void setOnOpenBackupSettings(std::function<void()> hook) { m_onOpenBackupSettings = std::move(hook); }
    void setOnOpenScratchpad(std::function<void()> hook) { m_onOpenScratchpad = std::move(hook); }
    void setOnPopOut(PopOut hook) { m_onPopOut = std::move(hook); }
    void setCanEnableOnboardingLock(std::function<bool()> hook) { m_canEnableOnboardingLock = std::move(hook); }

    // --- Opening, resume, the lock screen
    void showSearch(bool automatic);
    void configureForOpening();
    std::optional<HUDScreen> resumePoint() const;
    bool resume(HUDScreen screen);
    void configureForSearch();
    void present(bool takeFocus);
    void claimKeyboardFocus();
    void focusQueryFieldIfNeeded();
    void showLocked();
    void announceIntakeFailures();
    void openOverwritten();
    void queryChanged(const QString& query);
    HUDRowList searchRows() const;
    void updateRecentFiles(const std::optional<QString>& query);
    void open(const StashCard& card);
    // Texts queued for the footer by the draft stash and the file intake.
    void queueDraftMessage(const QString& message) { m_draftMessages.push_back(message); }
    void queueIntakeFailure(const QString& description) { m_deferredIntakeFailures.push_back(description); }

    // --- Slide, sizing, closing
    double windowHeight() const;
    QRectF visiblePanelRect() const;
    // The content's offset while slid out.
    double hiddenOffset() const;
    void updateFrame();
    void updateDrawnBlock();
    void slide(bool revealed, double seconds, HUDWindow::Timing timing, std::function<void()> completion);
    void applyInterfaceSize();
    void screensChanged();
    void warmUpPanel();
    void finishDismiss(std::uint64_t generation, bool restoreFocus, bool keepDrop);
    void focusLost(bool whateverTheKey);
    bool canAutoDismiss() const;
    // A click that may close the panel: a left release, or a right or other
    // press, on another program's window.
    void outsideClick(QPoint position);
    bool clickMayClose(const PointerPress& press) const;

    // --- The top edge
    void rebuildTopZones();
    void topEdgeScrolled(const PointerScroll& scroll);
    void openFromTopEdge(const ScreenInfo& screen);
    void closeFromTopEdge();
    void startHoverWatch();
    void hoverTick();
    void collapseIfAwayLongEnough(double grace);
    // The interaction rule: a hover-opened panel the user touched stays.
    void noteUserInteraction();
    // The carry watch: a left press notes the drag count; moves while it is
    // held look for a drag of files or text near a screen's top.
    void pointerPressed();
    void pointerMovedDuringPress();
    void startPressPoll();
    void pressEnded();
    void setCarryingDrop(bool carrying);
    // The drag offers what drops take: files or text.
    static bool offersDroppable(const QStringList& types);
    bool takesFilesIntoDraft() const;
    bool acceptsDrop() const;
    // Whether the pointer watches run (the top edge is switched on).
    bool watchesPointer() const { return m_watchesPointer; }

    // --- The hot key
    void toggleFromHotKey();
    void applyHotKey();

    // --- Releasing and refreshing
    void releasePlaintext();
    void releaseHeldFiles();
    // Stops the on-device model's reading; filled by the model capture later.
    void stopModelRead();
    void cancelPendingLease();
    void refreshAfterSync();
    KeymapSection keymapSection() const;
    // A sync or an intake wants to show this drop screen; filled by the
    // drop routing later.
    void prepareForDrop(const ScreenInfo& screen);
    void receiveDrop(const QString& text);

    // Unsaved work, for the quit question.
    bool unsavedDraft() const;
    bool unsavedCapture() const;

    // --- HUDActions
    HUDScreen screen() const override;
    QString query() const override;
    int selectedIndex() const override;
    std::optional<HUDRow> selectedRow() const override;
    std::optional<QString> armedFooter() const override;
    bool isLocked() const override;
    std::optional<QString> dropCardQuery() const override;
    bool editFocusIsAttachment() const override;
    QString capture() const override;
    HUDScreen templatesCameFrom() const override;
    std::optional<OnboardingStep> onboardingStep() const override;
    std::optional<StashAttachment> selectedAttachment() const override;
    std::optional<RowRange> favoriteRows() const override;
    std::optional<RowRange> scratchSectionRows() const override;
    ClipboardClearing clipboardClearing() const override;
    QImage externalFileIcon(const RecentFile& file) const override;
    bool canMoveSelectedScratchItem() const override;
    SharedCard openCard() const override;
    std::uint64_t dismissGeneration() const override { return m_dismissGeneration; }
    bool previewIsVisible() const override;
    QueryFieldEditor* queryFieldEditor() override { return m_env.window.queryFieldEditor(); }
    double onboardingHeight() const override;
    bool onboardingArrowsWork() const override;
    bool canEnableOnboardingLock() const override;

    bool isPinned() const override { return m_isPinned; }
    void setPinned(bool pinned) override { m_isPinned = pinned; }
    bool deliveringClick() const override { return m_deliveringClick; }
    void setDeliveringClick(bool delivering) override { m_deliveringClick = delivering; }
    bool openedByHover() const override { return m_openedByHover; }
    bool userInteracted() const override { return m_userInteracted; }
    void setUserInteracted(bool interacted) override { m_userInteracted = interacted; }

    void setScreen(HUDScreen screen) override;
    void setQuery(const QString& query) override;
    void clearFooterMessage() override;
    void clearOpenCard() override;
    void clearPendingDrop() override;
    void resetSearchRows() override;

    bool handleKeyDown(const KeyPress& key) override;
    bool handleKeyEquivalent(const KeyPress& key) override;
    bool handleQueryFieldCommand(const FieldCommand& command) override;
    bool handleDropFieldCommand(const FieldCommand& command) override;
    void beginTypingInQueryField(const std::optional<KeyPress>& key) override;

    void noteActivity() override;
    void stopHoverWatch() override;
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

    void select(int index) override;
    void showTrash() override;
    void copyText(const QString& text, bool sensitive) override;
    void recordUse(const Uuid& fieldID) override;
    void setDraggingOut(bool dragging) override { m_isDraggingOut = dragging; }
    void moveSelection(int step) override;
    void moveSection(int step) override;
    void activateSelection() override;
    void dragOutSelection() override;
    void openSelectedCard() override;
    void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void leaveCard() override;
    void moveSelectedCard(int step) override;
    void moveFavorite(std::size_t from, std::size_t to) override;
    void moveSelectedScratchItem(int step) override;
    void toggleFavoriteSelection(bool wholeCard) override;
    void revealSelectedField() override;
    void popOutSelection() override;
    void putSelectionInScratch() override;
    void keepScratchItemInCard() override;
    void copyAllFields() override;
    void moveCard(std::size_t, std::size_t) override {}
    void restoreOverwritten(const Store::Overwritten& entry) override { (void)m_store.restoreOverwritten(entry); }
    void dismissOverwritten(const Store::Overwritten& entry) override { m_store.dismissOverwritten(entry); }

    bool stillThere(const RecentFile& file) override;
    bool openFile(const std::filesystem::path& file) override;
    void openField(const StashField& field) override;
    void openSelectionInDefaultApp() override;
    void copyExternalFile(const RecentFile& file) override;
    void copyExternalPath(const RecentFile& file) override;
    void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                      std::function<void(std::shared_ptr<AttachmentLease>)> completion) override;
    void presentPreview(const std::filesystem::path& file) override;
    void presentPreview(std::shared_ptr<AttachmentLease> lease) override;
    void dismissPreview() override;

    void deleteSelectedCard() override;
    void deleteSelectedField() override;
    void deleteSelectedAttachment() override;
    void purgeSelection() override;
    void emptyTrash() override;
    void restoreSelection() override;

    void editSelectionOrNewCard() override;
    void beginEditingOpenCard() override;
    void addFieldToOpenCard() override;
    void addDraftField() override;
    void moveEditFocus(int step) override;
    void moveDraftField(int step) override;
    void cycleDraftFieldType(int step) override;
    void toggleDraftSensitive() override;
    void deleteAtEditFocus() override;
    void cancelEdit() override;
    void commitEdit() override;

    void beginNewCard() override;
    void commitCapture() override;
    void commitCaptureToScratch() override;
    void cancelCapture() override;
    void structureCapture() override;
    void structureCaptureWithModel() override;
    void showTemplates() override;
    void beginCard(const CardTemplate&) override {}

    void setDropQuery(const QString& query) override;
    void createCardFromDrop() override;
    void saveDropToScratch() override;
    void removeLastPendingItem() override;

    bool handleOnboardingShortcut(const QString& character, std::uint32_t modifiers) override;
    bool handleOnboardingCommand(const QString& character, std::uint32_t modifiers) override;
    bool moveOnboarding(bool forward, std::uint32_t modifiers) override;
    void enableOnboardingLock() override;
    void trashOnboardingSamples() override;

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
    struct TopZone {
        ScreenInfo screen;
        QRectF area;
    };
    struct PreviousApp {
        std::uint64_t window = 0;
        std::optional<std::uint32_t> pid;
    };
    struct AttachmentContext {
        HUDScreen screen;
        std::optional<Uuid> cardID;
        QString query;
        friend bool operator==(const AttachmentContext&, const AttachmentContext&) = default;
    };

    void wire();
    double scale() const;
    std::optional<ScreenInfo> panelScreen() const;
    std::optional<ScreenInfo> screenUnderPointer() const;
    // The top-edge trigger strip of `screen`: 10 pt deep, max(35 %, 400 pt) wide.
    static QRectF triggerZone(const ScreenInfo& screen);
    bool pointerNearPanel(QPoint pointer) const;
    void lockChanged(bool locked);
    void setTopEdge(bool on);
    // Runs the pointer watch while the top edge or the open panel needs it.
    void updatePointerWatch();
    void returnKeyboard();
    // Runs `tick` every `seconds` on the main queue until `job` is reset.
    void repeat(double seconds, MainQueue::Pending& pending, std::shared_ptr<std::function<void()>>& job,
                std::function<void()> tick);
    void attachmentContextChanged();
    const std::vector<RecentFile>& recentFiles() const;
    void logLine(const std::string& line) const;
    void setSelectionAfterRebuild(const std::optional<QString>& rowID);
    // Selects the row with the first id, else the second's, else the first
    // selectable row; disarms.
    void standOn(const std::optional<QString>& first, const std::optional<QString>& second);

    Store& m_store;
    AppLock& m_lock;
    Onboarding* m_onboarding;
    Environment m_env;
    std::unique_ptr<HUDState> m_state;
    std::unique_ptr<HotKeyManager> m_hotKeys;
    KeyHandlers m_keys;

    std::function<void()> m_onOpenSettings;
    std::function<void(KeymapSection)> m_onOpenKeymap;
    std::function<void()> m_onOpenBackupSettings;
    std::function<void()> m_onOpenScratchpad;
    PopOut m_onPopOut;
    std::function<bool()> m_canEnableOnboardingLock;

    std::uint64_t m_slideGeneration = 0;
    std::uint64_t m_dismissGeneration = 0;
    double m_panelContentHeight = 0;
    std::unique_ptr<FooterReset> m_footerReset;
    bool m_isShown = false;
    bool m_isDraggingOut = false;
    std::optional<ScreenInfo> m_activeScreen;
    std::optional<HUDScreen> m_closedOn;
    std::optional<HUDScreen> m_dropResumePoint;
    std::optional<Date> m_closedAt;
    std::vector<QString> m_draftMessages;
    std::vector<QString> m_deferredIntakeFailures;
    std::optional<HUDScreen> m_screenBeforeDrop;
    std::optional<Uuid> m_cardBeforeDrop;
    std::vector<std::shared_ptr<AttachmentLease>> m_heldLeases;
    std::optional<AttachmentContext> m_attachmentContext;

    bool m_openedByHover = false;
    bool m_userInteracted = false;
    bool m_isPinned = false;
    bool m_deliveringClick = false;
    MainQueue::Pending m_hoverWatch;
    std::shared_ptr<std::function<void()>> m_hoverTickJob;
    std::optional<double> m_outsideSince;
    std::optional<double> m_hoverCooldownUntil;
    std::vector<TopZone> m_topZones;
    double m_scrollTravel = 0;
    std::optional<double> m_lastScrollAt;
    bool m_watchesPointer = false;
    std::optional<std::uint64_t> m_dragCountAtPress;
    MainQueue::Pending m_pressPoll;
    std::shared_ptr<std::function<void()>> m_pressPollJob;
    std::optional<PreviousApp> m_previousApp;
    bool m_isCarryingDrop = false;
    bool m_isWarmingUp = false;
};

} // namespace pelk
