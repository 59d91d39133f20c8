#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace pelk {

// One screen as the desktop reports it. Coordinates are global, in Qt's
// device-independent pixels, y growing downward.
struct ScreenInfo {
    // The output's name ("HDMI-1"): what tells one screen from another when
    // the set of screens changes; empty when the desktop gives none.
    QString name;
    // The whole screen.
    QRect geometry;
    // The screen less the panels and docks that reserve space on it
    // (_NET_WORKAREA, as Qt reads it).
    QRect available;

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

// The screens, the pointer and its buttons. Main thread only.
class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // In the desktop's order, the primary screen first; empty when there is
    // no screen at all.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // Where the pointer is, in global coordinates.
    virtual QPoint pointer() const = 0;
    // Which pointer buttons are held down now, over any window of any
    // program.
    virtual Qt::MouseButtons pressedButtons() const = 0;

Q_SIGNALS:
    // A screen came or went, or one changed its geometry or work area.
    void changed();
};

} // namespace pelk
