#include "app/HUD/ListScreen.h"

#include "app/HUD/FooterView.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/PointerFollow.h"
#include "app/HUD/RowLook.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/RowOffsets.h"
#include "app/HUD/WidgetHeight.h"

#include <QScrollBar>
#include <unordered_map>

#include <QResizeEvent>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cmath>

namespace pelk {

// The stack of row views inside the panel body. A lazy stack makes only
// the rows within a screen of the visible part and lets the others stand at
// the height of the rows measured so far; the rest of the time every row is
// made. A row the screen does not draw takes no height.
class ListScreenRows : public QWidget {
public:
    explicit ListScreenRows(bool lazy) : m_lazy(lazy) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    std::function<QWidget*(std::size_t)> make;
    // Whether a view of the list before may show the row now at its index.
    std::function<bool(QWidget&, std::size_t)> reuses;
    std::function<void(QWidget&, std::size_t)> fill;
    std::function<double(std::size_t)> offset;
    std::function<std::optional<std::size_t>()> lifted;
    std::function<QScrollBar*()> scrollBar;
    std::function<int()> viewportHeight;
    std::function<void()> onHeightChanged;

    double top() const { return RowLook::of(this).scaled(6); }

    int rowWidth() const
    {
        const RowLook look = RowLook::of(this);
        const int w = width() > 0 ? width() : int(std::round(look.scaled(520)));
        return std::max(0, w - int(std::round(2 * look.scaled(6))));
    }

    // A new list of `count` entries: every view made before goes, but for
    // those the screen takes again for the row now at their index.
    void reset(std::size_t count)
    {
        const RowLook look = RowLook::of(this);
        m_previous = std::move(m_built);
        m_built.clear();
        m_offsets.reset(count, m_estimate > 0 ? m_estimate : look.scaled(36));
        build();
        for (auto& [index, view] : m_previous)
            retire(view);
        m_previous.clear();
    }

    QWidget* view(std::size_t index) const
    {
        const auto found = m_built.find(index);
        return found == m_built.end() ? nullptr : found->second;
    }

    // Fills the rows at these indices again, those made.
    void refill(std::initializer_list<std::size_t> indices)
    {
        for (std::size_t index : indices)
            if (QWidget* made = view(index)) {
                fill(*made, index);
                const double h = heightAtWidth(*made, rowWidth());
                if (h != m_offsets.height(index)) {
                    m_offsets.setHeight(index, h);
                    updateGeometry();
                    if (onHeightChanged)
                        onHeightChanged();
                }
            }
        place();
    }

    void refill()
    {
        for (auto& [index, view] : m_built)
            if (view)
                fill(*view, index);
        m_remeasure = true;
        build();
    }

    // Makes what the scroll position needs, lets go of what went out of
    // reach, measures and places the rows made.
    void build()
    {
        const RowLook look = RowLook::of(this);
        const std::size_t count = m_offsets.count();
        std::size_t lower = 0;
        std::size_t upper = count;
        if (m_lazy) {
            const int viewport = viewportHeight ? viewportHeight() : 0;
            // At least a screen's worth: the body may be squeezed while the
            // list is built (the guide above it, the panel still growing),
            // and rows left unmade then stood as blank space once it grew.
            const double visible = std::max(double(viewport), look.scaled(600));
            const double from = (scrollBar ? scrollBar()->value() : 0) - top();
            lower = m_offsets.indexAt(from - visible / 2);
            upper = std::min(count, m_offsets.indexAt(from + 1.5 * visible) + 1);
        }
        const std::optional<std::size_t> keep = lifted ? lifted() : std::nullopt;
        for (auto it = m_built.begin(); it != m_built.end();) {
            if ((it->first < lower || it->first >= upper) && it->first != keep) {
                retire(it->second);
                it = m_built.erase(it);
            } else {
                ++it;
            }
        }
        const int w = rowWidth();
        const bool remeasure = m_remeasure || w != m_measuredWidth;
        m_remeasure = false;
        m_measuredWidth = w;
        const double before = m_offsets.total();
        std::vector<QWidget*> fresh;
        for (std::size_t i = lower; i < upper; ++i) {
            auto found = m_built.find(i);
            if (found == m_built.end()) {
                QWidget* made = takePrevious(i);
                if (!made && (made = make(i)))
                    fresh.push_back(made);
                if (made)
                    fill(*made, i);
                found = m_built.emplace(i, made).first;
            } else if (!remeasure && m_offsets.isMeasured(i)) {
                continue;
            }
            const double h = found->second ? heightAtWidth(*found->second, w) : 0;
            m_offsets.setHeight(i, h);
            if (h > 0)
                m_estimate = h;
        }
        place();
        // Shown once placed: a view shown first is sized to its own hint
        // on the way, a layout of its texts for nothing.
        for (QWidget* made : fresh)
            made->show();
        if (m_offsets.total() != before) {
            updateGeometry();
            if (onHeightChanged)
                onHeightChanged();
        }
    }

