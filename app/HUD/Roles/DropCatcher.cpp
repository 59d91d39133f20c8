#include "app/HUD/Roles/DropCatcher.h"

namespace pelk {

DropCatcher::DropCatcher(DropPanels& panels)
{
    if (!panels.available())
        return;
    // The panel lives no longer than the catcher, so the handlers may hold it.
    m_panel = panels.make(DropPanels::Role::catcher,
                          DropPanel::Handlers{[this](const QMimeData& data) { return entered(data); },
                                              [this](const QMimeData& data) { return moved(data); }, [this] { left(); },
                                              [this](const QMimeData& data) { return dropped(data); }});
}

DropCatcher::~DropCatcher() = default;

bool DropCatcher::accepts(DroppedItems::Kind kind) const { return !canAcceptDrop || canAcceptDrop(kind); }

bool DropCatcher::entered(const QMimeData& data)
{
    const auto kind = DroppedItems::judge(data);
    if (!kind || !accepts(*kind))
        return false;
    m_isHoldingDrag = true;
    if (onDragEnter)
        onDragEnter(*kind);
    return true;
}

bool DropCatcher::moved(const QMimeData& data)
{
    const auto kind = DroppedItems::judge(data);
    return kind && accepts(*kind);
}

void DropCatcher::left()
{
    if (m_isHoldingDrag) {
        m_isHoldingDrag = false;
        letGo();
    }
    if (onDragExit)
        onDragExit();
}

void DropCatcher::dragEnded()
{
    if (!m_isHoldingDrag)
        return;
    m_isHoldingDrag = false;
    letGo();
}

bool DropCatcher::dropped(const QMimeData& data)
{
    if (m_isHoldingDrag) {
        m_isHoldingDrag = false;
        letGo();
    }
    // Judged first, so a drag the panel would refuse now is never fetched.
    const auto kind = DroppedItems::judge(data);
    if (!kind)
        return false;
    if (!accepts(*kind)) {
        if (onRefused)
            onRefused();
        return false;
    }
    // What the drop holds, or why it holds nothing, reaches the owner, which
    // takes it or says why not.
    const auto items = DroppedItems::read(data);
    return items && onDrop && onDrop(*items) && !items->refusal;
}

void DropCatcher::show(const QRectF& frame)
{
    if (frame.width() <= 0 || frame.height() <= 0 || !m_panel)
        return;
    m_requestedFrame = frame;
    QRectF wanted = frame;
    if (m_isHoldingDrag && m_panel->isVisible())
        wanted = wanted.united(m_panel->frame());
    if (m_panel->frame() != wanted)
        m_panel->setFrame(wanted);
    if (!m_panel->isVisible())
        m_panel->orderFront();
}

void DropCatcher::hide()
{
    if (m_panel)
        m_panel->orderOut();
}

void DropCatcher::letGo()
{
    if (onDragEnded)
        onDragEnded();
    // Undo any growth made while the drag was held.
    if (m_panel && m_panel->isVisible() && m_requestedFrame.width() > 0 && m_panel->frame() != m_requestedFrame)
        m_panel->setFrame(m_requestedFrame);
}

} // namespace pelk
