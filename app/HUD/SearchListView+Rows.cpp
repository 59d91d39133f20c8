/*
 * Lays out the scrolling rows and the block of links below them. For the scrolling rows build does
 * the main work: it chooses which rows to keep, trades views with the maker, measures, places and
 * only then reveals them. reset starts over for a new list, refill brings in changed marks, and a
 * drag only places the rows again. Heights, measured or estimated, live in m_offsets, which gives
 * both the positions and the total; a change of the total goes out through onHeightChanged. The
 * pinned block takes views for all its links at once in reset.
 */
#include "app/HUD/SearchListView+Internal.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/RowLook.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/WidgetHeight.h"
#include "app/Model/Store.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pelk {

// --- The lifted plate

LiftedPlate::LiftedPlate(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void LiftedPlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RowPainting::paintLiftedBacking(painter, RowLook::of(this), QRectF(rect()), DesignContext::paletteFor(this));
}

// --- The scrolling rows

SearchListRows::SearchListRows(HUDState& state, RowViewMaker& maker, const HUDContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_maker(maker), m_context(context)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// An estimated height is withheld, so the reorder drag, which reads its spans here, reckons only
// with rows that were really measured.
std::optional<double> SearchListRows::measuredHeight(std::size_t index) const
{
    if (index >= m_offsets.count() || !m_offsets.isMeasured(index))
        return std::nullopt;
    return m_offsets.height(index);
}

void SearchListRows::replace()
{
    place();
    update();
}

// Hands the views back before the offsets are reset, then builds at once, so the new rows can
// reuse them.
void SearchListRows::reset(const SearchListLogic::Shape& shape)
{
    const RowLook look = RowLook::of(this);
    m_shape = shape;
    for (auto& [index, view] : m_built)
        m_maker.give(view);
    m_built.clear();
    // Unbuilt rows start at the height of the field row measured last, which is kept from one list
    // to the next; before any was measured, 46 at the look's scale is used.
    m_offsets.reset(shape.scrollEnd, m_estimate > 0 ? m_estimate : look.scaled(46));
    m_empty = m_state.rows().empty();
    update();
    build();
}

void SearchListRows::refill()
{
    for (auto& [index, view] : m_built)
        m_maker.fill(*view, index, false);
    // New marks can change a row's height, so the next build measures the kept rows too; without
    // this it would skip them as already measured.
    m_remeasure = true;
    build();
}

// Touches only the given rows that are built and skips negative indices, so an index of -1 may be
// passed. Nothing is taken or given back, and the rows are placed again only if a height changed.
void SearchListRows::refill(std::initializer_list<int> indices)
{
    const double before = m_offsets.total();
    bool resized = false;
    for (int i : indices) {
        QWidget* built = i >= 0 ? view(std::size_t(i)) : nullptr;
        if (!built)
            continue;
        m_maker.fill(*built, std::size_t(i), false);
        const int h = heightAtWidth(*built, rowWidth());
        if (h != m_offsets.height(std::size_t(i))) {
            m_offsets.setHeight(std::size_t(i), h);
            resized = true;
        }
    }
    if (!resized)
        return;
    place();
    // Compares totals and not single rows: if one row grows by 10 and another shrinks by 10, the
    // rows move but the list keeps its height.
    if (m_offsets.total() != before && onHeightChanged)
        onHeightChanged();
}

double SearchListRows::top() const { return RowLook::of(this).scaled(6); }

// Works for unbuilt rows too, from their estimated heights, so the rectangle may shift once the
// rows above or the row itself are measured. Drag shifts are not included.
std::optional<QRectF> SearchListRows::rowRect(std::int64_t index) const
{
    if (index < 0 || std::size_t(index) >= m_offsets.count())
        return std::nullopt;
    const auto i = std::size_t(index);
    return QRectF(0, top() + m_offsets.offset(i), width(), m_offsets.height(i));
}

void SearchListRows::build()
{
    const int w = rowWidth();
    const std::size_t count = m_offsets.count();
    std::size_t lower = 0;
    std::size_t upper = count;
    // Rows before this index are built whatever the scroll position and are not recycled below; in
    // a list that is not lazy that means all of them.
    const std::size_t eagerEnd = m_shape.isLazy ? m_shape.movableEnd : count;
    if (m_shape.isLazy) {
        // A viewport height of 0 or 1 is not used as a screen; the state's maximum body height
        // stands in for it.
        const double visible =
            std::max(1, viewportHeight ? viewportHeight() : 0) > 1 ? double(viewportHeight()) : m_state.maxBodyHeight();
        const double from = (scrollBar ? scrollBar()->value() : 0) - top();
        // Half a screen either side: scrolling finds its next rows made.
        lower = m_offsets.indexAt(from - visible / 2);
        // With a visible height of 400 and from at 1000, this covers the rows from offset 800 to
        // 1600: the screen up to 1400 and 200 on either side. The 1 makes the end exclusive.
        upper = std::min(count, m_offsets.indexAt(from + 1.5 * visible) + 1);
    }
    // Out of reach: back to the pools.
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first >= eagerEnd && (it->first < lower || it->first >= upper)) {
            m_maker.give(it->second);
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    const double before = m_offsets.total();
    // A new width can wrap texts differently, so it invalidates the heights of built rows just as
    // a refill does.
    const bool remeasure = m_remeasure || w != m_measuredWidth;
    m_remeasure = false;
    m_measuredWidth = w;
    // Rows already built and measured at this width keep their height.
    auto ensure = [&](std::size_t i) {
        auto found = m_built.find(i);
        if (found == m_built.end())
            found = m_built.emplace(i, m_maker.take(i, this)).first;
        else if (!remeasure && m_offsets.isMeasured(i))
            return;
        const int h = heightAtWidth(*found->second, w);
        m_offsets.setHeight(i, h);
        // Only field rows feed the estimate; it takes effect at the next reset, not for rows still
        // unbuilt in this list.
        if (m_state.rows().kindAt(i) == HUDRowList::kindOf<HUDRow::Field>())
            m_estimate = h;
    };
    for (std::size_t i = 0; i < std::min(eagerEnd, count); ++i)
        ensure(i);
    // Starts no earlier than eagerEnd, so rows the first loop covered are not visited twice; in a
    // list that is not lazy this loop is empty.
    for (std::size_t i = std::max(lower, eagerEnd); i < upper; ++i)
        ensure(i);
    place();
    for (auto& [index, view] : m_built)
        m_maker.reveal(*view);
    if (m_maker.takeMoves())
        m_follow.request();
    if (m_offsets.total() != before && onHeightChanged)
        onHeightChanged();
}

// Both ends are inclusive. In a lazy list there may be unbuilt rows between them, as the movable
// sections stay built while the window scrolls on.
std::optional<std::pair<std::size_t, std::size_t>> SearchListRows::builtRange() const
{
    if (m_built.empty())
        return std::nullopt;
    std::size_t low = m_offsets.count();
    std::size_t high = 0;
    for (const auto& [index, view] : m_built) {
        low = std::min(low, index);
        high = std::max(high, index);
    }
    return std::make_pair(low, high);
}

QWidget* SearchListRows::view(std::size_t index) const
{
    const auto found = m_built.find(index);
    return found == m_built.end() ? nullptr : found->second;
}

double SearchListRows::contentHeight() const
{
    double height = top() + m_offsets.total() + bottomInset();
    if (m_empty)
        height += emptyHeight();
    return height;
}

QSize SearchListRows::sizeHint() const { return QSize(520, int(std::ceil(contentHeight()))); }

int SearchListRows::heightForWidth(int) const { return int(std::ceil(contentHeight())); }

// Only a new width can change row heights, so a change of height alone just places the rows.
void SearchListRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        build();
    else
        place();
}

