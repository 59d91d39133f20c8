/*
 * Carries a reorder drag from the first movement of a row to the move of its item. dragChanged
 * records the lifted row and its distance, setDrag hands the lift to the rows and the view maker,
 * dragOffset shifts each row while the drag lasts, and dragEnded clears the drag, then finds the
 * target and asks the list actions for the move.
 */
#include "app/HUD/SearchListView.h"

#include "app/HUD/SearchListView+Internal.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"

namespace pelk {

std::vector<SearchListLogic::Range> SearchListView::movableSections() const
{
    std::vector<SearchListLogic::Range> sections;
    if (const auto favorites = m_actions.favoriteRows())
        sections.push_back({favorites->lower, favorites->upper});
    if (const auto scratch = m_actions.scratchSectionRows())
        sections.push_back({scratch->lower, scratch->upper});
    return sections;
}

std::optional<SearchListLogic::Range> SearchListView::sectionOf(std::size_t index) const
{
    for (const SearchListLogic::Range& section : movableSections())
        if (index >= section.lower && index < section.upper)
            return section;
    return std::nullopt;
}

// The returned function reads the heights when called and captures this view, so it must not
// outlive it.
ReorderWalk::Heights SearchListView::spans() const
{
    return [this](int index) -> std::optional<double> {
        if (index < 0)
            return std::nullopt;
        return m_rows->measuredHeight(std::size_t(index));
    };
}

double SearchListView::dragOffset(std::size_t index) const
{
    if (!m_drag)
        return 0;
    const auto section = sectionOf(std::size_t(m_drag->index));
    if (!section)
        return 0;
    return ReorderWalk::offset(int(index), m_drag, {int(section->lower), int(section->upper)}, spans());
}

void SearchListView::setDrag(std::optional<ReorderWalk::Drag> drag)
{
    // Further movement of the same row only places the rows again; a lift that starts, ends or
    // changes rows also fills them, since card rows take the lift as an input.
    const bool liftChanged =
        (drag ? std::optional(drag->index) : std::nullopt) != (m_drag ? std::optional(m_drag->index) : std::nullopt);
    m_drag = drag;
    const std::optional<std::size_t> lifted = m_drag ? std::optional(std::size_t(m_drag->index)) : std::nullopt;
    m_rows->lifted = lifted;
    m_maker->setLifted(lifted);
    if (liftChanged) {
        m_rows->refill();
        request();
    }
    m_rows->replace();
}

void SearchListView::dragChanged(std::size_t index, double distance)
{
    // Only the first report selects the row; later ones keep the index the drag began with.
    if (!m_drag) {
        m_actions.select(int(index));
        m_state.disarm();
    }
    setDrag(ReorderWalk::Drag{m_drag ? m_drag->index : int(index), distance});
}

void SearchListView::dragEnded(std::size_t index, double distance)
{
    const std::size_t from = m_drag ? std::size_t(m_drag->index) : index;
    setDrag(std::nullopt);
    const auto section = sectionOf(from);
    if (!section)
        return;
    const auto target =
        std::size_t(ReorderWalk::target(int(from), distance, {int(section->lower), int(section->upper)}, spans()));
    if (target == from)
        return;
    const auto scratch = m_actions.scratchSectionRows();
    if (scratch && scratch->lower == section->lower && scratch->upper == section->upper) {
        // Read again: the section may have changed during the drag.
        const auto now = m_actions.scratchSectionRows();
        if (!now || from < now->lower || from >= now->upper || target < now->lower || target >= now->upper)
            return;
        m_state.setSelectedIndex(int(from));
        // This move takes a signed step from the selected row, which is why the selection is set
        // first: from 7 to 5 is -2.
        m_actions.moveSelectedScratchItem(int(target) - int(from));
        m_state.disarm();
        return;
    }
    // Favorites move by position within their section: with rows 1 to 4 in it, dragging row 3 to
    // row 1 calls moveFavorite(2, 0).
    m_actions.moveFavorite(from - section->lower, target - section->lower);
}

} // namespace pelk
