#pragma once

#include "app/HUD/HUDActions.h"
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
#include "app/HUD/DroppedItems.h"
#include "app/HUD/EditDraft.h"
#include "app/HUD/HUDWindow.h"
#include "app/HUD/PendingDrop.h"
#include "app/HUD/ScratchEdit.h"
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

class QUrl;

namespace pelk {

class AppLock;
class AttachmentActivities;
class AttachmentWork;
class SessionCancellation;
class DropCatcher;
class DropChoiceIndex;
class DropPanels;
class TopEdgeTrigger;
class LanguageModelProvider;
class ModelCaptureSession;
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
// the footer's messages, watches the top edge of the screens, and forgets
// everything decrypted when the drawer closes. The key tables and the root
// view call it through HUDActions, every other view through the roles of it
// it uses. Main thread only; every delay goes through the main queue, every
// date comes from the clock.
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
    // Opens a file or a link in its default application; whether it did.
    // The desktop's opener unless replaced.
    void setOpenURL(std::function<bool(const QUrl&)> opener) { m_openURL = std::move(opener); }
    // The drop destination Up or Down (`step`) moves to among `choices`,
    // from `current`: the first choice when `current` is none or not among
    // them, else one step on, held at both ends. None without choices.
    static std::optional<int> steppedDropChip(const std::vector<int>& choices, std::optional<int> current, int step);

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
    void toggleFromHotKey(const QString& activationToken = QString());

    // --- Releasing and refreshing
    void releasePlaintext();
    void releaseHeldFiles();
    // Stops the on-device model's reading; its late results are dropped.
    void stopModelRead();
    void cancelPendingLease();
    void refreshAfterSync();
    KeymapSection keymapSection() const;
    // A carried drag reached the top edge of `screen` or entered the panel:
    // the drop screen shows there and waits 6 s for the drop.
    void prepareForDrop(const ScreenInfo& screen);
    void receiveDrop(const QString& text);

    // Unsaved work, for the quit question and the restore's warning.
    bool unsavedDraft() const;
    bool unsavedCapture() const;
    bool hasUnsavedWork() const;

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
    void moveCard(std::size_t from, std::size_t to) override { moveCard(int(from), int(to)); }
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

    void setDropQuery(const QString& query) override;
    void createCardFromDrop() override;
    void saveDropToScratch() override;
    void removeLastPendingItem() override;
    std::vector<int> dropChoices() const override;
    std::optional<int> dropDestinationIndex() const override;
    bool dropDestinationIsGone() const override;
    void selectDropDestination(int chip) override;
    void saveDrop() override;
    void removePendingFile(const PendingAttachment& file) override;
    void removePendingText() override;

    bool handleOnboardingShortcut(const QString& character, std::uint32_t modifiers) override;
    bool handleOnboardingCommand(const QString& character, std::uint32_t modifiers) override;
    bool moveOnboarding(bool forward, std::uint32_t modifiers) override;
    void enableOnboardingLock() override;
    void trashOnboardingSamples() override;

    // --- Drops
    // Dropped files and text, from the panel, the catcher or the top edge.
    void receiveDrop(const std::vector<std::filesystem::path>& files);
    void receiveDrop(const DroppedItems& items);
    std::optional<int> dropChipIndex(const std::optional<PendingDrop::Destination>& destination) const;
    std::optional<int> scratchChipIndex() const override;
    PendingDrop::Destination dropDestination(int chip) const;
    std::vector<int> dropChipOrder() const override;
    // Text from the scratchpad window: shown on the drop screen, or put
    // straight into the scratch section; each first asks the app lock.
    void keepScratchpadText(const QString& text, const Uuid& handOver, std::function<void()> refused);
    void putScratchpadTextInScratch(const QString& text, std::function<void()> refused,
                                    std::function<void(bool)> done);
    // Takes files into the scratch card; `then` runs first when the intake
    // is done with them.
    void putInScratch(const std::vector<PendingAttachment>& files, const QString& name, std::function<void()> then);
    // A drag left the catcher: an empty drop screen gives way to the screen
    // the panel showed before the drag.
    void dragExited();
    // For the drop target around the panel's content: the catcher's rules
    // (the catcher is not shown where it would hide the panel), or, without
    // a catcher, plain drops.
    DropPanel::Handlers panelDropHandlers();
    static constexpr double dragExitGraceSeconds = 0.1;
    // Dropped text on its way into a card, by drop id, with the card's title;
    // the stash of unsaved work writes it.
    struct UnappendedDrop {
        std::string text;
        std::string destination;
    };
    const std::unordered_map<Uuid, UnappendedDrop>& unappendedDrops() const { return m_unappendedDrops; }
    const std::vector<QString>& deferredIntakeFailures() const { return m_deferredIntakeFailures; }
    void setOnScratchpadTextLanded(std::function<void(const std::vector<Uuid>&)> hook)
    {
        m_onScratchpadTextLanded = std::move(hook);
    }
    TopEdgeTrigger* topEdgeTrigger() const { return m_topEdgeTrigger.get(); }
    DropCatcher* dropCatcher() const { return m_dropCatcher.get(); }
    static constexpr double dropWaitSeconds = 6;
    static constexpr double dropCloseSeconds = 0.6;