void SearchListRows::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    if (!m_empty)
        return;
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RowText text;
    text.text = emptyText();
    text.style.size = look.scaled(11.5);
    text.color = &Palette::muted;
    const double side = look.scaled(6) + look.scaled(12);
    RowPainting::paintText(
        painter, text, QRectF(side, top() + look.scaled(14), width() - 2 * side, RowPainting::lineHeight(text.style)),
        palette);
}

// Before the widget has a width, 520 at the look's scale is assumed; at scale 1 that leaves 520 -
// 12 = 508 for a row.
int SearchListRows::rowWidth() const
{
    const RowLook look = RowLook::of(this);
    const int w = width() > 0 ? width() : int(std::round(look.scaled(520)));
    return std::max(0, w - int(std::round(2 * look.scaled(6))));
}

void SearchListRows::place()
{
    const RowLook look = RowLook::of(this);
    const int w = rowWidth();
    const int x = int(std::round(look.scaled(6)));
    for (const auto& [index, row] : m_built) {
        // The drag shifts the widget only; m_offsets keeps the resting position, so ending the
        // drag needs no undoing.
        const double shift = dragOffset ? dragOffset(index) : 0;
        row->setGeometry(x, int(std::round(top() + m_offsets.offset(index) + shift)), w,
                         int(std::round(m_offsets.height(index))));
        RowPainting::setLiftShadow(*row, lifted == std::optional(index), DesignContext::paletteFor(this));
    }
    // The lifted row may have no view when it is out of the built range; the plate is then hidden
    // as if nothing were lifted.
    QWidget* liftedRow = lifted ? view(*lifted) : nullptr;
    if (!liftedRow) {
        if (m_plate)
            m_plate->hide();
        return;
    }
    // The lifted plate under the row, both over the rows they pass.
    if (!m_plate)
        m_plate = new LiftedPlate(this);
    m_plate->setGeometry(liftedRow->geometry());
    m_plate->show();
    // The order matters: each raise goes on top, so the row has to follow its plate or be covered
    // by it.
    m_plate->raise();
    liftedRow->raise();
}

