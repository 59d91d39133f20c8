#pragma once

#include "app/HUD/State/PanelActions.h"
#include "app/Platform/Screens.h"

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#ifndef Q_MOC_RUN
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/Roles/EditController.h"
#include "app/HUD/Roles/ListController.h"
#include "app/HUD/Roles/LockScreenController.h"
#include "app/HUD/Roles/OnboardingController.h"
#include "app/HUD/Roles/TopEdgeWatch.h"
#include "app/HUD/State/HUDWindow.h"
#include "app/Model/HUDRowList.h"
#include "app/Platform/PointerMonitor.h"
#include "app/Platform/ScreenQueries.h"
#include "app/Services/Keymap.h"

#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#endif

namespace pelk {

class AppLock;
class AttachmentActivities;
class FooterReset;
class HUDState;
class Preferences;
class PreviewBridge;
class RecentFileList;
class Store;
class PanelSession;
class Strings;
class WindowFocus;
struct RecentFile;

// The panel as the user sees it come and go: what it shows when it opens
// (the search, the lock screen, or where it was closed less than a while
// ago), the slide in and out, its size on its screen, its closing and the
// keyboard given back to the window that had it, the footer's messages,
// and the moves between the list screens. It keeps whether the panel is
// shown, where it was closed and when, the generations a delayed close or
// slide checks, and the window that had the keyboard before it. The roles
// made after it are asked through Host. Each caller sees its own side: the
// views and the key tables PanelActions, each role its own Panel interface,
// and the composer the operations below. Main thread only.
class PanelPresenter final : public QObject,
                             public PanelActions,
                             public TopEdgeWatch::Panel,
                             public DropController::Panel,
                             public EditController::Panel,
                             public OnboardingController::Panel,
                             public LockScreenController::Panel,
                             public ListController::Panel {
public:
    // What the presenter asks of the roles the composer makes after it.
    class Host {
    public:
        virtual ~Host() = default;

        // --- The watches
        virtual bool openedByHover() const = 0;
        // Opened, or reopened, by the user's own act: no hover watch closes it.
        virtual void openedOnPurpose() = 0;
        virtual void stopHoverWatch() = 0;
        // Typing, which keeps a hover-opened panel open.
        virtual void noteTyping() = 0;
        // A deliberate move between screens.
        virtual void noteInteraction() = 0;
        virtual void updatePointerWatch() = 0;

        // --- Opening and closing
        // Tells the lessons of an opening.
        virtual void panelOpened(bool deliberate, bool automatic) = 0;
        // The panel begins to close: the lessons and the hover watch end.
        virtual void panelClosing() = 0;
        // The panel is out of sight: the drops and the watch follow.
        virtual void panelClosed() = 0;
        // Stops what an open screen may still be reading: the pending
        // lease, the model's reading.
        virtual void stopReading() = 0;
        // The lock screen's unlock, begun as a locked panel opens.
        virtual void beginUnlock() = 0;
        // The room the lessons' row takes.
        virtual double lessonsHeight() const = 0;

        // --- The drops
        virtual std::optional<HUDScreen> dropResumePoint() const = 0;
        virtual void forgetDropResumePoint() = 0;
        virtual void placeDropCatcher() = 0;

        // --- The lists
        virtual bool previewIsVisible() const = 0;
        virtual bool isDraggingOut() const = 0;
        virtual std::optional<HUDRow> selectedRow() const = 0;
        virtual void replaceRowsKeepingIndex(HUDRowList rows) = 0;
        virtual void showTrash() = 0;
        virtual void showTemplates() = 0;
    };

    // What the presenter runs on. References outlive it.
    struct Desktop {
        MainQueue& queue;
        const Clock& clock;
        const Strings& strings;
        Preferences& preferences;
        HUDWindow& window;
        Screens& screens;
        WindowFocus& focus;
        AttachmentActivities& activities;
        PreviewBridge& preview;
        // Hands back the work stashed at the last lock as the panel opens.
        PanelSession& session;
        // Started while the default list shows, stopped otherwise.
        RecentFileList& recentFiles;
        // pelk's own top-level windows but the panel, for the keyboard's
        // return on close.
        std::function<std::vector<ScreenQueries::OwnWindow>()> ownWindows;
        // This process: a window of its that is not among `ownWindows` (the
        // panel) never gets the keyboard back.
        std::uint32_t ownPid = 0;
        // Brings pelk's application-modal box to the front with the
        // keyboard; false when none is up (as when unset).
        std::function<bool()> raiseModalBox = {};
    };

    // The windows it opens beside the panel; each may be unset.
    struct Windows {
        std::function<void()> settings;
        std::function<void(KeymapSection)> keymap;
        std::function<void()> backupSettings;
        std::function<void()> scratchpad;
    };

    static constexpr double slideInSeconds = 0.18;
    // How long after a password window closed a loss of the keyboard is
    // taken for the desktop's hand-over (a loaded machine's openbox takes a
    // few hundred milliseconds).
    static constexpr double promptHandOverSeconds = 1.0;
    static constexpr double slideOutSeconds = 0.14;
    static constexpr double closeFallbackSeconds = 0.64;
    static constexpr double resumeSeconds = 90;

    PanelPresenter(Store& store, AppLock& lock, HUDState& state, Desktop desktop, Host& host,
                   QObject* parent = nullptr);
    ~PanelPresenter() override;

    // --- For the composer: the windows beside the panel, the hot key, the
    // desktop's events, the query typed and releasing.
    Windows& windows() { return m_windows; }
    void warmUpPanel();
    void toggleFromHotKey(const QString& activationToken = QString());
    // Reopens on the editor or the card whose save was overwritten.
    void openOverwritten();
    void updateFrame();
    void slide(bool revealed, double seconds, HUDWindow::Timing timing, std::function<void()> completion);
    void applyInterfaceSize();
    void screensChanged();
    // The panel got the keyboard.
    void keyboardGained();
    // The panel or the application lost the keyboard.
    void focusLost(bool whateverTheKey);
    // A click that may close the panel: a left release, or a right or other
    // press, on another program's window.
    void outsideClick(QPoint position);
    bool clickMayClose(const PointerPress& press) const;
    void queryChanged(const QString& query);
    void updateRecentFiles(const std::optional<QString>& query);
    const std::vector<RecentFile>& recentFiles() const;
    // The footer's queued texts, then the rest of what the panel shows and
    // where it was closed.
    void forgetQueuedMessages();
    void releasePlaintext();

    // --- Where the panel stands
    bool isWarmingUp() const { return m_isWarmingUp; }
    std::optional<HUDScreen> closedOn() const { return m_closedOn; }
    std::optional<Date> closedAt() const { return m_closedAt; }
    const std::optional<ScreenInfo>& activeScreen() const { return m_activeScreen; }
    // Intake failures queued for the footer while the panel was shut.
    const std::vector<QString>& deferredIntakeFailures() const { return m_deferredIntakeFailures; }
    double windowHeight() const;
    bool isHandingOverFromPrompt() const;
    bool canAutoDismiss() const;
    KeymapSection keymapSection() const;

    // --- PanelActions: for the views and the key tables
    // (+Navigation: the lists; +Frame: the size; +Dismiss: the closing)
    HUDScreen screen() const override;
    QString query() const override;
    HUDScreen templatesCameFrom() const override;
    SharedCard openCard() const override;
    std::uint64_t dismissGeneration() const override { return m_dismissGeneration; }
    QueryFieldEditor* queryFieldEditor() override { return m_desktop.window.queryFieldEditor(); }

    bool isPinned() const override { return m_isPinned; }
    void setPinned(bool pinned) override { m_isPinned = pinned; }

    void setScreen(HUDScreen screen) override;
    void setQuery(const QString& query) override;
    void clearFooterMessage() override;
    void clearOpenCard() override;
    void resetSearchRows() override;

    void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override;
    void leaveCard() override;
    // The trash is the list's, the templates the editor's.
    void showTrash() override { m_host.showTrash(); }
    void showTemplates() override { m_host.showTemplates(); }

    void beep() override;
    void openSettings() override;
    void openBackupSettings() override;
    void openScratchpad() override;
    void openKeymap() override;
    void setPanelContentHeight(double height) override;
    void dismiss(bool restoreFocus, bool preservePendingDrop) override;
    void closeAfterCopy(double delay) override;
    void flash(const QString& text, bool sticky, double seconds) override;
    void refreshDefaultList() override;

    // --- For the roles, each through its own Panel interface
    // Shared by several: the watch, the drops, the editor and the lock
    // screen ask whether it is shown; the drops, the lock screen, the lessons
    // and the list open the search; the drops, the editor and the lock screen
    // take the keyboard; the editor and the list open a card.
    bool isShown() const override { return m_isShown; }
    void showSearch(bool automatic) override;
    void claimKeyboardFocus() override;
    void reclaimKeyboardFromPrompt() override;
    void open(const StashCard& card) override;

    // TopEdgeWatch::Panel (+Opening, +Frame)
    void openAtTopEdge(const ScreenInfo& screen) override;
    bool pointerNearPanel(QPoint pointer) const override;

    // DropController::Panel (+Opening, +Frame)
    std::optional<ScreenInfo> panelScreen() const override;
    QRectF visiblePanelRect() const override;
    std::optional<HUDScreen> resumePoint() const override;
    void present(bool takeFocus) override;
    void presentOn(const ScreenInfo& screen) override;
    // The editor's too.
    void queueIntakeFailure(const QString& description) override { m_deferredIntakeFailures.push_back(description); }

    // EditController::Panel (+Navigation, +Opening)
    void refreshAfterSync() override;
    void queueDraftMessage(const QString& message) override { m_draftMessages.push_back(message); }
    void stashRestored(std::optional<HUDScreen> screen) override;

    // OnboardingController::Panel
    void lessonsRowChanged() override { updateFrame(); }

    // LockScreenController::Panel (+Opening)
    void configureForOpening() override;
    void showLocked() override;
    void announceIntakeFailures() override;

    // ListController::Panel (+Navigation)
    HUDRowList searchRows() const override;

private:
    // A list the store holds, or none yet.
    template <class List> static bool isEmptyList(const List& list) { return !list || list->empty(); }

    bool resume(HUDScreen screen);
    void configureForSearch();
    // Shows the panel; the default list is made again unless `listIsFresh`
    // (the opening that shows it has just made its rows).
    void showPanel(bool takeFocus, bool listIsFresh);
    void focusQueryFieldIfNeeded();
    // The content's offset while slid out.
    double hiddenOffset() const;
    void updateDrawnBlock();
    void finishDismiss(std::uint64_t generation, bool restoreFocus, bool keepDrop);

    double scale() const;
    std::optional<ScreenInfo> screenUnderPointer() const;
    void returnKeyboard();
    void rememberWhereThisCameFrom();
    void setSelectionAfterRebuild(const std::optional<QString>& rowID);
    // Selects the row with the first id, else the second's, else the first
    // selectable row; disarms.
    void standOn(const std::optional<QString>& first, const std::optional<QString>& second);

    Store& m_store;
    AppLock& m_lock;
    HUDState& m_state;
    Desktop m_desktop;
    Host& m_host;
    Windows m_windows;

    std::uint64_t m_dismissGeneration = 0;
    double m_panelContentHeight = 0;
    std::unique_ptr<FooterReset> m_footerReset;
    bool m_isShown = false;
    // Whether the panel has held the keyboard since it was shown: a loss
    // reported before then is an old one (the last closing's, delivered late
    // on a loaded machine) or another window's, and closes nothing.
    bool m_hadKeyboard = false;
    // Until then a loss of the keyboard on the lock screen is the desktop
    // handing it on from the password window that closed, which it does in
    // its own time: the panel takes it back instead of closing.
    std::optional<MainQueue::Seconds> m_promptHandOverUntil;
    std::optional<ScreenInfo> m_activeScreen;
    std::optional<HUDScreen> m_closedOn;
    std::optional<Date> m_closedAt;
    std::vector<QString> m_draftMessages;
    std::vector<QString> m_deferredIntakeFailures;
    bool m_isPinned = false;
    std::optional<ScreenQueries::PreviousWindow> m_previousApp;
    bool m_isWarmingUp = false;
};

} // namespace pelk
