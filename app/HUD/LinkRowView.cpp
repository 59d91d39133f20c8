/*
 * Shows one link row and reports clicks on it. The widget stores only the link's data and its
 * callbacks; sizeHint() and paintEvent() each build a new model from them, so a change needs just
 * a repaint and, where the height may differ, a new geometry.
 */
#include "app/HUD/LinkRowView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

LinkRowView::LinkRowView(QWidget* parent) : HoverRow(parent) { }

void LinkRowView::setLink(const QString& symbol, const QString& title, const QString& detail, bool isSelected,
                          bool isFirst)
{
    m_symbol = symbol;
    m_title = title;
    m_detail = detail;
    m_selected = isSelected;
    m_first = isFirst;
    setAccessibleName(title);
    // Being first in a block adds space above, so the height hint can change with the data.
    updateGeometry();
    update();
}

void LinkRowView::setActions(std::function<void()> onSelect, std::function<void()> onActivate)
{
    m_onSelect = std::move(onSelect);
    m_onActivate = std::move(onActivate);
}

LinkRowModel LinkRowView::model() const
{
    return LinkRowModel::make(RowLook::of(this), m_symbol, m_title, m_detail, m_selected, m_first, isHovering());
}

QSize LinkRowView::sizeHint() const
{
    const LinkRowModel m = model();
    // Rounded up so that a fractional height does not cut the row.
    return QSize(480, int(std::ceil(m.height(RowPainting::lineHeight(m.detail.style)))));
}

void LinkRowView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const LinkRowModel m = model();
    const double line = RowPainting::lineHeight(m.detail.style);
    // The same line height as in sizeHint(), so the row is laid out for the height it asked for.
    const auto g = m.layout(QSizeF(size()), line, RowPainting::textWidth(m.title), RowPainting::textWidth(m.separator));
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m.plate)
        RowPainting::paintPlate(painter, m.look, g.row, *m.plate, palette);
    RowPainting::paintSymbol(painter, m.look, m.symbol, g.icon, toQColor(palette.*(m.iconColor)));
    RowPainting::paintText(painter, m.title, g.title.adjusted(0, 0, 1, 0), palette);
    RowPainting::paintText(painter, m.separator, g.separator.adjusted(0, 0, 1, 0), palette);
    RowPainting::paintText(painter, m.detail, g.detail, palette);
    RowPainting::paintText(painter, m.chevron, g.chevron, palette);
}

void LinkRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Both for the link pressed: selecting it may fill the view again.
    const auto select = m_onSelect;
    const auto activate = m_onActivate;
    if (select)
        select();
    // Runs after the selection and from the local copy, so replacing the callbacks meanwhile does
    // not change what opens.
    if (activate)
        activate();
}

} // namespace pelk
