#include "app/HUD/ListTextRow.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/RowPainting.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

ListTextRow::ListTextRow(QWidget* parent) : HoverRow(parent) { }

void ListTextRow::setTexts(Texts texts, bool isSelected)
{
    m_texts = std::move(texts);
    m_texts.title.lineLimit = 0;
    m_texts.title.elide = TextElide::none;
    m_selected = isSelected;
    setAccessibleName(m_texts.title.text);
    updateGeometry();
    update();
}

void ListTextRow::setActions(std::function<void()> onClick, std::function<void()> onDoubleClick)
{
    m_onClick = std::move(onClick);
    m_onDoubleClick = std::move(onDoubleClick);
}

double ListTextRow::titleHeight() const
{
    const RowLook look = RowLook::of(this);
    const QFontMetricsF metrics(RowPainting::font(m_texts.title.style));
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, look.scaled(RowLook::labelWidth), 1e6), Qt::TextWordWrap, m_texts.title.text);
    return std::max(bounds.height(), RowPainting::lineHeight(m_texts.title.style));
}

int ListTextRow::heightForWidth(int) const
{
    const RowLook look = RowLook::of(this);
    const double line = std::max({titleHeight(), RowPainting::lineHeight(m_texts.detail.style),
                                  RowPainting::lineHeight(m_texts.trailing.style)});
    return int(std::ceil(line + 2 * look.scaled(8)));
}

QSize ListTextRow::sizeHint() const { return QSize(int(std::round(RowLook::of(this).scaled(508))), heightForWidth(0)); }

void ListTextRow::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF row(0, 0, width(), height());
    if (const auto plate = RowLook::plate(m_selected, isHovering()))
        RowPainting::paintPlate(painter, look, row, *plate, palette);
    const QRectF inner = row.adjusted(look.scaled(12), look.scaled(8), -look.scaled(12), -look.scaled(8));
    const double spacing = look.scaled(12);
    const double label = look.scaled(RowLook::labelWidth);
    const double trailing = RowPainting::textWidth(m_texts.trailing);
    const double titleH = titleHeight();
    RowPainting::paintText(painter, m_texts.title, QRectF(inner.left(), inner.center().y() - titleH / 2, label, titleH),
                           palette);
    const double detailLeft = inner.left() + label + spacing;
    const double detailWidth = std::max(0.0, inner.right() - trailing - spacing - detailLeft);
    RowPainting::paintText(painter, m_texts.detail, QRectF(detailLeft, inner.top(), detailWidth, inner.height()),
                           palette);
    RowPainting::paintText(painter, m_texts.trailing,
                           QRectF(inner.right() - trailing, inner.top(), trailing, inner.height()), palette);
}

void ListTextRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release that ends a double click is not a click of its own.
    if (m_afterDoubleClick) {
        m_afterDoubleClick = false;
        return;
    }
    // A copy: selecting fills the row again, which replaces the actions.
    if (const auto click = m_onClick; click && rect().contains(event->position().toPoint()))
        click();
}

void ListTextRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_onDoubleClick) {
        // A second press is one more click.
        return;
    }
    m_afterDoubleClick = true;
    const auto doubleClick = m_onDoubleClick;
    doubleClick();
}

} // namespace pelk
