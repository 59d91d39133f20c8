/*
 * Measures, paints and takes the clicks of a row of three texts set side by side. `setTexts`
 * stores the texts and asks for a new layout and paint; the height questions and `paintEvent` then
 * use the same `titleHeight`, `detailWidth` and `detailHeight`, so texts are painted in the boxes
 * they were measured for. Insets and columns are scaled by a `RowLook` read anew on each call, so
 * no measured size is kept. Clicks act on release, and a flag ties a double click to the release
 * that ends it.
 */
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
    // Whatever limit the caller gave is overwritten: `titleHeight` measures every wrapped line,
    // and a limited or elided title would not match that height.
    m_texts.title.lineLimit = 0;
    m_texts.title.elide = TextElide::none;
    m_selected = isSelected;
    setAccessibleName(m_texts.title.text);
    updateGeometry();
    update();
}

void ListTextRow::setActions(std::function<void()> onClick, std::function<void()> onDoubleClick)
{
    // Either action may be empty; the mouse handlers test each before calling it.
    m_onClick = std::move(onClick);
    m_onDoubleClick = std::move(onDoubleClick);
}

double ListTextRow::titleHeight() const
{
    const RowLook look = RowLook::of(this);
    const QFontMetricsF metrics(RowPainting::font(m_texts.title.style));
    // The box is tall enough that only its width makes the text wrap. An empty title still gets
    // one line's height from the maximum below.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, look.scaled(RowLook::labelWidth), 1e6), Qt::TextWordWrap, m_texts.title.text);
    return std::max(bounds.height(), RowPainting::lineHeight(m_texts.title.style));
}

double ListTextRow::detailWidth(double rowWidth) const
{
    const RowLook look = RowLook::of(this);
    const double inner = rowWidth - 2 * look.scaled(12);
    const double spacing = look.scaled(12);
    // With a scale of 1, a label of 110 and a trailing text of 60, a 508-wide row leaves 508 - 24
    // - 110 - 12 - 60 - 12 = 290. A row too narrow for all that gives 0, not a negative width.
    return std::max(0.0, inner - look.scaled(RowLook::labelWidth) - spacing - RowPainting::textWidth(m_texts.trailing)
                             - spacing);
}

double ListTextRow::detailHeight(double rowWidth) const
{
    const double one = RowPainting::lineHeight(m_texts.detail.style);
    if (m_texts.detail.lineLimit == 1 || m_texts.detail.text.isEmpty())
        return one;
    // A detail that may wrap is as tall as its lines in the room the
    // trailing text leaves it.
    const QFontMetricsF metrics(RowPainting::font(m_texts.detail.style));
    const double wrapped = metrics
                               .boundingRect(QRectF(0, 0, std::max(1.0, detailWidth(rowWidth)), 1e6), Qt::TextWordWrap,
                                             m_texts.detail.text)
                               .height();
    // With lines of 16 and a wrapped height of 80, a limit of 3 allows 48, while a limit of 0
    // allows the whole 80.
    const double most = m_texts.detail.lineLimit > 1 ? m_texts.detail.lineLimit * one : wrapped;
    // `std::clamp` needs its upper bound to be no less than its lower one, hence the inner
    // maximum.
    return std::clamp(wrapped, one, std::max(one, most));
}

int ListTextRow::heightForWidth(int width) const
{
    const RowLook look = RowLook::of(this);
    // The tallest of the three texts sets the height. A width of 0, as `sizeHint` passes, stands
    // for the row's current width.
    const double line = std::max({titleHeight(), detailHeight(width > 0 ? width : this->width()),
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
    if (m_texts.detail.lineLimit == 1) {
        RowPainting::paintText(painter, m_texts.detail,
                               QRectF(detailLeft, inner.top(), detailWidth(width()), inner.height()), palette);
    } else {
        // A detail that may wrap is centred by its measured height, like the title, so a short one
        // sits level with a taller title.
        const double detailH = detailHeight(width());
        RowPainting::paintText(painter, m_texts.detail,
                               QRectF(detailLeft, inner.center().y() - detailH / 2, detailWidth(width()), detailH),
                               palette);
    }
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
    // Qt sends press, release, double click, release: `onClick` has already run once, and this
    // flag keeps the last release from running it again. It is set before the call, as the action
    // may refill the row or run its own event loop.
    m_afterDoubleClick = true;
    const auto doubleClick = m_onDoubleClick;
    doubleClick();
}

} // namespace pelk
