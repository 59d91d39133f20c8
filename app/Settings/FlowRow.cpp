/*
 * Places items from left to right at their size hints and starts a new line when the next would
 * not fit. arrange() does this both for measuring, called by heightForWidth(), and for moving
 * items, called by setGeometry(), so the promised height matches the result. Items that report
 * themselves empty, such as hidden widgets, take neither room nor gap.
 */
#include "app/Settings/FlowRow.h"

#include <QWidget>

#include <algorithm>

namespace pelk {

FlowRow::FlowRow(int spacing, Qt::Alignment alignment, QWidget* parent)
    : QLayout(parent), m_gap(spacing), m_side(alignment)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, though not the widgets inside them.
FlowRow::~FlowRow()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void FlowRow::addItem(QLayoutItem* item) { m_items.push_back(item); }
int FlowRow::count() const { return static_cast<int>(m_items.size()); }

QLayoutItem* FlowRow::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// Ownership passes to the caller, as the item is no longer in the list the destructor deletes.
QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

Qt::Orientations FlowRow::expandingDirections() const { return {}; }
bool FlowRow::hasHeightForWidth() const { return true; }
int FlowRow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Takes off the same margins as setGeometry(), so both break lines at the same width.
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

// The widest and the tallest single item: the row can narrow until each line holds one.
QSize FlowRow::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// The wish is a single line holding everything.
QSize FlowRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const
{
    // Lines of items at their wanted sizes, each as wide as fits.
    std::vector<std::vector<QLayoutItem*>> lines(1);
    int used = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // With a gap of 10 and a width of 200, items of 80 and 90 use 180; a third of 60 would
        // need 250 and starts a new line. An item wider than the row still gets a line, since an
        // empty line takes anything.
        if (!lines.back().empty() && used + m_gap + w > rect.width()) {
            lines.emplace_back();
            used = 0;
        }
        used += (lines.back().empty() ? 0 : m_gap) + w;
        lines.back().push_back(item);
    }
    int y = rect.y();
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : line) {
            width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        // QRect::right() is the last pixel inside, hence the 1 added.
        int x = (m_side & Qt::AlignRight) ? rect.right() + 1 - width : rect.x();
        for (QLayoutItem* item : line) {
            const QSize size = item->sizeHint();
            // Justified: the row's last item stands at the trailing edge.
            if ((m_side & Qt::AlignJustify) && item == m_items.back())
                x = rect.right() + 1 - size.width();
            // Lower items are centred on the height of their line.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
            x += size.width() + m_gap;
        }
        y += height + m_gap;
    }
    // Takes back the gap after the last line: two lines of 20 with a gap of 10 bring y to 60 and
    // return 50. With no items the result would be negative, so it stops at 0.
    return std::max(0, y - rect.y() - m_gap);
}

} // namespace pelk
