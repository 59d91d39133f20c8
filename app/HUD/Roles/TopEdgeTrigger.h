#pragma once

#include "app/HUD/Roles/DroppedItems.h"
#include "app/Platform/DropPanel.h"
#include "app/Platform/Screens.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace pelk {

// One drag-catching window at the top edge of every screen: a thin strip
// at the middle of the edge, beneath every other window, while nothing is
// carried; the whole width and below the top bar, above every window,
// while a drag of files or text is carried, so that a drag taken to the top
// of any screen opens the drop screen there. Main thread only.
class TopEdgeTrigger {
public:
    TopEdgeTrigger(DropPanels& panels, Screens& screens, std::function<void(std::string_view)> log);
    ~TopEdgeTrigger();
    TopEdgeTrigger(const TopEdgeTrigger&) = delete;
    TopEdgeTrigger& operator=(const TopEdgeTrigger&) = delete;

    std::function<void(const ScreenInfo&)> onDragEntered;
    // What a drop brought, or why it brings nothing; answers whether it was
    // taken.
    std::function<bool(const DroppedItems&, const ScreenInfo&)> onDrop;

    // Builds the panels and follows every change of the screens.
    void start();
    // Shows or hides every panel, even when the flag did not change.
    void setEnabled(bool enabled);
    // Strip or band; nothing for an unchanged value.
    void setDragInProgress(bool inProgress);
    bool isEnabled() const { return m_enabled; }
    bool dragInProgress() const { return m_dragInProgress; }

    // Global coordinates, y downwards: the strip is max(35 %, 400) wide and
    // 2 high; the band the screen's width and max(top bar, 24) + 80 high;
    // both centred on the top edge.
    static QRectF panelFrame(const ScreenInfo& screen, bool dragInProgress);
    // The top 10 points of the screen across the strip's width, edges
    // included.
    static bool isWithinTriggerZone(QPointF point, const ScreenInfo& screen);

    struct Window {
        std::unique_ptr<DropPanel> panel;
        ScreenInfo screen;
    };
    const std::vector<Window>& windows() const { return m_windows; }

private:
    void rebuild();
    // Hidden, beneath the other windows or above them, as the state asks.
    void order(DropPanel& panel) const;
    bool entered(const QMimeData& data, const ScreenInfo& screen);
    bool dropped(const QMimeData& data, const ScreenInfo& screen);

    DropPanels& m_panels;
    Screens& m_screens;
    std::function<void(std::string_view)> m_log;
    QObject m_context;
    std::vector<Window> m_windows;
    bool m_enabled = true;
    bool m_dragInProgress = false;
    bool m_toldUnavailable = false;
};

} // namespace pelk
