#pragma once

#include "app/Platform/DropPanel.h"

#include <QColor>

#include <functional>

namespace pelk {

class WindowShape;

// Drop panels as frameless, override-redirect tool windows that never take
// the keyboard. With a compositing manager they are transparent; without
// one the top-edge panels are painted in `fill` (they would otherwise show
// as black), and the catcher, which would hide the panel it lies over, is
// never shown: the panel's own drop target takes those drags. Only under
// X11: elsewhere windows cannot be placed and none is made.
class QtDropPanels final : public DropPanels {
public:
    // `fill` gives the opaque colour; read each time a panel is painted.
    QtDropPanels(WindowShape& shape, std::function<QColor()> fill);

    bool available() const override;
    std::unique_ptr<DropPanel> make(Role role, DropPanel::Handlers handlers) override;

private:
    WindowShape& m_shape;
    std::function<QColor()> m_fill;
};

} // namespace pelk
