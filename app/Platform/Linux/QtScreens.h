#pragma once

#include "app/Platform/Screens.h"

#include <memory>

class QScreen;

namespace pelk {

// The screens as Qt knows them (RandR outputs, the work area from
// _NET_WORKAREA); the pointer and its buttons asked of the X server over
// Qt's connection, so that a button held over another program's window
// counts. Without an X connection the pointer is Qt's cursor and the
// buttons are those Qt saw on pelk's own windows.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);
    ~QtScreens() override;

    std::vector<ScreenInfo> screens() const override;
    QPoint pointer() const override;
    Qt::MouseButtons pressedButtons() const override;

private:
    void watch(QScreen* screen);
};

} // namespace pelk
