/*
 * Shows the cards as rows to select, open and drag to another place. makeRow builds a row's widget
 * and fillRow gives it content and callbacks, both by index into the state's rows. A drag lives in
 * m_drag: dragChanged sets it, rowOffset and liftedRow read it, and dragEnded or a cancel clears
 * it. The list itself stays as it is during the drag; dragEnded asks for the move once the row is
 * released.
 */
#include "app/HUD/AllCardsScreenView.h"

#include "app/Design/Strings.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/RowDragFilter.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/Model/Store.h"

namespace pelk {

AllCardsScreenView::AllCardsScreenView(HUDState& state, ListActions& actions, const HUDContext& context,
                                       QWidget* parent)
    : ListScreen(state, actions, context, parent, true)
{
    // Arming is part of what fillRow gives a row, so a change of it has to fill the rows again.
    connect(&state, &HUDState::purgeArmedChanged, this, &AllCardsScreenView::refill);
    connect(&m_context.store, &Store::liveCardsChanged, this, [this] { update(); });
    // Called here because virtual calls made while the base is being constructed would not reach
    // this class's overrides.
    rebuild();
}

void AllCardsScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::allCards, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new AllCardsScreenView(request.state, request.actions.list, request.context, request.parent);
    });
}

QWidget* AllCardsScreenView::makeRow(std::size_t index, QWidget* parent)
{
    if (m_state.rows().kindAt(index) != HUDRowList::kindOf<HUDRow::Card>())
        return nullptr;
    auto* view = new CardRowView(m_context.strings, m_context.selectionGroup, parent);
    view->setActionTooltip(&m_context.tooltip);
    // The callbacks hold the row's position, not its card, so they act on whatever the index means
    // when they run.
    const int i = int(index);
    RowDragFilter::Callbacks drag;
    drag.changed = [this, i](double distance) { dragChanged(i, distance); };
    drag.ended = [this, i](double distance) { dragEnded(i, distance); };
    drag.cancelled = [this] { setDrag(std::nullopt); };
    new RowDragFilter(*view, *rowSpace(), RowLook::of(this).scaled(4), std::move(drag));
    return view;
}

void AllCardsScreenView::fillRow(QWidget& view, std::size_t index)
{
    // `card` points into this local copy, so it must not be kept past the end of the function; the
    // callbacks capture the index instead.
    const HUDRow value = m_state.rows().at(index);
    const auto* card = std::get_if<HUDRow::Card>(&value.value);
    if (!card)
        return;
    const int i = int(index);
    CardRowInputs in;
    in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
    in.isSelected = i == m_state.selectedIndex();
    in.isArmed = m_state.purgeArmed() == card->card->id;
    in.isDraggable = true;
    in.isLifted = m_drag && m_drag->index == i;
    CardRowView::Callbacks callbacks;
    callbacks.onSelect = [this, i] { m_actions.select(i); };
    // The row selected itself just before: opening the selection opens it.
    callbacks.onActivate = [this] { m_actions.openSelectedCard(); };
    callbacks.performShortcut = m_context.performShortcut;
    // The cast relies on makeRow having built this view for a card row.
    static_cast<CardRowView&>(view).setContent(card->card, in, std::move(callbacks));
}

QString AllCardsScreenView::footerLeading() const { return m_context.strings.say("allCardsFooter"); }

void AllCardsScreenView::rowsBuilt()
{
    // The first row stands for the height of every row.
    m_rowHeight = rowView(0) ? rowHeight(0) : 0;
}

double AllCardsScreenView::rowOffset(std::size_t index) const
{
    return ReorderWalk::evenOffset(int(index), m_drag, m_rowHeight, int(m_state.rows().size()));
}

std::optional<std::size_t> AllCardsScreenView::liftedRow() const
{
    if (!m_drag)
        return std::nullopt;
    return std::size_t(m_drag->index);
}

void AllCardsScreenView::setDrag(std::optional<ReorderWalk::Drag> drag)
{
    // Content depends on which row is lifted, not on how far: going from no drag to row 2 fills
    // row 2, a new distance for row 2 fills nothing, and clearing the drag fills row 2 again.
    // m_drag must change before the filling, as fillRow reads it.
    const std::optional<int> before = m_drag ? std::optional(m_drag->index) : std::nullopt;
    m_drag = drag;
    const std::optional<int> after = m_drag ? std::optional(m_drag->index) : std::nullopt;
    if (before != after)
        for (std::optional<int> row : {before, after})
            if (row)
                if (QWidget* view = rowView(std::size_t(*row)))
                    fillRow(*view, std::size_t(*row));
    // Needed even when the lifted row is the same, since its distance may have changed.
    placeRows();
}

void AllCardsScreenView::dragChanged(int index, double distance)
{
    // A list filled again while it showed rows far down did not make its
    // first row then, so nothing measured it: a card row, it is measured
    // now, or it is as tall as the card row taken, which is in view.
    if (!m_drag && !(m_rowHeight > 0) && m_state.rows().kindAt(0) == HUDRowList::kindOf<HUDRow::Card>()) {
        const int first = rowHeight(0);
        m_rowHeight = first > 0 ? first : rowHeight(std::size_t(index));
    }
    // No drag is held yet at its first change, so selecting and disarming happen once, before
    // setDrag below fills m_drag.
    if (!m_drag) {
        m_actions.select(index);
        m_state.disarm();
    }
    // A drag under way keeps the index it began with and takes just the new distance.
    setDrag(ReorderWalk::Drag{m_drag ? m_drag->index : index, distance});
}

void AllCardsScreenView::dragEnded(int index, double distance)
{
    // The starting row is read before the drag is cleared; `index` serves when no drag is held.
    const int from = m_drag ? m_drag->index : index;
    // Cleared ahead of the move, so that no row still counts as lifted when the cards change
    // order. A release that lands on the starting row moves nothing.
    setDrag(std::nullopt);
    const int landing = ReorderWalk::evenTarget(from, distance, m_rowHeight, int(m_state.rows().size()));
    if (landing != from)
        m_actions.moveCard(std::size_t(from), std::size_t(landing));
}

} // namespace pelk
