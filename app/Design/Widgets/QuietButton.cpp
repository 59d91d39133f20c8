/*
 * Draws a button that is nothing but its label: a change of hovering asks for a repaint, and
 * paintEvent turns the hover and pressed states into a colour and an opacity through
 * quietLabelLook.
 */
#include "app/Design/Widgets/QuietButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HoverTracker.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pelk {

QuietLabelLook quietLabelLook(const Palette& palette, bool hovering, bool pressed)
{
    return {hovering ? palette.value : palette.muted, pressed ? 0.7 : 1.0};
}

QuietButton::QuietButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_hover(new HoverTracker(this))
{
    setText(text);
    // Clicking leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hover, &HoverTracker::hoveringChanged, this, [this] { update(); });
}

bool QuietButton::isHovering() const { return m_hover->isHovering(); }

QSize QuietButton::sizeHint() const
{
    // Both sides are rounded up, as a size cut down to whole pixels could be smaller than the
    // label: an advance of 41.2 and a height of 15.6 give 42 × 16.
    const QFontMetricsF fonts(font());
    return {int(std::ceil(fonts.horizontalAdvance(text()))), int(std::ceil(fonts.height()))};
}

void QuietButton::paintEvent(QPaintEvent*)
{
    const QuietLabelLook look = quietLabelLook(DesignContext::paletteFor(this), isHovering(), isDown());
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    painter.setPen(toQColor(look.text));
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace pelk
