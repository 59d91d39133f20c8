/*
 * Shows one card as a list row and turns clicks on it into callbacks. The card, inputs and
 * callbacks set from outside are joined in inputs() with what the row itself knows, such as hover,
 * and model() builds fresh data from them for each measuring, painting and mouse event. A
 * selectable title is a child widget and not painted text, so a change to any of the three has to
 * place it again. Presses on an action run its shortcut; other clicks select the card and then
 * activate it on release.
 */
#include "app/HUD/CardRowView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/FavoriteMark.h"

#include "core/Model/StashCard.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

// The row starts with an empty card, so model() has something to read before a card is set.
CardRowView::CardRowView(const Strings& strings, SelectableTextGroup& selectionGroup, QWidget* parent)
    : HoverRow(parent)
    , m_strings(strings)
    , m_card(std::make_shared<const StashCard>())
    , m_titleText(addSelectableText(selectionGroup))
{
}

void CardRowView::setCard(SharedCard card)
{
    m_card = std::move(card);
    updateGeometry();
    placeTitle();
    update();
}

void CardRowView::setInputs(const CardRowInputs& inputs)
{
    // Forgets the click once the card is disarmed; otherwise a later arming by the keys would show
    // the words meant for a click.
    if (!inputs.isArmed && m_inputs.isArmed)
        m_trashClicked = false;
    m_inputs = inputs;
    RowPainting::setLiftShadow(*this, inputs.isLifted, DesignContext::paletteFor(this));
    // Armed, the detail may take a second line.
    updateGeometry();
    placeTitle();
    update();
}

void CardRowView::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    // Whether the title is selectable depends on onCopySelection being set, so new callbacks can
    // show or hide the child.
    placeTitle();
    update();
}

void CardRowView::setContent(SharedCard card, const CardRowInputs& inputs, Callbacks callbacks)
{
    // Compares with the old card and inputs, so it has to come before they are replaced. A row
    // refilled with another card must not keep the click made on the previous one, even if both
    // are armed.
    if ((!inputs.isArmed && m_inputs.isArmed) || !m_card || !card || m_card->id != card->id)
        m_trashClicked = false;
    m_card = std::move(card);
    m_inputs = inputs;
    m_callbacks = std::move(callbacks);
    RowPainting::setLiftShadow(*this, inputs.isLifted, DesignContext::paletteFor(this));
    updateGeometry();
    placeTitle();
    update();
}

void CardRowView::resizeEvent(QResizeEvent* event)
{
    HoverRow::resizeEvent(event);
    placeTitle();
}

void CardRowView::hoverChanged() { placeTitle(); }

void CardRowView::placeTitle()
{
    const CardRowModel m = model();
    // With the child hidden, paintEvent() draws the title itself.
    if (!m.title.selectable) {
        m_titleText->hide();
        return;
    }
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    // A press selects the row; one that selects nothing opens the card, one
    // that selects text copies it (a selection outlives redraws only while
    // the row is selected).
    SelectableText::Content content;
    content.keepsSelection = m_inputs.isSelected;
    content.onPress = [this] {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect();
    };
    content.onClick = [this] {
        if (m_callbacks.onActivate)
            m_callbacks.onActivate();
    };
    content.onCopy = [this](const QString& text) {
        if (m_callbacks.onCopySelection)
            m_callbacks.onCopySelection(text);
    };
    showSelectable(*m_titleText, m.title, g.title, DesignContext::paletteFor(this), std::move(content));
}

CardRowInputs CardRowView::inputs() const
{
    CardRowInputs in = m_inputs;
    // These values replace whatever the caller put in the inputs, so they cannot disagree with the
    // row. Only voiceOver is combined: the caller or an active screen reader can turn it on.
    in.armedByClick = in.isArmed && m_trashClicked;
    in.hasCopySelection = bool(m_callbacks.onCopySelection);
    in.canPerformShortcut = bool(m_callbacks.performShortcut);
    in.isHovering = isHovering();
    in.voiceOver = in.voiceOver || RowPainting::screenReaderActive();
    return in;
}

CardRowModel CardRowView::model() const { return CardRowModel::make(m_strings, RowLook::of(this), *m_card, inputs()); }