QString SearchListRows::emptyText() const
{
    const bool holdsNothing = m_context.store.holdsNothing();
    return m_context.strings.say(SearchListLogic::emptyTextKey(holdsNothing));
}

// Uses the same text size and the same 14 above the text as paintEvent, plus 14 below; change both
// together or the text no longer fits its space.
double SearchListRows::emptyHeight() const
{
    const RowLook look = RowLook::of(this);
    TextStyle style;
    style.size = look.scaled(11.5);
    return 2 * look.scaled(14) + RowPainting::lineHeight(style);
}

// --- The pinned links

SearchListPinned::SearchListPinned(HUDState& state, RowViewMaker& maker, QWidget* parent)
    : QWidget(parent), m_state(state), m_maker(maker)
{
}

// Gives the old links back before taking new ones, so the same views can serve again, and places
// them before they are revealed.
void SearchListPinned::reset(const SearchListLogic::Shape& shape)
{
    m_shape = shape;
    for (QWidget* view : m_views)
        m_maker.give(view);
    m_views.clear();
    for (std::size_t i = shape.scrollEnd; i < m_state.rows().size(); ++i)
        m_views.push_back(m_maker.take(i, this));
    place();
    for (QWidget* view : m_views)
        m_maker.reveal(*view);
    if (m_maker.takeMoves())
        m_follow.request();
    updateGeometry();
    update();
}

void SearchListPinned::refill()
{
    // The view at position k shows row scrollEnd + k, an order set by reset.
    for (std::size_t k = 0; k < m_views.size(); ++k)
        m_maker.fill(*m_views[k], m_shape.scrollEnd + k, false);
}

QWidget* SearchListPinned::view(std::size_t index) const
{
    // The first test also keeps the unsigned subtraction from wrapping round for rows of the
    // scrolling part.
    if (index < m_shape.scrollEnd || index - m_shape.scrollEnd >= m_views.size())
        return nullptr;
    return m_views[index - m_shape.scrollEnd];
}

int SearchListPinned::blockHeight(int width) const
{
    const RowLook look = RowLook::of(this);
    if (m_views.empty())
        return 0;
    const int w = std::max(0, width - int(std::round(2 * look.scaled(6))));
    // Starts from the inset below the last link; place leaves it free by stacking the links from
    // 0.
    double height = m_shape.pinnedBottomInset;
    for (QWidget* view : m_views)
        height += heightAtWidth(*view, w);
    return int(std::ceil(height));
}

QSize SearchListPinned::sizeHint() const { return QSize(520, blockHeight(520)); }

void SearchListPinned::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SearchListPinned::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    if (m_views.empty())
        return;
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    const QRectF band(0, look.scaled(9), width(), height() - look.scaled(9));
    painter.fillRect(band, toQColor(palette.linkBand));
    painter.fillRect(QRectF(0, band.top(), width(), 1), toQColor(palette.divider));
}

void SearchListPinned::place()
{
    const RowLook look = RowLook::of(this);
    const int x = int(std::round(look.scaled(6)));
    const int w = std::max(0, width() - 2 * x);
    int y = 0;
    for (QWidget* view : m_views) {
        const int h = heightAtWidth(*view, w);
        view->setGeometry(x, y, w, h);
        y += h;
    }
}

} // namespace pelk
