#pragma once

#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <cstdint>

namespace pelk {

// One scroll of the pointer's wheel or of a touchpad. X reports no gesture
// phases and no momentum: every event is a plain step.
struct PointerScroll {
    // Downward travel in points, as the desktop reports the direction: a
    // wheel turned toward the user (button 5) is positive. One wheel notch,
    // and one smooth-scroll increment, count 10 points.
    double deltaY = 0;
    // A smooth (touchpad) step, to be summed; false for a wheel notch, which
    // counts on its own.
    bool precise = false;

    friend bool operator==(const PointerScroll&, const PointerScroll&) = default;
};

enum class PointerButton { left, right, other };

// A button going down or up anywhere on the desktop.
struct PointerPress {
    PointerButton button = PointerButton::left;
    // Global coordinates, where the pointer was.
    QPoint position;
    // The press landed on one of pelk's own windows (within its input
    // shape) rather than another program's.
    bool overOwnWindow = false;

    friend bool operator==(const PointerPress&, const PointerPress&) = default;
};

// Watches the pointer over the whole desktop, pelk's own windows included,
// for the top edge, the click-elsewhere close and the watch for files
// carried by a drag. Main thread only.
//
// The X backend reads XInput2 raw events from the root window on a
// connection of its own, so another program's grab hides nothing, and
// XFixes' notices of who owns the drag selection (XdndSelection). Without
// XInput2 it watches pelk's own windows only, and says so in the log.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts delivering the signals; calling it again changes nothing.
    // Answers whether events over other programs' windows arrive too; when
    // they cannot on X, logs "pelk: global scroll monitor unavailable; the
    // top edge only works over pelk's windows" (once per start). A native
    // Wayland client logs nothing here: its session line already said the
    // top edge does not work there.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;

    // Counts every change of the drag selection's owner: a new drag makes
    // it differ from the count noted when the button went down.
    virtual std::uint64_t dragChangeCount() const = 0;
    // The MIME types the current drag offers ("text/uri-list",
    // "text/plain;charset=utf-8"); empty when no drag source is known.
    virtual QStringList dragTypes() const = 0;

Q_SIGNALS:
    void scrolled(pelk::PointerScroll scroll);
    void buttonPressed(pelk::PointerPress press);
    void buttonReleased(pelk::PointerPress press);
    // The pointer moved while the left button was held: once per press, the
    // first time (a press poll then takes over).
    void draggedWhilePressed();
    // The drag selection changed owner (a drag started or ended).
    void dragChanged();
};

} // namespace pelk

Q_DECLARE_METATYPE(pelk::PointerScroll)
Q_DECLARE_METATYPE(pelk::PointerPress)