double CardRowView::titleHeight(const CardRowModel& m) const
{
    if (m_titleHeight && m_titleHeight->text == m.title.text && m_titleHeight->style == m.title.style
        && m_titleHeight->width == m.labelWidth)
        return m_titleHeight->height;
    const QFontMetricsF metrics(RowPainting::font(m.title.style));
    const double one = metrics.height();
    const double wrapped =
        metrics.boundingRect(QRectF(0, 0, m.labelWidth, 1e6), Qt::TextWordWrap, m.title.text).height();
    m_titleHeight = TitleHeight{m.title.text, m.title.style, m.labelWidth, std::min(wrapped, 2 * one)};
    return m_titleHeight->height;
}

double CardRowView::detailHeight(const CardRowModel& m) const
{
    const double one = RowPainting::lineHeight(m.detail.style);
    if (m.detail.lineLimit <= 1)
        return one;
    // A detail that may wrap is as tall as its lines in the room the row leaves it.
    const double room = m.layout(QSizeF(size()), 0, one).detail.width();
    const QFontMetricsF metrics(RowPainting::font(m.detail.style));
    const double wrapped = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, m.detail.text).height();
    return std::clamp(wrapped, one, m.detail.lineLimit * one);
}

CardRowModel::Geometry CardRowView::geometryNow() const
{
    const CardRowModel m = model();
    return m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
}

// The height is worked out at the row's present width, not at 480, because an armed detail wraps
// in the room it has now.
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
    // Painted from back to front: the lifted backing, the plate, then the texts and symbols.
    if (m.isLifted)
        RowPainting::paintLiftedBacking(painter, m.look, whole, palette);
    if (m.plate)
        RowPainting::paintPlate(painter, m.look, whole, *m.plate, palette);
    if (m_titleText->isHidden())
        RowPainting::paintText(painter, m.title, g.title, palette);
    RowPainting::paintText(painter, m.detail, g.detail, palette);
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        const PaletteRole role = m.actions[i].tint.value_or(RowLook::muted(m_inputs.isSelected));
        RowPainting::paintSymbol(painter, m.look, m.actions[i].symbol, g.actions[i], toQColor(palette.*role));
    }
    if (m.star) {
        // Only the centre of the star's slot and the colour of its text are used; the mark has its
        // own size.
        const double side = FavoriteMark::side(DesignContext::scaleFor(this));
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

// The callback receives the chord and no card, so the row is selected first to make the shortcut
// act on this card.
void CardRowView::perform(const QString& chord)
{
    // A chord that does not parse does nothing, not even select.
    const auto parsed = ShortcutChord::parse(chord);
    if (!parsed)
        return;
    // Both for this row: selecting it may fill the view again.
    const Callbacks callbacks = m_callbacks;
    if (callbacks.onSelect)
        callbacks.onSelect();
    if (callbacks.performShortcut)
        callbacks.performShortcut(*parsed);
}

void CardRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CardRowModel m = model();
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    const QPointF at = event->position();
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        // Each action can be hit up to 3 pixels outside its slot. Where two such areas overlap,
        // the left one wins because it is tested first.
        if (g.actions[i].adjusted(-3, -3, 3, 3).contains(at)) {
            // Set before perform(), so that if the card is armed during that call, the row already
            // words its warning for a click.
            m_trashClicked = m.actions[i].kind == CardRowModel::Action::trash;
            perform(m.actions[i].help);
            // A click that armed nothing leaves the keys' words for later.
            if (!m_inputs.isArmed)
                m_trashClicked = false;
            // Leaves m_pressed unset, so the release after an action does not also open the card.
            return;
        }
    }
    m_pressed = true;
}

void CardRowView::mouseMoveEvent(QMouseEvent* event)
{
    const CardRowModel m = model();
    const auto g = m.layout(QSizeF(size()), titleHeight(m), detailHeight(m));
    // Stays empty while a button is held, so followActionHelp() is then given no action to
    // explain.
    std::vector<ActionHelp> helps;
    // Not while a button is held: a drag passing over an action asks nothing.
    for (std::size_t i = 0; event->buttons() == Qt::NoButton && i < g.actions.size() && i < m.actions.size(); ++i)
        helps.push_back({g.actions[i], m.actions[i].help});
    followActionHelp(event->position(), helps);
    HoverRow::mouseMoveEvent(event);
}

void CardRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press that began outside the actions.
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // Both for the row pressed: selecting it may fill the view again.
    const Callbacks callbacks = m_callbacks;
    if (callbacks.onSelect)
        callbacks.onSelect();
    if (callbacks.onActivate)
        callbacks.onActivate();
}

} // namespace pelk
