#pragma once

#include "app/Platform/Screens.h"

#include <utility>

namespace pelk::test {

// Screens, a pointer and its buttons that the test sets; changing the
// screens emits `changed`, as the desktop does.
class ManualScreens : public Screens {
    Q_OBJECT
public:
    explicit ManualScreens(std::vector<ScreenInfo> screens = {}) : m_screens(std::move(screens)) { }

    std::vector<ScreenInfo> screens() const override { return m_screens; }
    QPoint pointer() const override { return m_pointer; }
    Qt::MouseButtons pressedButtons() const override { return m_buttons; }

    void setScreens(std::vector<ScreenInfo> screens)
    {
        m_screens = std::move(screens);
        Q_EMIT changed();
    }
    void setPointer(QPoint pointer) { m_pointer = pointer; }
    void setPressedButtons(Qt::MouseButtons buttons) { m_buttons = buttons; }

private:
    std::vector<ScreenInfo> m_screens;
    QPoint m_pointer;
    Qt::MouseButtons m_buttons = Qt::NoButton;
};

} // namespace pelk::test
