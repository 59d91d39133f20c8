#pragma once

#include "app/Design/AppTheme.h"

#include <QRect>

#include <functional>
#include <optional>

namespace pelk {

class QueryFieldEditor;

// The panel window as the controller drives it: frame, stacking, the
// keyboard and the slide of its content. HUDPanel stands behind it on the
// desktop; logic tests use a double. Main thread only.
class HUDWindow {
public:
    enum class Timing { linear, easeIn, easeOut };

    virtual ~HUDWindow() = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect& frame) = 0;
    // The drawn block, in the window's coordinates: all that takes the
    // pointer.
    virtual void setDrawnBlock(const QRect& block) = 0;
    // Above other windows, without taking the keyboard.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual bool isKey() const = 0;
    // Takes the keyboard.
    virtual void makeKey() = 0;
    // The desktop's activation token for the next `makeKey`: the shortcut
    // that opens the panel came with the desktop's leave to take the focus.
    virtual void acceptActivation(const QString& token) = 0;

    // Moves the content in (`revealed`) or up by `hiddenOffset` over
    // `seconds` (none: at once); `completion` runs once, when the move ends
    // or was replaced by a newer one.
    virtual void slide(bool revealed, double hiddenOffset, double seconds, Timing timing,
                       std::function<void()> completion) = 0;
    virtual bool isSliding() const = 0;

    // The first text field of the content takes the keyboard focus.
    virtual void focusFirstTextField() = 0;
    // The content's query field, for the key replay; null without one.
    virtual QueryFieldEditor* queryFieldEditor() = 0;
    // No widget of the panel has the keyboard focus.
    virtual void clearFocus() = 0;
    // Lays the content out and draws it now (the warm-up).
    virtual void layoutAndDraw() = 0;
    virtual void applyTheme(AppTheme theme) = 0;

    // A text selection in UTF-16 code units; length 0 is the caret alone.
    struct TextSelection {
        int start = 0;
        int length = 0;
        friend bool operator==(const TextSelection&, const TextSelection&) = default;
    };
    // The selection of the text field that has the keyboard; none when no
    // text field has it.
    virtual std::optional<TextSelection> focusedTextSelection() const = 0;
    // Selects in the text field that has the keyboard, clamped to its text.
    virtual void selectInFocusedText(TextSelection selection) = 0;
};

} // namespace pelk
