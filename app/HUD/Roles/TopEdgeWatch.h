#pragma once

#include "app/HUD/State/WatchActions.h"
#include "app/Platform/PointerMonitor.h"
#include "app/Platform/Screens.h"

#include "core/Platform/MainQueue.h"

#include <QObject>
#include <QPoint>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pelk {

class AppLock;
class Clock;
struct DroppedItems;
class DropPanels;
class PanelActions;
class Preferences;
class TopEdgeTrigger;
class WindowFocus;

// What the user does at the top of the screens, and how long a panel opened
// there stays: a scroll against the top edge opens the panel (scrolling
// back closes it), a panel opened so closes once the pointer has been away
// for a moment unless the user touched it, and a drag of files or text
// carried to the top of a screen opens the drop screen there. It owns the
// pointer watch, switched on by the top edge's setting or by the open
// panel, and the drag-catching strips along the top edges. The panel
// itself is asked through PanelActions and Panel. Main thread only.
class TopEdgeWatch final : public QObject, public WatchActions {
public:
    // What the watch asks of the panel beyond PanelActions. The panel's
    // presenter answers.
    class Panel {
    public:
        virtual ~Panel() = default;

        virtual bool isShown() const = 0;
        // Opens on `screen` where it left off, taking the keyboard.
        virtual void openAtTopEdge(const ScreenInfo& screen) = 0;
        // Over the visible panel (with a small margin) or its screen's
        // trigger strip.
        virtual bool pointerNearPanel(QPoint pointer) const = 0;
    };

    // What the watch asks of the roles made after it, which the composer
    // relays: the list's rows dragged out, and the drops.
    class Peers {
    public:
        virtual ~Peers() = default;

        // A row of the panel is being dragged out of it.
        virtual bool isDraggingOut() const = 0;
        // A drag of files or text reached the top of `screen`, or was
        // dropped there (whether it was taken).
        virtual void carriedToTopEdge(const ScreenInfo& screen) = 0;
        virtual bool droppedAtTopEdge(const DroppedItems& items, const ScreenInfo& screen) = 0;
        // The carried drag ended, dropped or not.
        virtual void carryEnded() = 0;
    };

    static constexpr double hoverGraceSeconds = 0.7;
    static constexpr double hoverTickSeconds = 0.1;
    static constexpr double topEdgeCooldownSeconds = 0.4;
    static constexpr double scrollPauseSeconds = 0.3;
    static constexpr double preciseScrollToOpen = 24;
    static constexpr double pressPollSeconds = 0.05;

    // Where `dropPanels` can make no window, no strip catches drags at the top.
    TopEdgeWatch(Panel& panel, Peers& peers, PanelActions& actions, AppLock& lock, MainQueue& queue, const Clock& clock,
                 Preferences& preferences, Screens& screens, PointerMonitor& pointer, WindowFocus& focus,
                 DropPanels& dropPanels, std::function<void(std::string_view)> log);
    ~TopEdgeWatch() override;

    // Builds the strips and follows the pointer, the screens and the
    // setting from here on.
    void wire();

    // --- WatchActions
    void noteActivity() override;
    void stopHoverWatch() override;
    bool openedByHover() const override { return m_openedByHover; }
    bool userInteracted() const override { return m_userInteracted; }
    void setUserInteracted(bool interacted) override { m_userInteracted = interacted; }

    // --- What the panel tells the watch
    // Opened, or turned to a drop, by the user's own act: no hover watch
    // closes it.
    void openedOnPurpose();
    // The panel starts to close: its hover watch ends and the next opening
    // starts unmarked.
    void panelClosing();
    // The panel is out of sight: the strips follow the setting again.
    void panelClosed();
    // Runs the pointer watch while the top edge or the open panel needs it.
    void updatePointerWatch();

    // --- The top edge
    // The top-edge trigger strip of `screen`: 10 pt deep, max(35 %, 400 pt) wide.
    static QRectF triggerZone(const ScreenInfo& screen);
    void rebuildTopZones();
    void topEdgeScrolled(const PointerScroll& scroll);
    void openFromTopEdge(const ScreenInfo& screen);
    void closeFromTopEdge();
    void startHoverWatch();
    void hoverTick();
    void collapseIfAwayLongEnough(double grace);
    // The interaction rule: a hover-opened panel the user touched stays.
    void noteUserInteraction();
    bool hoverWatchRuns() const { return !m_hoverWatch.isCancelled(); }
    // Whether the pointer watches run (the top edge is switched on).
    bool watchesPointer() const { return m_watchesPointer; }

    // --- The carry watch: a left press notes the drag count; moves while
    // it is held look for a drag of files or text near a screen's top.
    void pointerPressed();
    void pointerMovedDuringPress();
    void startPressPoll();
    void pressEnded();
    void setCarryingDrop(bool carrying);
    bool isCarryingDrop() const { return m_isCarryingDrop; }
    TopEdgeTrigger* topEdgeTrigger() const { return m_topEdgeTrigger.get(); }

private:
    struct TopZone {
        ScreenInfo screen;
        QRectF area;
    };

    void setTopEdge(bool on);
    void makeTrigger();
    // Runs `tick` every `seconds` on the main queue until `job` is reset.
    void repeat(double seconds, MainQueue::Pending& pending, std::shared_ptr<std::function<void()>>& job,
                std::function<void()> tick);

    Panel& m_panel;
    Peers& m_peers;
    PanelActions& m_actions;
    AppLock& m_lock;
    MainQueue& m_queue;
    const Clock& m_clock;
    Preferences& m_preferences;
    Screens& m_screens;
    PointerMonitor& m_pointer;
    WindowFocus& m_focus;
    DropPanels& m_dropPanels;
    std::function<void(std::string_view)> m_log;

    bool m_openedByHover = false;
    bool m_userInteracted = false;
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
    bool m_isCarryingDrop = false;
    std::unique_ptr<TopEdgeTrigger> m_topEdgeTrigger;
};

} // namespace pelk
