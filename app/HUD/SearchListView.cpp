/*
 * Stacks a scrolling body of rows, a pinned block and a footer, and keeps all three in step with
 * the HUD state. State signals arrive at three handlers, split by how much they change: a new row
 * list resets the rows, changed marks refill them, and a moved selection refills only two. Each
 * handler recomputes m_shape before it hands it to the rows, then sends the body a scroll request
 * and refreshes the footer, which ends in relayout(). The body may be only as tall as the pinned
 * block leaves room for, so the pinned block is measured first.
 */
#include "app/HUD/SearchListView.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/RowLook.h"
#include "app/HUD/SearchListView+Internal.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/SearchFooter.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelk {

SearchListView::SearchListView(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context,
                               QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(actions)
    , m_context(context)
    , m_maker(std::make_unique<RowViewMaker>(state, actions, panel, m_context))
{
    m_body = new PanelBody(m_context.queue, state.maxBodyHeight(), false, {}, this);
    // Made without a parent, then handed to the body by setContent() below. The rows know the body
    // only through the callbacks set here, which must be in place before the first rowsChanged()
    // at the end of the constructor fills them.
    m_rows = new SearchListRows(state, *m_maker, m_context, nullptr);
    m_rows->scrollBar = [this] { return m_body->verticalScrollBar(); };
    m_rows->viewportHeight = [this] { return m_body->viewport()->height(); };
    // The body measures first, because relayout() reads the new height from its size hint.
    m_rows->onHeightChanged = [this] {
        m_body->measure();
        relayout();
    };
    m_rows->dragOffset = [this](std::size_t index) { return dragOffset(index); };
    RowViewMaker::Reorder reorder;
    reorder.sectionOf = [this](std::size_t index) { return sectionOf(index); };
    reorder.changed = [this](std::size_t index, double distance) { dragChanged(index, distance); };
    reorder.ended = [this](std::size_t index, double distance) { dragEnded(index, distance); };
    reorder.cancelled = [this] { setDrag(std::nullopt); };
    reorder.space = m_rows;
    m_maker->setReorder(std::move(reorder));
    m_body->setContent(m_rows, [this](PanelBodyLogic::Target target) { return m_rows->rowRect(target); });
    // Scrolling only moves the visible part, so each step has to build the rows that came into it.
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_rows->build(); });
    m_pinned = new SearchListPinned(state, *m_maker, this);
    m_footer = new FooterView(m_context.strings, m_context.tooltip, this);
    m_footer->setPerformShortcut(m_context.performShortcut);

    connect(&state, &HUDState::rowsChanged, this, &SearchListView::rowsChanged);
    connect(&state, &HUDState::selectedIndexChanged, this, &SearchListView::selectionChanged);
    for (auto signal : {&HUDState::revealedFieldIDsChanged, &HUDState::fieldDeleteArmedChanged,
                        &HUDState::attachmentDeleteArmedChanged})
        connect(&state, signal, this, &SearchListView::marksChanged);
    // The rows name their cards after the query; rows just made for it
    // already do.
    connect(&state, &HUDState::queryChanged, this, [this] {
        // rowsChanged() stores the query too, so when it ran first for this query the second
        // refill is skipped.
        if (m_state.query() != m_filledQuery)
            marksChanged();
    });
    // The rows' selectable texts take their colours from the palette.
    if (DesignContext* design = DesignContext::of(this))
        connect(design, &DesignContext::changed, this, &SearchListView::marksChanged);
    connect(&state, &HUDState::footerMessageChanged, this, &SearchListView::refreshFooter);
    connect(&state, &HUDState::maxBodyHeightChanged, this, &SearchListView::relayout);
    // The signals report later changes only, so the rows already in the state are taken over here.
    rowsChanged();
}

SearchListView::~SearchListView()
{
    // The rows' views go before the maker that pools them.
    delete m_body;
    // Left to QWidget's destructor, these children would go only after the members, m_maker among
    // them, had been destroyed.
    delete m_pinned;
}

void SearchListView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::search, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new SearchListView(request.state, request.actions.list, request.actions.panel, request.context,
                                  request.parent);
    });
}

// Needs m_pinned filled, since its height is an input of the shape. A width of 0 falls back to
// 520, so that the block is not measured at no width at all.
SearchListLogic::Shape SearchListView::currentShape() const
{
    return SearchListLogic::shape(RowLook::of(this), m_state.rows(), movableSections(), m_state.selectedIndex(),
                                  m_state.maxBodyHeight(), m_pinned->heightForWidth(width() > 0 ? width() : 520));
}

// The shape needs the pinned block's height, and the block needs a shape to be filled from. The
// first shape therefore assumes a height of 0 and serves only to fill the block; currentShape()
// then measures it for the real one.
void SearchListView::rowsChanged()
{
    // The pinned block first: the body's limit is what it leaves.
    SearchListLogic::Shape first = SearchListLogic::shape(RowLook::of(this), m_state.rows(), movableSections(),
                                                          m_state.selectedIndex(), m_state.maxBodyHeight(), 0);
    m_pinned->reset(first);
    m_selected = m_state.selectedIndex();
    m_filledQuery = m_state.query();
    m_shape = currentShape();
    m_body->setLazy(m_shape.isLazy);
    m_body->setMaxHeight(m_shape.bodyMaxHeight);
    m_rows->reset(m_shape);
    // Measured after the reset, so that the height is that of the new rows.
    m_body->measure();
    request();
    refreshFooter();
    relayout();
}

// For changes that leave the list of rows as it is: the views are refilled in place instead of
// reset.
void SearchListView::marksChanged()
{
    m_selected = m_state.selectedIndex();
    m_filledQuery = m_state.query();
    m_shape = currentShape();
    m_rows->setShape(m_shape);
    m_rows->refill();
    m_pinned->refill();
    request();
    refreshFooter();
}

void SearchListView::selectionChanged()
{
    // Only the rows the selection left and reached change.
    const int now = m_state.selectedIndex();
    // The old selection is known only from m_selected. Going from row 3 to row 4 stores 4 and
    // refills rows 3 and 4.
    const int before = std::exchange(m_selected, now);
    m_shape = currentShape();
    m_rows->setShape(m_shape);
    m_rows->refill({before, now});
    m_pinned->refill();
    request();
    refreshFooter();
}

// Without a scroll target both target and position stay unset. With one, the same row index goes
// into both, and the body can turn the target into a rectangle through the rowRect callback given
// to setContent().
void SearchListView::request()
{
    PanelBodyLogic::Request request;
    request.dragging = m_drag.has_value();
    if (m_shape.scrollTarget) {
        request.target = PanelBodyLogic::Target(*m_shape.scrollTarget);
        request.position = std::int64_t(*m_shape.scrollTarget);
    }
    request.list = m_state.query();
    m_body->setRequest(request);
}

QString SearchListView::footerLeading() const
{
    // Must live until footerHints() has returned, because inputs.selected points into it.
    const std::optional<HUDRow> selected = m_state.selectedRow();
    SearchFooter::Inputs inputs;
    inputs.selected = selected ? &*selected : nullptr;
    inputs.hasRows = !m_state.rows().empty();
    const ListActions::ClipboardClearing clearing = m_actions.clipboardClearing();
    inputs.autoClearEnabled = clearing.enabled;
    inputs.autoClearSeconds = clearing.seconds;
    inputs.selectedIndex = m_state.selectedIndex();
    if (const auto favorites = m_actions.favoriteRows())
        inputs.favorites = std::make_pair(favorites->lower, favorites->upper);
    return SearchFooter::footerLeading(m_state.query(), SearchFooter::footerHints(m_context.strings, inputs));
}

// New texts can change the footer's height, hence the relayout.
void SearchListView::refreshFooter()
{
    m_footer->setContent(footerLeading(), QStringLiteral("esc"), m_state.footerMessage());
    relayout();
}

QWidget* SearchListView::pinnedBlock() const { return m_pinned; }

// Scrolling and pinned rows share one numbering, so an index not found among the built rows is
// looked up in the pinned block.
QWidget* SearchListView::rowView(std::size_t index) const
{
    if (QWidget* view = m_rows->view(index))
        return view;
    return m_pinned->view(index);
}

std::size_t SearchListView::builtRowCount() const { return m_rows->builtCount(); }

std::optional<std::pair<std::size_t, std::size_t>> SearchListView::builtRange() const { return m_rows->builtRange(); }

std::size_t SearchListView::madeRowViews() const { return m_maker->made(); }

std::size_t SearchListView::shownRowViews() const { return m_maker->shown(); }

void SearchListView::settle() { m_rows->build(); }

// Only the pinned block and the footer are measured at the given width; the body contributes its
// current size hint.
int SearchListView::heightForWidth(int width) const
{
    const int pinned = m_pinned->heightForWidth(width);
    const int body = m_body->sizeHint().height();
    return body + pinned + m_footer->heightForWidth(width);
}

QSize SearchListView::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const int w = int(std::round(look.scaled(520)));
    return QSize(w, heightForWidth(w));
}

void SearchListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places the parts from the top down. With a body of 400, a pinned block of 80 and a footer of 30,
// the block starts at 400, the footer at 480, and the whole needs 510.
void SearchListView::relayout()
{
    const int w = width();
    const double pinnedHeight = m_pinned->heightForWidth(w > 0 ? w : 520);
    // A maximum of 600 with 80 pinned leaves 520; a pinned block taller than the maximum leaves 0,
    // not a negative limit.
    const double limit = std::max(0.0, m_state.maxBodyHeight() - pinnedHeight);
    // The new limit must reach the body before its size hint is read below.
    if (limit != m_shape.bodyMaxHeight) {
        m_shape.bodyMaxHeight = limit;
        m_body->setMaxHeight(limit);
    }
    const int bodyHeight = m_body->sizeHint().height();
    const int pinned = int(pinnedHeight);
    const int footer = m_footer->heightForWidth(w);
    m_body->setGeometry(0, 0, w, bodyHeight);
    m_pinned->setGeometry(0, bodyHeight, w, pinned);
    m_footer->setGeometry(0, bodyHeight + pinned, w, footer);
    // A new size comes back through resizeEvent() to this method, so asking only on a difference
    // lets the exchange end.
    if (height() != bodyHeight + pinned + footer)
        updateGeometry();
}

} // namespace pelk
