#pragma once

#include "app/Platform/PointerMonitor.h"

#include <QByteArray>

#include <memory>

namespace pelk {

// The pointer over the whole desktop through XInput2 raw events on the root
// window, read from a connection of its own with a QSocketNotifier, and the
// drag selection's owner through XFixes.
//
// Wheel: a button 4 or 5 press that the server did not emulate is one notch
// (imprecise, counted at once); a motion of a vertical scroll valuator that
// the server did not emulate is smooth travel, one increment being 10
// points, except that a step of a whole number of increments is a wheel's
// notches (a wheel under libinput reports through the valuator). What the
// server emulates from the one it mirrors the other, so nothing counts twice.
//
// Without XInput2 2.1 (or without an X display) it watches pelk's own
// windows through Qt's events and logs the line PointerMonitor names.
class X11PointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    // `display` as for xcb_connect: empty for $DISPLAY.
    explicit X11PointerMonitor(QByteArray display = {}, QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    bool start() override;
    void stop() override;
    bool isStarted() const override;
    std::uint64_t dragChangeCount() const override;
    QStringList dragTypes() const override;

    // How one vertical scroll valuator step counts (`increments` in units of
    // the valuator's increment, positive downward).
    static PointerScroll valuatorStep(double increments);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void readEvents();
};

} // namespace pelk
