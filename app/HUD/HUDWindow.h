#pragma once

#include "app/Design/AppTheme.h"

#include <QRect>

#include <functional>

namespace pelk {

// The panel window as the controller drives it: frame, stacking, the
// keyboard, the slide of its content and the focus it gives back. The
// panel widget implements it over the desktop; logic tests use a double.
// Main thread only.
class HUDWindow {
public:
    enum class Timing { linear, easeIn, easeOut };

    virtual ~HUDWindow() = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect& frame) = 0;
    // On screen (ordered front), whatever its opacity.
    virtual bool isVisible() const = 0;
    // Above other windows, without taking the keyboard.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual bool isKey() const = 0;
    // Takes the keyboard.
    virtual void makeKey() = 0;

    // How far the content stands above its place, in points: 0 is in view.
    virtual double contentOffset() const = 0;
    // A slide is running.
    virtual bool isSliding() const = 0;
    // Stops any slide and places the content.
    virtual void setContentOffset(double offset) = 0;
    // Replaces any slide with one from `from` to `to` over `seconds`;
    // `finished` runs once when it reaches its end (never for a slide that
    // was replaced or stopped).
    virtual void slideContent(double from, double to, double seconds, Timing timing,
                              std::function<void()> finished) = 0;
    // While set, mouse presses and wheel events are dropped.
    virtual bool dropsMousePresses() const = 0;
    virtual void setDropsMousePresses(bool drops) = 0;

    // The first text field of the content takes the keyboard focus.
    virtual void focusFirstTextField() = 0;
    // No widget of the panel has the keyboard focus.
    virtual void clearFocus() = 0;
    // Lays the content out and draws it now (the warm-up).
    virtual void layoutAndDraw() = 0;
    virtual void applyTheme(AppTheme theme) = 0;

    // Remembers the window in front, to give the keyboard back to on close.
    virtual void notePreviousApplication() = 0;
    virtual bool hasPreviousApplication() const = 0;
    // Gives the keyboard to our own frontmost titled window on this desktop,
    // else to the remembered window (never one of ours).
    virtual void restoreFocus() = 0;
    virtual void forgetPreviousApplication() = 0;
};

} // namespace pelk