    bool isMeasured(std::size_t index) const { return index < m_offsets.count() && m_offsets.isMeasured(index); }
    double height(std::size_t index) const { return index < m_offsets.count() ? m_offsets.height(index) : 0; }

    double contentHeight() const { return top() + m_offsets.total() + RowLook::of(this).scaled(8); }

    std::optional<QRectF> rowRect(std::int64_t index) const
    {
        if (index < 0 || std::size_t(index) >= m_offsets.count())
            return std::nullopt;
        const auto i = std::size_t(index);
        return QRectF(0, top() + m_offsets.offset(i), width(), m_offsets.height(i));
    }

    void place()
    {
        const RowLook look = RowLook::of(this);
        const int x = int(std::round(look.scaled(6)));
        const int w = rowWidth();
        for (const auto& [index, view] : m_built)
            if (view)
                view->setGeometry(x, int(std::round(top() + m_offsets.offset(index) + (offset ? offset(index) : 0))), w,
                                  int(std::round(m_offsets.height(index))));
        if (lifted)
            if (const auto row = lifted())
                if (QWidget* view = this->view(*row))
                    view->raise();
    }

    QSize sizeHint() const override
    {
        return QSize(int(std::round(RowLook::of(this).scaled(520))), int(std::ceil(contentHeight())));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return int(std::ceil(contentHeight())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (rowWidth() != m_measuredWidth)
            build();
        else
            place();
    }

private:
    static void retire(QWidget* view)
    {
        // The old views may be the ones whose event led here.
        if (view) {
            view->hide();
            view->deleteLater();
        }
    }

    // The view of the list before at `index`, when the screen takes it for
    // the row there now. It is kept shown where it stands (every show or
    // hide under the pointer has Qt ask the X server where it is) and starts
    // as a new view would: no hover, no selected text; the row under a
    // resting pointer gets its hover from one posted `PointerFollow`.
    QWidget* takePrevious(std::size_t index)
    {
        const auto found = m_previous.find(index);
        if (found == m_previous.end() || !found->second || !reuses || !reuses(*found->second, index))
            return nullptr;
        QWidget* view = found->second;
        m_previous.erase(found);
        if (auto* row = qobject_cast<HoverRow*>(view))
            row->setHovering(false);
        for (HoverRow* row : view->findChildren<HoverRow*>())
            row->setHovering(false);
        for (SelectableText* text : view->findChildren<SelectableText*>())
            text->clearSelection();
        m_follow.request();
        return view;
    }

    bool m_lazy;
    RowOffsets m_offsets;
    std::unordered_map<std::size_t, QWidget*> m_built;
    std::unordered_map<std::size_t, QWidget*> m_previous;
    PointerFollow m_follow{*this};
    double m_estimate = 0;
    bool m_remeasure = false;
    int m_measuredWidth = -1;
};

ListScreen::ListScreen(HUDState& state, ListActions& actions, const HUDContext& context, QWidget* parent, bool lazy)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context)
{
    // A lazy list jumps on a far move: the rows between are not made.
    m_body = new PanelBody(m_context.queue, state.maxBodyHeight(), lazy, {}, this);
    m_rows = new ListScreenRows(lazy);
    m_rows->make = [this](std::size_t index) { return makeRow(index, m_rows); };
    m_rows->reuses = [this](QWidget& view, std::size_t index) { return reusesRow(view, index); };
    m_rows->fill = [this](QWidget& view, std::size_t index) { fillRow(view, index); };
    m_rows->offset = [this](std::size_t index) { return rowOffset(index); };
    m_rows->lifted = [this] { return liftedRow(); };
    m_rows->scrollBar = [this] { return m_body->verticalScrollBar(); };
    m_rows->viewportHeight = [this] { return m_body->viewport()->height(); };
    m_rows->onHeightChanged = [this] {
        m_body->measure();
        relayout();
    };
    m_body->setContent(m_rows, [this](PanelBodyLogic::Target target) { return m_rows->rowRect(target); });
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_rows->build(); });
    m_footer = new FooterView(m_context.strings, m_context.tooltip, this);
    m_footer->setPerformShortcut(m_context.performShortcut);

    connect(&state, &HUDState::rowsChanged, this, &ListScreen::rebuild);
    connect(&state, &HUDState::selectedIndexChanged, this, &ListScreen::selectionChanged);
    connect(&state, &HUDState::footerMessageChanged, this, &ListScreen::refreshFooter);
    connect(&state, &HUDState::maxBodyHeightChanged, this, [this] { relayout(); });
}

