#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace pelk {

// The desktop around the panel, as the controller asks it: the screens,
// the pointer and its button, and whether a screen shows a full-screen
// window. Coordinates are global points with y growing downward. The
// composition root backs it with the screen and window queries; logic
// tests use a double. Main thread only.
class HUDDesktop {
public:
    struct Screen {
        // The output name, the display's identity across changes.
        QString name;
        QRectF frame;
        // The frame less panels and docks.
        QRectF available;
        friend bool operator==(const Screen&, const Screen&) = default;
    };

    virtual ~HUDDesktop() = default;

    // In the system's order; the first is the main screen.
    virtual std::vector<Screen> screens() const = 0;
    virtual QPointF pointer() const = 0;
    virtual bool leftButtonDown() const = 0;
    // A normal window fills `screen` (full screen) on the current desktop.
    virtual bool isFullScreenSpace(const Screen& screen) const = 0;

    // The first screen containing the pointer, else the main screen; none
    // without screens.
    std::optional<Screen> screenUnderPointer() const;
};

// One wheel or smooth-scroll step as the pointer watch reports it.
struct ScrollStep {
    // Positive pulls downward: the direction that opens the panel.
    double delta = 0;
    // A smooth-scroll (touchpad) step in points; a wheel notch otherwise.
    bool precise = false;
    // The step begins a gesture.
    bool began = false;
    // Inertial scrolling after the fingers left.
    bool momentum = false;
};

} // namespace pelk
