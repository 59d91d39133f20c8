#include "app/HUD/Roles/TopEdgeTrigger.h"

#include "app/Platform/ScreenQueries.h"

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

double stripWidth(const QRectF& frame) { return std::max(0.35 * frame.width(), 400.0); }

} // namespace

TopEdgeTrigger::TopEdgeTrigger(DropPanels& panels, Screens& screens, std::function<void(std::string_view)> log)
    : m_panels(panels), m_screens(screens), m_log(std::move(log))
{
}

TopEdgeTrigger::~TopEdgeTrigger() = default;

QRectF TopEdgeTrigger::panelFrame(const ScreenInfo& screen, bool dragInProgress)
{
    const QRectF frame(screen.geometry);
    const double width = dragInProgress ? frame.width() : stripWidth(frame);
    const double height = dragInProgress ? std::max(ScreenQueries::topBarHeight(screen), 24) + 80.0 : 2.0;
    return QRectF(frame.center().x() - width / 2, frame.top(), width, height);
}

bool TopEdgeTrigger::isWithinTriggerZone(QPointF point, const ScreenInfo& screen)
{
    const QRectF frame(screen.geometry);
    return point.y() >= frame.top() && point.y() <= frame.top() + 10
           && std::abs(point.x() - frame.center().x()) <= stripWidth(frame) * 0.5;
}

void TopEdgeTrigger::start()
{
    rebuild();
    QObject::connect(&m_screens, &Screens::changed, &m_context, [this] { rebuild(); });
}

void TopEdgeTrigger::setEnabled(bool enabled)
{
    m_enabled = enabled;
    for (const Window& window : m_windows)
        order(*window.panel);
}

void TopEdgeTrigger::setDragInProgress(bool inProgress)
{
    if (m_dragInProgress == inProgress)
        return;
    m_dragInProgress = inProgress;
    for (const Window& window : m_windows) {
        window.panel->setFrame(panelFrame(window.screen, inProgress));
        if (m_enabled)
            order(*window.panel);
    }
}

void TopEdgeTrigger::order(DropPanel& panel) const
{
    if (!m_enabled)
        panel.orderOut();
    else if (m_dragInProgress)
        panel.orderFront();
    else
        // At rest the strip would lie across the title bar of any window at
        // the top of the screen: it stays beneath them, and comes above
        // everything only while a drag is carried.
        panel.orderBehind();
}

void TopEdgeTrigger::rebuild()
{
    for (const Window& window : m_windows)
        window.panel->orderOut();
    m_windows.clear();
    if (!m_panels.available()) {
        if (!m_toldUnavailable && m_log)
            m_log("top-edge drops are unavailable here (no window placement); drops onto the open panel work");
        m_toldUnavailable = true;
        return;
    }
    for (const ScreenInfo& screen : m_screens.screens()) {
        // Each panel's handlers name its screen as the rebuild saw it.
        auto panel = m_panels.make(
            DropPanels::Role::topEdge,
            DropPanel::Handlers{[this, screen](const QMimeData& data) { return entered(data, screen); },
                                [](const QMimeData& data) { return DroppedItems::judge(data).has_value(); }, [] {},
                                [this, screen](const QMimeData& data) { return dropped(data, screen); }});
        panel->setFrame(panelFrame(screen, m_dragInProgress));
        m_windows.push_back(Window{std::move(panel), screen});
    }
    setEnabled(m_enabled);
}

bool TopEdgeTrigger::entered(const QMimeData& data, const ScreenInfo& screen)
{
    if (!DroppedItems::judge(data))
        return false;
    if (onDragEntered)
        onDragEntered(screen);
    return true;
}

bool TopEdgeTrigger::dropped(const QMimeData& data, const ScreenInfo& screen)
{
    // A drag that offers nothing the panel takes was never let in.
    if (!DroppedItems::judge(data))
        return false;
    // What the drop holds, or why it holds nothing, reaches the owner, which
    // takes it or says why not.
    const auto items = DroppedItems::read(data);
    return items && onDrop && onDrop(*items, screen) && !items->refusal;
}

} // namespace pelk