    // Where the key tables plug in: the composition root gives the handlers
    // that read the focused widget.
    struct KeyHandlers {
        std::function<bool(const KeyPress&)> keyDown;
        std::function<bool(const KeyPress&)> keyEquivalent;
        std::function<bool(const FieldCommand&)> queryFieldCommand;
        std::function<bool(const FieldCommand&)> dropFieldCommand;
    };
    void setKeyHandlers(KeyHandlers handlers) { m_keys = std::move(handlers); }

    // --- Editing (HUDController+Editing.cpp, +DraftFields.cpp)
    void beginEditingOpenCard(const std::optional<EditFocus>& focus);
    void beginBlankCard();
    void beginCard(const CardTemplate& cardTemplate) override;
    void discardEdit();
    void deleteDraftAttachment(const Uuid& attachmentID) override;
    void setEditFocus(const EditFocus& focus) override;
    void toggleDraftFavorite(bool wholeCard);
    void moveDraftField(int from, int to) override;
    // A text command of an editor line; whether it was handled.
    bool handleEditFieldCommand(FieldCommand::Selector selector) override;
    // Cards made empty to take files whose draft decides when they go.
    const std::unordered_set<Uuid>& emptyCardsAwaitingDraft() const { return m_emptyCardsAwaitingDraft; }

    // --- Capture (HUDController+Capture.cpp, +ModelCapture.cpp)
    void discardCapture();
    void editScratchText();
    void commitScratchEdit();
    void addWaitingFiles(const std::vector<std::filesystem::path>& urls);
    void attachWaitingFiles(const std::vector<PendingAttachment>& files, const Uuid& cardID,
                            bool removeEmptyCardOnClose);
    void removeWaitingFile(const PendingAttachment& file) override;
    bool isModelReading() const;
    std::uint64_t modelReadGeneration() const;
    QString modelUnavailableReason() const;
    bool languageModelAvailable() const override;

    // --- The draft stash (HUDController+DraftStash.cpp)
    // One JSON document per piece of unsaved work; changes nothing.
    Result<std::vector<std::string>> stashedWork() const;
    // Takes one stashed item back; false leaves it stored for later.
    Result<bool> readStashedWork(std::string_view document);
    const std::vector<QString>& draftMessages() const { return m_draftMessages; }
    std::unordered_map<Uuid, UnappendedDrop>& unappendedDrops() { return m_unappendedDrops; }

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
    std::unique_ptr<ShortcutHotKey> m_hotKey;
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

