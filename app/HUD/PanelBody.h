#pragma once

#include "app/HUD/State/PanelBodyLogic.h"

#include "core/Platform/MainQueue.h"

#include <QRectF>
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelk {

// The scroll container under every list screen and the edit and capture
// screens: as tall as its content up to a maximum, scrollable only when
// taller, and keeping the screen's target row in view by the rules of
// `PanelBodyLogic`. A hand scroll is a wheel turn or a user action on the
// bar, never the container's own scrolling.
class PanelBody : public QScrollArea {
    Q_OBJECT
public:
    // Where a target row lies in the content's coordinates; none when the
    // content does not hold it.
    using Locator = std::function<std::optional<QRectF>(PanelBodyLogic::Target)>;

    // `initial` is the request at first appearance, which scrolls nothing.
    PanelBody(MainQueue& mainQueue, double maxHeight, bool isLazy, const PanelBodyLogic::Request& initial = {},
              QWidget* parent = nullptr);
    ~PanelBody() override;

    // The content, which the container owns.
    void setContent(QWidget* content, Locator locator);
    void setMaxHeight(double maxHeight);
    void setLazy(bool isLazy);
    // The screen's current request; only a change of it scrolls.
    void setRequest(const PanelBodyLogic::Request& request);
    // Measures the content again (the screen calls it after changing rows;
    // layout requests of the content do it too).
    void measure();

    const PanelBodyLogic& logic() const { return m_logic; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void run(const PanelBodyLogic::Commands& commands);
    void scroll(const PanelBodyLogic::Scroll& scroll);
    void animate(int from, int to, MainQueue::Seconds start, std::uint64_t generation);
    void settle(PanelBodyLogic::Target target, int remaining, std::uint64_t generation);
    void applyHeight();

    MainQueue& m_mainQueue;
    PanelBodyLogic m_logic;
    Locator m_locator;
    std::uint64_t m_animation = 0;
    std::uint64_t m_settle = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelk
