/*
 * Draws one field row and turns mouse input on it into callbacks. Painting, hit testing, text
 * placement and height each rebuild a FieldRowModel from inputs(), measure it with metrics() and
 * ask it for a layout, so they agree on the rectangles without sharing a cached one. What the view
 * keeps is its inputs, callbacks and reorder flag, and each setter places the texts again and
 * repaints. The name and value are child widgets while selectable on one line; paintEvent draws
 * either one itself only while its widget is hidden.
 */
#include "app/HUD/FieldRowView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/FavoriteMark.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace pelk {

FieldRowView::FieldRowView(const Strings& strings, SelectableTextGroup& selectionGroup, QWidget* parent)
    : HoverRow(parent)
    , m_strings(strings)
    , m_nameText(addSelectableText(selectionGroup))
    , m_valueText(addSelectableText(selectionGroup))
{
}

void FieldRowView::setInputs(const FieldRowInputs& inputs)
{
    m_inputs = inputs;
    // The row's height depends on its content, so the parent layout must ask for it again before
    // the texts and the paint are of any use.
    updateGeometry();
    placeTexts();
    update();
}

// Which callbacks are set feeds the flags in inputs(), so new callbacks can change the model and
// with it where the texts stand.
void FieldRowView::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    placeTexts();
    update();
}

void FieldRowView::setContent(const FieldRowInputs& inputs, Callbacks callbacks)
{
    m_inputs = inputs;
    m_callbacks = std::move(callbacks);
    updateGeometry();
    placeTexts();
    update();
}

void FieldRowView::setReorderable(bool reorderable)
{
    m_reorderable = reorderable;
    placeTexts();
    update();
}

void FieldRowView::resizeEvent(QResizeEvent* event)
{
    HoverRow::resizeEvent(event);
    placeTexts();
}

// Hovering is an input of the model, so the value's place and its fade have to be worked out again
// when it changes.
void FieldRowView::hoverChanged() { placeTexts(); }

// Must run after each change to the inputs, callbacks, size or hover state, because the child
// widgets keep the rectangles and content given here.
void FieldRowView::placeTexts()
{
    const Palette& palette = DesignContext::paletteFor(this);
    const FieldRowModel m = model();
    const auto g = m.layout(QSizeF(size()), metrics(m));
    // A selection outlives redraws only while the row is selected (and
    // never ends in the middle of the drag that makes it).
    const bool keeps = m_inputs.isSelected;
    // Looks the callback up at the time of the press, so a callback set later is the one that
    // runs.
    const auto select = [this] {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect();
    };
    // A name that is not selectable or may take several lines gets no widget; hiding the widget is
    // also what tells paintEvent to draw the text.
    if (m.name.selectable && m.name.lineLimit == 1) {
        SelectableText::Content content;
        content.onPress = select;
        content.keepsSelection = keeps;
        content.onCopy = [this](const QString& text) {
            if (m_callbacks.onCopySelection)
                m_callbacks.onCopySelection(text, false);
        };
        showSelectable(*m_nameText, m.name, g.name, palette, std::move(content));
    } else {
        m_nameText->hide();
    }
    if (m.value.selectable && m.value.lineLimit == 1) {
        SelectableText::Content content;
        content.onPress = select;
        content.keepsSelection = keeps;
        // The one-line form maps back to the raw value.
        if (!m.drawn.origin.empty())
            content.source = [raw = m.drawn.raw, origin = m.drawn.origin](SelectableText::Range range) {
                // The raw text and its origin table are captured by value, since the model they
                // come from ends with this call while the closure stays with the widget.
                return FieldRowModel::source(range.start, range.length, raw, origin);
            };
        content.onCopy = [this](const QString& text) {
            if (m_callbacks.onCopySelection)
                m_callbacks.onCopySelection(text, true);
        };
        // The value fades out before the action strip: the text stops at
        // the fade's end, and its last stretch fades.
        const QRectF place(g.value.left(), g.value.top(),
                           std::max(0.0, std::min(g.value.width(), g.fadeEnd - g.value.left())), g.value.height());
        // The fade is given from the text's own left edge. With a value starting at 100 and a fade
        // from 300 to 340, the place is at most 240 wide and fadeFrom is 200.
        if (m.actionsShowing && g.fadeEnd > g.fadeStart)
            content.fadeFrom = g.fadeStart - place.left();
        showSelectable(*m_valueText, m.value, place, palette, std::move(content));
    } else {
        m_valueText->hide();
    }
}

FieldRowInputs FieldRowView::inputs() const
{
    // Works on a copy and overwrites the flags the view knows better, so values a caller put into
    // them have no effect.
    FieldRowInputs in = m_inputs;
    in.hasReveal = bool(m_callbacks.onReveal);
    in.hasDiscard = bool(m_callbacks.onDiscard);
    in.hasToggleFavorite = bool(m_callbacks.onToggleFavorite);
    in.hasPopOut = bool(m_callbacks.onPopOut);
    in.hasCopySelection = bool(m_callbacks.onCopySelection);
    in.canPerformShortcut = bool(m_callbacks.performShortcut);
    in.hasReorder = m_reorderable;
    in.isHovering = isHovering();
    // A caller can turn this flag on, but cannot turn it off while a screen reader is active.
    in.voiceOver = in.voiceOver || RowPainting::screenReaderActive();
    return in;
}

FieldRowModel FieldRowView::model() const { return FieldRowModel::make(m_strings, RowLook::of(this), inputs()); }

// Fills the sizes that depend on fonts. The value comes last, because a wrapping value needs a
// layout made from the other sizes to learn its column.
FieldRowMetrics FieldRowView::metrics(const FieldRowModel& m, int width) const
{
    const double s = m.look.scaled(1);
    FieldRowMetrics metrics;
    metrics.nameHeight = RowPainting::lineHeight(m.name.style);
    if (m.cardLine)
        metrics.cardLineHeight = RowPainting::lineHeight(m.cardLine->style);
    // The padding is 5 on each side and 2 above and below, times the scale: a 40 by 14 text at
    // scale 1 gives a 50 by 18 pill. paintEvent insets the text by the same 5.
    if (m.pill)
        metrics.pill = QSizeF(RowPainting::textWidth(*m.pill) + 10 * s, RowPainting::lineHeight(m.pill->style) + 4 * s);
    const double copy = m.copyHint ? RowPainting::keyHintWidth(*m.copyHint) : RowPainting::textWidth(*m.copyGlyph);
    // A narrow glyph or hint still takes the full trailing slot.
    metrics.copyWidth = std::max(copy, RowLook::trailingSlotWidth * s);
    const QFontMetricsF value(RowPainting::font(m.value.style));
    if (m.value.lineLimit == 1) {
        metrics.valueHeight = value.height();
    } else {
        // A value that wraps is measured in the column the layout gives it
        // at this width, where it is shown: its height decides the row's.
        const double column = m.layout(QSizeF(width, 0), metrics).value.width();
        // The box is at least 40 wide even where the column is narrower or negative, and tall
        // enough that the number of lines is not limited.
        metrics.valueHeight =
            value.boundingRect(QRectF(0, 0, std::max(40.0, column), 1e6), Qt::TextWordWrap, m.value.text).height();
    }
    return metrics;
}

FieldRowModel::Geometry FieldRowView::geometryNow() const
{
    const FieldRowModel m = model();
    return m.layout(QSizeF(size()), metrics(m));
}

// 480 is only a nominal width; the height is the one the row needs at that width.
QSize FieldRowView::sizeHint() const { return QSize(480, heightForWidth(480)); }

int FieldRowView::heightForWidth(int width) const
{
    // Asked before the list gives the row its width: a value that wraps is
    // measured at the width it will have, not at the one it has now.
    const FieldRowModel m = model();
    // Rounds up so that a fractional height is not cut off: 33.2 becomes 34.
    return int(std::ceil(m.height(metrics(m, width))));
}

