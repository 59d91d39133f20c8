#include "app/HUD/CardRowView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/UIScale.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/FavoriteMark.h"

#include "core/Model/StashCard.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

CardRowView::CardRowView(QWidget* parent)
    : HoverRow(parent), m_card(std::make_shared<const StashCard>())
{
}

void CardRowView::setCard(SharedCard card)
{
    if (card->title != m_card->title)
        m_selection.clear();
    m_card = std::move(card);
    updateGeometry();
    update();
}

void CardRowView::setInputs(const CardRowInputs& inputs)
{
    if (!inputs.isSelected && !m_selection.dragging)
        m_selection.clear();
    m_inputs = inputs;
    RowPainting::setLiftShadow(*this, inputs.isLifted, DesignContext::paletteFor(this));
    update();
}

void CardRowView::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    update();
}

CardRowInputs CardRowView::inputs() const
{
    CardRowInputs in = m_inputs;
    in.hasCopySelection = bool(m_callbacks.onCopySelection);
    in.canPerformShortcut = bool(m_callbacks.performShortcut);
    in.isHovering = isHovering();
    in.voiceOver = in.voiceOver || RowPainting::screenReaderActive();
    return in;
}

CardRowModel CardRowView::model() const { return CardRowModel::make(*m_card, inputs()); }

double CardRowView::titleHeight(const CardRowModel& m) const
{
    const QFontMetricsF metrics(RowPainting::font(m.title.style));
    const double one = metrics.height();
    const double wrapped =
        metrics.boundingRect(QRectF(0, 0, m.labelWidth, 1e6), Qt::TextWordWrap, m.title.text).height();
    return std::min(wrapped, 2 * one);
}

double CardRowView::detailHeight(const CardRowModel& m) const { return RowPainting::lineHeight(m.detail.style); }

CardRowModel::Geometry CardRowView::geometryNow() const
{
    const CardRowModel m = model();
    return m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
}

QSize CardRowView::sizeHint() const
{
    const CardRowModel m = model();
    return QSize(480, int(std::ceil(m.height(titleHeight(m), detailHeight(m)))));
}

void CardRowView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const CardRowModel m = model();
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF whole(rect());
    if (m.isLifted)
        RowPainting::paintLiftedBacking(painter, whole, palette);
    if (m.plate)
        RowPainting::paintPlate(painter, whole, *m.plate, palette);
    RowPainting::paintText(painter, m.title, g.title, palette);
    if (m_selection.part == 0)
        RowPainting::paintSelection(painter, m.title, g.title, m_selection.anchor, m_selection.caret, palette);
    RowPainting::paintText(painter, m.detail, g.detail, palette);
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        const PaletteRole role = m.actions[i].tint.value_or(RowLook::muted(m_inputs.isSelected));
        RowPainting::paintSymbol(painter, m.actions[i].symbol, g.actions[i], toQColor(palette.*role));
    }
    if (m.star) {
        const double side = FavoriteMark::side(UIScale::factor);
        QRectF box(0, 0, side, side);
        box.moveCenter(g.star.center());
        FavoriteMark::paint(painter, box, toQColor(palette.*(m.star->color)));
    }
    if (m.dragHandle)
        RowPainting::paintText(painter, *m.dragHandle, g.dragHandle, palette);
    if (m.reorderHandle)
        RowPainting::paintText(painter, *m.reorderHandle, g.reorderHandle, palette);
    RowPainting::paintText(painter, m.chevron, g.chevron, palette);
}

void CardRowView::perform(const QString& chord)
{
    // A chord that does not parse does nothing, not even select.
    const auto parsed = ShortcutChord::parse(chord);
    if (!parsed)
        return;
    if (m_callbacks.onSelect)
        m_callbacks.onSelect();
    if (m_callbacks.performShortcut)
        m_callbacks.performShortcut(*parsed);
}

void CardRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CardRowModel m = model();
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    const QPointF at = event->position();
    m_selection.clear();
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        if (g.actions[i].adjusted(-3, -3, 3, 3).contains(at)) {
            perform(m.actions[i].help);
            return;
        }
    }
    m_pressed = true;
    if (m.title.selectable && g.title.contains(at))
        m_selection.begin(0, RowPainting::cursorAt(m.title, g.title, at.x()));
}

void CardRowView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selection.dragging)
        return;
    const CardRowModel m = model();
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    m_selection.caret = RowPainting::cursorAt(m.title, g.title, event->position().x());
    update();
}

void CardRowView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_selection.dragging) {
        mouseMoveEvent(event);
        m_selection.dragging = false;
    }
    if (m_callbacks.onSelect)
        m_callbacks.onSelect();
    if (!m_selection.isEmpty()) {
        if (m_callbacks.onCopySelection)
            m_callbacks.onCopySelection(model().title.text.mid(m_selection.from(), m_selection.length()));
        return;
    }
    if (m_callbacks.onActivate)
        m_callbacks.onActivate();
}

} // namespace pelk
