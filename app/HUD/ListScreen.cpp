#include "app/HUD/ListScreen.h"

#include "app/HUD/FooterView.h"
#include "app/HUD/HUDState.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/RowLook.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

double scaled(double points) { return RowLook::scaled(points); }

int heightOf(const QWidget& row, int width)
{
    return row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height();
}

} // namespace

// The stack of row views inside the panel body.
class ListScreenRows : public QWidget {
public:
    ListScreenRows()
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    std::vector<QWidget*> views;
    std::vector<int> heights;
    std::function<double(std::size_t)> offset;
    std::function<std::optional<std::size_t>()> lifted;

    double top() const { return scaled(6); }

    int rowWidth() const
    {
        const int w = width() > 0 ? width() : int(std::round(scaled(520)));
        return std::max(0, w - int(std::round(2 * scaled(6))));
    }

    void measure()
    {
        const int w = rowWidth();
        heights.assign(views.size(), 0);
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i])
                heights[i] = heightOf(*views[i], w);
        m_measuredWidth = w;
        m_tops.assign(views.size() + 1, 0);
        for (std::size_t i = 0; i < views.size(); ++i)
            m_tops[i + 1] = m_tops[i] + heights[i];
    }

    double contentHeight() const { return top() + (m_tops.empty() ? 0 : m_tops.back()) + scaled(8); }

    std::optional<QRectF> rowRect(std::int64_t index) const
    {
        if (index < 0 || std::size_t(index) >= views.size())
            return std::nullopt;
        const auto i = std::size_t(index);
        return QRectF(0, top() + m_tops[i], width(), heights[i]);
    }

    void place()
    {
        const int x = int(std::round(scaled(6)));
        const int w = rowWidth();
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i])
                views[i]->setGeometry(x, int(std::round(top() + m_tops[i] + (offset ? offset(i) : 0))), w, heights[i]);
        if (lifted)
            if (const auto row = lifted(); row && *row < views.size() && views[*row])
                views[*row]->raise();
    }

    QSize sizeHint() const override { return QSize(int(std::round(scaled(520))), int(std::ceil(contentHeight()))); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return int(std::ceil(contentHeight())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (rowWidth() != m_measuredWidth) {
            measure();
            updateGeometry();
        }
        place();
    }

private:
    std::vector<int> m_tops;
    int m_measuredWidth = -1;
};

ListScreen::ListScreen(HUDState& state, HUDActions& actions, const HUDContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context)
{
    m_body = new PanelBody(*m_context.queue, state.maxBodyHeight(), false, {}, this);
    m_rows = new ListScreenRows();
    m_rows->offset = [this](std::size_t index) { return rowOffset(index); };
    m_rows->lifted = [this] { return liftedRow(); };
    m_body->setContent(m_rows, [this](PanelBodyLogic::Target target) { return m_rows->rowRect(target); });
    m_footer = new FooterView(this);
    m_footer->setPerformShortcut(m_context.performShortcut);
    m_footer->setTooltip(m_context.tooltip);

    connect(&state, &HUDState::rowsChanged, this, &ListScreen::rebuild);
    connect(&state, &HUDState::selectedIndexChanged, this, &ListScreen::refill);
    connect(&state, &HUDState::footerMessageChanged, this, &ListScreen::refreshFooter);
    connect(&state, &HUDState::maxBodyHeightChanged, this, [this] {
        relayout();
    });
}

ListScreen::~ListScreen() = default;

QWidget* ListScreen::rowView(std::size_t index) const
{
    return index < m_rows->views.size() ? m_rows->views[index] : nullptr;
}

QWidget* ListScreen::rowSpace() const { return m_rows; }

void ListScreen::rebuild()
{
    // The old views may be the ones whose event led here: they go later.
    for (QWidget* view : m_rows->views)
        if (view) {
            view->hide();
            view->deleteLater();
        }
    m_rows->views.clear();
    beforeBuild();
    const std::size_t count = entryCount();
    m_rows->views.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        QWidget* view = makeRow(i, m_rows);
        if (view) {
            fillRow(*view, i);
            view->show();
        }
        m_rows->views.push_back(view);
    }
    m_rows->measure();
    rowsBuilt();
    m_rows->place();
    m_body->measure();
    request();
    refreshFooter();
    relayout();
}

void ListScreen::refill()
{
    for (std::size_t i = 0; i < m_rows->views.size(); ++i)
        if (QWidget* view = m_rows->views[i])
            fillRow(*view, i);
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

void ListScreen::placeRows() { m_rows->place(); }

int ListScreen::rowHeight(std::size_t index) const
{
    return index < m_rows->heights.size() ? m_rows->heights[index] : 0;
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
    const int w = int(std::round(scaled(520)));
    return QSize(w, heightForWidth(w));
}

void ListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ListScreen::relayout()
{
    m_body->setMaxHeight(bodyMaxHeight());
    const int w = width();
    const int bodyHeight = m_body->sizeHint().height();
    const int below = m_belowBody && !m_belowBody->isHidden() ? m_belowBody->sizeHint().height() : 0;
    const int footer = m_footer->heightForWidth(w);
    m_body->setGeometry(0, 0, w, bodyHeight);
    if (m_belowBody && below > 0) {
        // Padded 14 at the sides.
        const int side = int(std::round(scaled(14)));
        m_belowBody->setGeometry(side, bodyHeight, std::max(0, w - 2 * side), below);
    }
    m_footer->setGeometry(0, bodyHeight + below, w, footer);
    if (height() != bodyHeight + below + footer)
        updateGeometry();
}

} // namespace pelk