    // Selection, leases, ordering, trash and onboarding.
    struct PendingLease {
        Uuid id;
        Uuid attachmentID;
        std::shared_ptr<AttachmentWork> work;
        AttachmentPurpose purpose;
    };
    // What a lease request captured when it was made, to judge its result.
    struct LeaseRequest {
        Uuid id;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
        std::optional<QString> rowID;
        std::uint64_t changeCount = 0;
        bool showsProgress = false;
    };
    void copyField(const HUDRow::Field& row);
    // Whether the file is at its path; says nothing.
    static bool fileExists(const RecentFile& file);
    void rememberWhereThisCameFrom();
    bool queryIsBlank() const;
    // The drop screen's Up and Down step through its destinations.
    void moveDropDestination(int step);
    void deliverLease(const LeaseRequest& request, const std::shared_ptr<AttachmentWork>& work,
                      Result<std::shared_ptr<AttachmentLease>> made,
                      const std::function<void(std::shared_ptr<AttachmentLease>)>& completion);
    bool leaseIsFresh(const LeaseRequest& request, AttachmentPurpose purpose) const;
    void dragActionStarted(const Uuid& attachmentID);
    void copyAttachment(std::shared_ptr<AttachmentLease> lease, bool drag);
    SharedCard cardUnderSelection() const;
    std::optional<HUDRow::Field> fieldUnderSelection() const;
    bool selectionIsInScratch() const;
    void moveCard(int from, int to);
    void toggleFieldFavorite(const StashField& field, const Uuid& cardID);
    void rebuildAroundFavorite();
    void rebuildAfterRemoving(const Uuid& cardID);
    // Rows rebuilt after a row went: the selection stays at its index or
    // the new last row, stepping up past a header.
    void replaceRowsKeepingIndex(HUDRowList rows);
    // Arms a two-press action: disarms, lets `arm` set its member, then
    // shows the warning until another message replaces it.
    void armWith(const QString& warning, const std::function<void()>& arm);
    void refreshTrash(const QString& message);
    bool onboardingGate(std::uint32_t modifiers, std::uint32_t chord) const;
    void endOnboarding();

    std::function<bool(const QUrl&)> m_openURL;
    std::optional<PendingLease> m_pendingLease;
    // Drops.
    void wireDrops();
    void armDropWaitTimeout();
    std::optional<PendingDrop> beginDrop();
    void keepWaiting(PendingDrop drop);
    void updatePendingDrop(PendingDrop drop);
    void updateDropResumePoint();
    // Records the text of a drop saved into a card and moves its scratch
    // file; whether the file moved.
    bool prepareSaveIntoCard(const PendingDrop& drop, const StashCard& card);
    void completeSaveIntoCard(const PendingDrop& drop, const Uuid& cardID, const QString& cardTitle,
                              std::uint64_t generation, bool moved, bool newCard,
                              const AttachmentIntakeResult& result);
    void nameNewCardFromDroppedText(const std::string& text, const std::string& title,
                                    const std::optional<Uuid>& scratchFieldID, const std::vector<Uuid>& handOvers);
    void setDropSaving(const Uuid& dropID, bool saving);
    bool dropIsCurrent(const Uuid& dropID, std::uint64_t generation) const;
    const DropChoiceIndex& dropChoiceIndex() const;
    void placeDropCatcher();
    MainQueue::Pending m_dropWaitTimeout;
    MainQueue::Pending m_dragExit;
    std::unordered_map<Uuid, UnappendedDrop> m_unappendedDrops;
    std::function<void(const std::vector<Uuid>&)> m_onScratchpadTextLanded;
    mutable std::unique_ptr<DropChoiceIndex> m_dropChoiceIndex;
    std::unique_ptr<DropCatcher> m_dropCatcher;
    std::unique_ptr<TopEdgeTrigger> m_topEdgeTrigger;
    // Editing, capture and the draft stash.
    void beginEditing(EditDraft draft);
    EditDraft takingCapturedFiles(EditDraft draft) const;
    void editDraft(const StashCard& card, bool naming, const std::optional<std::string>& capturedFrom);
    void removeDraftField(const Uuid& fieldID);
    void applyEditFocus();
    // Flashes the warning of a first press, sticky, as the armed footer.
    void arm(const QString& warning, const std::function<void()>& setArmed);
    void commitCapturedFiles(const std::vector<PendingAttachment>& files);
    // With a scratch edit open, saves it and answers true; else stops the
    // model's read.
    bool savedScratchEditInstead();
    void leaveScratchEdit(const ScratchEdit& edit);
    // Notes activity and marks a hover-opened panel as touched.
    void noteEditingInteraction();
    void installDraftStash();
    void installModelCapture();
    std::unordered_set<Uuid> m_emptyCardsAwaitingDraft;
    std::unique_ptr<LanguageModelProvider> m_ownLanguageModel;
    std::unique_ptr<ModelCaptureSession> m_modelCapture;
};

} // namespace pelk
