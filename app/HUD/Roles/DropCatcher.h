#pragma once

#include "app/HUD/Roles/DroppedItems.h"
#include "app/Platform/DropPanel.h"

#include <QRectF>

#include <functional>
#include <memory>

namespace pelk {

// A window laid over the open panel and the band above it up to the top of
// its screen, so that a drag carried towards the panel is caught before it
// reaches it. Only a drag whose types offer files or text, and that the
// check lets in, is held; its data is read on the drop alone; while one is held the catcher never shrinks from under
// it. Main thread only.
class DropCatcher {
public:
    explicit DropCatcher(DropPanels& panels);
    ~DropCatcher();
    DropCatcher(const DropCatcher&) = delete;
    DropCatcher& operator=(const DropCatcher&) = delete;

    // What a drop brought, or why it brings nothing; answers whether it was
    // taken.
    std::function<bool(const DroppedItems&)> onDrop;
    // A drop came that may not be dropped now: it is refused unread.
    std::function<void()> onRefused;
    std::function<void(DroppedItems::Kind)> onDragEnter;
    std::function<void()> onDragExit;
    std::function<void()> onDragEnded;
    // Whether a drag of this kind may be dropped now; unset lets all in.
    std::function<bool(DroppedItems::Kind)> canAcceptDrop;

    // Places the catcher and shows it; an empty rectangle is ignored.
    void show(const QRectF& frame);
    void hide();
    // The drag ended somewhere else.
    void dragEnded();

    bool isHoldingDrag() const { return m_isHoldingDrag; }
    const QRectF& requestedFrame() const { return m_requestedFrame; }
    // Null where no panel can be made.
    DropPanel* panel() const { return m_panel.get(); }

    // The drag events, as the panel reports them.
    bool entered(const QMimeData& data);
    bool moved(const QMimeData& data);
    void left();
    bool dropped(const QMimeData& data);

private:
    bool accepts(DroppedItems::Kind kind) const;
    void letGo();

    std::unique_ptr<DropPanel> m_panel;
    QRectF m_requestedFrame;
    bool m_isHoldingDrag = false;
};

} // namespace pelk
