#pragma once

#include "app/Platform/DropPanel.h"

#include <QMimeData>

#include <memory>
#include <vector>

namespace pelk::test {

// Drop panels that remember their frame, visibility, stacking and every
// change of them, and into which a test carries drags by hand.
class RecordingDropPanel final : public DropPanel {
public:
    RecordingDropPanel(DropPanels::Role panelRole, Handlers panelHandlers)
        : role(panelRole), handlers(std::move(panelHandlers))
    {
    }
    ~RecordingDropPanel() override { *alive = false; }

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override
    {
        m_frame = frame;
        ++frameChanges;
    }
    void orderFront() override
    {
        visible = true;
        behind = false;
        ++orderings;
    }
    void orderBehind() override
    {
        visible = true;
        behind = true;
        ++orderings;
    }
    void orderOut() override
    {
        visible = false;
        ++orderings;
    }
    bool isVisible() const override { return visible; }

    bool enter(const QMimeData& data) { return handlers.entered(data); }
    bool move(const QMimeData& data) { return handlers.moved(data); }
    void leave() { handlers.left(); }
    bool drop(const QMimeData& data) { return handlers.dropped(data); }

    DropPanels::Role role;
    Handlers handlers;
    bool visible = false;
    // Shown beneath every other window rather than above them.
    bool behind = false;
    // Shared with the factory, which outlives the panel.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int frameChanges = 0;
    int orderings = 0;

private:
    QRectF m_frame;
};

class RecordingDropPanels final : public DropPanels {
public:
    bool available() const override { return isAvailable; }
    std::unique_ptr<DropPanel> make(Role role, DropPanel::Handlers handlers) override
    {
        auto panel = std::make_unique<RecordingDropPanel>(role, std::move(handlers));
        m_made.push_back({panel.get(), panel->alive});
        return panel;
    }

    // The panels made for `role` that still live, oldest first.
    std::vector<RecordingDropPanel*> live(Role role) const
    {
        std::vector<RecordingDropPanel*> panels;
        for (const auto& [panel, alive] : m_made)
            if (*alive && panel->role == role)
                panels.push_back(panel);
        return panels;
    }
    std::size_t madeCount() const { return m_made.size(); }

    bool isAvailable = true;

private:
    std::vector<std::pair<RecordingDropPanel*, std::shared_ptr<bool>>> m_made;
};

} // namespace pelk::test
