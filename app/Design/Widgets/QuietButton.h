#pragma once

#include "app/Design/Palette.h"

#include <QAbstractButton>

namespace pelk {

class HoverTracker;

// How a quiet button's label is drawn: `value` under the pointer, `muted`
// otherwise, faded while pressed. It has no disabled look of its own.
struct QuietLabelLook {
    Rgba text;
    double opacity;
};

QuietLabelLook quietLabelLook(const Palette& palette, bool hovering, bool pressed);

// A text button with no chrome: only its label, tinted under the pointer,
// in the font its surroundings give it. The label's rectangle is the hit
// area.
class QuietButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit QuietButton(const QString& text, QWidget* parent = nullptr);

    bool isHovering() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverTracker* m_hover;
};

} // namespace pelk
