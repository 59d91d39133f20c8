/*
 * A small trash button that paints itself from a model built afresh from its strings and its two
 * flags. The owner changes the flags through setState(); a click runs the action and leaves them
 * alone, so arming is up to the owner. The accessible name and tooltip are set once, in the
 * constructor.
 */
#include "app/HUD/RowTrashButton.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HoverPlate.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

RowTrashButton::RowTrashButton(const Strings& strings, std::function<void()> action, QWidget* parent)
    : HoverRow(parent), m_strings(strings), m_action(std::move(action))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(model().label);
    setToolTip(model().help);
}

void RowTrashButton::setState(bool isSelected, bool isArmed)
{
    m_selected = isSelected;
    m_armed = isArmed;
    update();
}

// 15 + 2 × 3 = 21 base points, rounded up: 26.25 at scale 1.25 gives 27.
QSize RowTrashButton::sizeHint() const
{
    // The slot and the plate's outset on each side.
    const int side = int(std::ceil(RowLook::of(this).scaled(RowLook::trailingSlotWidth + 6)));
    return QSize(side, side);
}

void RowTrashButton::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const RowTrashButtonModel m = model();
    const RowLook look = RowLook::of(this);
    QPainter painter(this);
    const double outset = look.scaled(3);
    // Takes the outset off again, since the plate grows by it and the widget cannot paint outside
    // itself.
    const QRectF control = QRectF(rect()).adjusted(outset, outset, -outset, -outset);
    paintHoverPlate(painter, control, HoverPlate{outset, look.scaled(4), Qt::transparent, m.plate}, isHovering(),
                    palette);
    RowPainting::paintSymbol(painter, look, QStringLiteral("trash"), control, toQColor(palette.*(m.color)));
}

void RowTrashButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

} // namespace pelk