ListScreen::~ListScreen() = default;

QWidget* ListScreen::rowView(std::size_t index) const { return m_rows->view(index); }

QWidget* ListScreen::rowSpace() const { return m_rows; }

void ListScreen::rebuild()
{
    m_selected = m_state.selectedIndex();
    beforeBuild();
    m_rows->reset(entryCount());
    rowsBuilt();
    m_rows->place();
    m_body->measure();
    request();
    refreshFooter();
    relayout();
}

void ListScreen::refill()
{
    m_rows->refill();
    request();
    refreshFooter();
}

QString ListScreen::footerTrailing() const { return QStringLiteral("esc"); }

std::size_t ListScreen::entryCount() const { return m_state.rows().size(); }

double ListScreen::bodyMaxHeight() const { return m_state.maxBodyHeight(); }

void ListScreen::setBelowBody(QWidget* widget)
{
    m_belowBody = widget;
    relayout();
}

void ListScreen::selectionChanged()
{
    // Only the rows the selection left and reached change.
    const int now = m_state.selectedIndex();
    const int before = std::exchange(m_selected, now);
    m_rows->refill({std::size_t(std::max(before, 0)), std::size_t(std::max(now, 0))});
    request();
    refreshFooter();
}

void ListScreen::placeRows() { m_rows->place(); }

int ListScreen::rowHeight(std::size_t index) const
{
    return m_rows->isMeasured(index) ? int(std::round(m_rows->height(index))) : 0;
}

void ListScreen::setRequestDragging(bool dragging)
{
    m_dragging = dragging;
    request();
}

void ListScreen::request()
{
    PanelBodyLogic::Request request;
    const int selected = m_state.selectedIndex();
    if (selected >= 0) {
        request.target = PanelBodyLogic::Target(selected);
        request.position = selected;
    }
    request.dragging = m_dragging;
    m_body->setRequest(request);
}

void ListScreen::refreshFooter()
{
    m_footer->setContent(footerLeading(), footerTrailing(), m_state.footerMessage());
    relayout();
}

int ListScreen::heightForWidth(int width) const
{
    const int below = m_belowBody && !m_belowBody->isHidden() ? m_belowBody->sizeHint().height() : 0;
    return m_body->sizeHint().height() + below + m_footer->heightForWidth(width);
}

QSize ListScreen::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const int w = int(std::round(look.scaled(520)));
    return QSize(w, heightForWidth(w));
}

void ListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ListScreen::relayout()
{
    const RowLook look = RowLook::of(this);
    m_body->setMaxHeight(bodyMaxHeight());
    const int w = width();
    const int bodyHeight = m_body->sizeHint().height();
    const int below = m_belowBody && !m_belowBody->isHidden() ? m_belowBody->sizeHint().height() : 0;
    const int footer = m_footer->heightForWidth(w);
    m_body->setGeometry(0, 0, w, bodyHeight);
    if (m_belowBody && below > 0) {
        // Padded 14 at the sides.
        const int side = int(std::round(look.scaled(14)));
        m_belowBody->setGeometry(side, bodyHeight, std::max(0, w - 2 * side), below);
    }
    m_footer->setGeometry(0, bodyHeight + below, w, footer);
    if (height() != bodyHeight + below + footer)
        updateGeometry();
}

} // namespace pelk