void FieldRowView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const FieldRowModel m = model();
    const FieldRowMetrics measured = metrics(m);
    const auto g = m.layout(QSizeF(size()), measured);
    const double s = m.look.scaled(1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m.plate)
        RowPainting::paintPlate(painter, m.look, QRectF(rect()), *m.plate, palette);

    // Drawing it while the widget is visible would put the same text down twice.
    if (m_nameText->isHidden())
        RowPainting::paintText(painter, m.name, g.name, palette);
    if (m.cardLine)
        RowPainting::paintText(painter, *m.cardLine, g.cardLine, palette);

    if (m.pill) {
        // Keeps the missing pen, the brush and the antialiasing from reaching the drawing that
        // follows.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(m_inputs.isSelected ? palette.hiddenPillFillOnSelection : palette.hiddenPillFill));
        painter.drawRoundedRect(g.pill, 3 * s, 3 * s);
        painter.restore();
        RowPainting::paintText(painter, *m.pill, g.pill.adjusted(5 * s, 0, 0, 0), palette);
    }

    // The value, fading out before the action strip.
    if (m_valueText->isHidden()) {
        painter.save();
        painter.setClipRect(QRectF(g.value.left(), 0, g.fadeEnd - g.value.left(), height()));
        if (m.actionsShowing) {
            // Draw into a layer and cut the fade out of it.
            QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            // With the ratio set, the inner painter uses the row's own coordinates on device
            // pixels: at ratio 2, a 480 by 40 row has a 960 by 80 layer.
            layer.setDevicePixelRatio(devicePixelRatioF());
            layer.fill(Qt::transparent);
            QPainter inner(&layer);
            RowPainting::paintText(inner, m.value, g.value, palette);
            QLinearGradient fade(g.fadeStart, 0, g.fadeEnd, 0);
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            // Keeps what is drawn in proportion to the gradient's alpha: whole at fadeStart, gone
            // from fadeEnd to the row's right edge. On the widget itself this would also cut into
            // the plate, hence the layer.
            inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            inner.fillRect(QRectF(g.fadeStart, 0, width() - g.fadeStart, height()), fade);
            // The layer's painter has to finish before the image is drawn.
            inner.end();
            painter.drawImage(QPointF(0, 0), layer);
        } else {
            RowPainting::paintText(painter, m.value, g.value, palette);
        }
        painter.restore();
    }

    if (m.starOpacity > 0) {
        const double side = FavoriteMark::side(DesignContext::scaleFor(this));
        QRectF box(0, 0, side, side);
        box.moveCenter(g.star.center());
        FavoriteMark::paint(painter, box, toQColor(palette.*(m.starColor)));
    }
    if (m.copyHint)
        RowPainting::paintKeyHint(painter, *m.copyHint, g.copy, palette);
    else if (m.copyGlyph)
        RowPainting::paintSymbol(painter, m.look, QStringLiteral("copy"), g.copy,
                                 toQColor(palette.*(m.copyGlyph->color)));
    if (m.handle)
        RowPainting::paintText(painter, *m.handle, g.handle, palette);

    // The layout's rectangles and the model's actions run in the same order, so one index serves
    // both.
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        const auto& action = m.actions[i];
        const PaletteRole role = action.tint.value_or(RowLook::muted(m_inputs.isSelected));
        RowPainting::paintSymbol(painter, m.look, action.symbol, g.actions[i], toQColor(palette.*role));
    }
}

// An action whose callback is not set does nothing.
void FieldRowView::runAction(FieldRowModel::Action action)
{
    const auto call = [](const ViewCallback<void()>& f) {
        if (f)
            f();
    };
    switch (action) {
    case FieldRowModel::Action::popOut:
        call(m_callbacks.onPopOut);
        break;
    case FieldRowModel::Action::edit: {
        // Both for this row: selecting it may fill the view again.
        const Callbacks callbacks = m_callbacks;
        // Selecting comes before the chord, so the chord is replayed with this row already
        // selected. The local copy stays valid even if onSelect replaces m_callbacks.
        call(callbacks.onSelect);
        const auto chord = ShortcutChord::parse(u"Ctrl+E");
        if (chord && callbacks.performShortcut)
            callbacks.performShortcut(*chord);
        break;
    }
    case FieldRowModel::Action::trash:
        call(m_callbacks.onDiscard);
        break;
    case FieldRowModel::Action::favorite:
        call(m_callbacks.onToggleFavorite);
        break;
    }
}

void FieldRowView::mouseMoveEvent(QMouseEvent* event)
{
    const FieldRowModel m = model();
    const auto g = m.layout(QSizeF(size()), metrics(m));
    // Stays empty while a button is held or no action is laid out, and is still passed on, so the
    // help follows that state too.
    std::vector<ActionHelp> helps;
    // Not while a button is held: a drag passing over an action asks nothing.
    for (std::size_t i = 0; event->buttons() == Qt::NoButton && i < g.actions.size() && i < m.actions.size(); ++i)
        helps.push_back({g.actions[i], m.actions[i].help});
    followActionHelp(event->position(), helps);
    HoverRow::mouseMoveEvent(event);
}

// The first match wins, in the order action, pill, copy area; a left press anywhere else selects
// the row.
void FieldRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const FieldRowModel m = model();
    const auto g = m.layout(QSizeF(size()), metrics(m));
    for (std::size_t i = 0; i < g.actions.size(); ++i) {
        // Each target reaches 3 beyond its symbol on all sides, so a 16 wide symbol takes presses
        // over 22. Where two targets overlap, the earlier action gets the press.
        if (g.actions[i].adjusted(-3, -3, 3, 3).contains(at)) {
            runAction(m.actions[i].kind);
            return;
        }
    }
    if (m.pill && g.pill.contains(at)) {
        if (m_callbacks.onReveal)
            m_callbacks.onReveal();
        // The press ends here even without onReveal, so pressing the pill does not select the row.
        return;
    }
    if (g.copy.adjusted(-3, -3, 3, 3).contains(at)) {
        if (m_callbacks.onActivate)
            m_callbacks.onActivate();
        return;
    }
    if (m_callbacks.onSelect)
        m_callbacks.onSelect();
}

} // namespace pelk
