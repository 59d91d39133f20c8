/*
 * Supplies the list with row widgets from one pool per kind and ties what the user does on them to
 * the list and panel actions. take fetches or makes a view, records its row and fills it; the list
 * then places it, and reveal shows it if it is hidden; give returns it to its pool. fill can run
 * again on a view in use, to bring in changed marks. Views move between rows, so the drag handlers
 * of field and card rows look their index up by view, while the other callbacks hold the index of
 * the latest fill.
 */
#include "app/HUD/SearchListView+Internal.h"

#include "app/Design/Strings.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/ExternalFileRowView.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/HoverRow.h"
#include "app/HUD/LinkRowView.h"
#include "app/HUD/RowDragFilter.h"
#include "app/HUD/RowLook.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/DragOutGesture.h"

#include "core/Model/StashCard.h"

#include <QApplication>

#include <variant>

namespace pelk {

namespace {

// Both link rows share one kind, and so one pool, because the same widget class draws them. fill
// casts views by row type without a check, so this mapping, the classes in make and the casts in
// fill have to change together.
ViewKind viewKind(std::size_t rowKind)
{
    if (rowKind == HUDRowList::kindOf<HUDRow::SectionHeader>())
        return ViewKind::header;
    if (rowKind == HUDRowList::kindOf<HUDRow::Field>())
        return ViewKind::field;
    if (rowKind == HUDRowList::kindOf<HUDRow::Card>())
        return ViewKind::card;
    if (rowKind == HUDRowList::kindOf<HUDRow::Attachment>())
        return ViewKind::attachment;
    if (rowKind == HUDRowList::kindOf<HUDRow::ExternalFile>())
        return ViewKind::externalFile;
    if (rowKind == HUDRowList::kindOf<HUDRow::TrashLink>() || rowKind == HUDRowList::kindOf<HUDRow::AllCardsLink>())
        return ViewKind::link;
    return ViewKind::none;
}

} // namespace

QWidget* RowViewMaker::take(std::size_t index, QWidget* parent)
{
    const ViewKind kind = viewKind(m_state.rows().kindAt(index));
    std::vector<QWidget*>& pool = m_pools[kind];
    QWidget* view = nullptr;
    if (!pool.empty()) {
        view = pool.back();
        pool.pop_back();
        // Qt hides a widget when its parent changes, so a view that moved between lists has to go
        // through reveal again.
        if (view->parentWidget() != parent)
            view->setParent(parent);
    } else {
        view = make(kind, parent);
        // The gesture is added once, when the view is made, and stays with it through its later
        // rows.
        addReorderGesture(kind, *view);
        ++m_made;
    }
    m_kinds[view] = kind;
    // Overwrites the row the view stood for before; the drag handlers read this entry when a drag
    // reports.
    m_indices[view] = index;
    ++m_moves;
    fill(*view, index, true);
    return view;
}

void RowViewMaker::reveal(QWidget& view)
{
    // Only a new view (or one that changed lists) is shown: every show of a
    // child under the pointer has Qt ask the X server where the pointer is,
    // a round trip per row. A pooled view waits shown, out of sight.
    if (view.isHidden()) {
        view.show();
        ++m_shown;
    }
}

// The view must have come from take, whose entry in m_kinds decides the pool it returns to. That
// entry stays, and so does the one in m_indices until the next take. The caller drops its own
// pointer, since the view may be handed out for another row at once.
void RowViewMaker::give(QWidget* view)
{
    // Hover is cleared here as well as in a fresh fill, so a waiting view does not keep the mark.
    if (auto* hover = qobject_cast<HoverRow*>(view))
        hover->setHovering(false);
    ++m_moves;
    // A view holding the focus is hidden, which moves the focus on; any
    // other stays shown beyond its list's left edge, where nothing of it is
    // drawn or hit.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == view || view->isAncestorOf(focus)))
        view->hide();
    else
        view->move(-view->width() - 1, view->y());
    m_pools[m_kinds[view]].push_back(view);
}

// Reading resets the count: a caller that gets true has to act on it, because a second call
// straight after returns false.
bool RowViewMaker::takeMoves()
{
    const bool moved = m_moves > 0;
    m_moves = 0;
    return moved;
}

// Picks the branch by the type the row holds and replaces both the content and the callbacks of
// the view. The callbacks capture the index by value, so a view has to be filled again before it
// stands for another row. Lists pass fresh as false for views that stay on their row, which leaves
// the hover as it is.
void RowViewMaker::fill(QWidget& view, std::size_t index, bool fresh)
{
    const HUDRow row = m_state.rows().at(index);
    const int i = int(index);
    const bool selected = i == m_state.selectedIndex();
    if (auto* hover = qobject_cast<HoverRow*>(&view); hover && fresh)
        hover->setHovering(false);
    auto select = [this, i] { m_actions.select(i); };
    // Wraps an operation that works on the selection: the row is selected first, so a click on a
    // button of an unselected row acts on that row and not on the one selected before.
    auto then = [this, i](void (ListActions::*operation)()) {
        return [this, i, operation] {
            m_actions.select(i);
            (m_actions.*operation)();
        };
    };

    if (const auto* header = std::get_if<HUDRow::SectionHeader>(&row.value)) {
        static_cast<SectionHeaderView&>(view).setHeader(header->title, index == 0);
    } else if (const auto* field = std::get_if<HUDRow::Field>(&row.value)) {
        auto& fieldView = static_cast<FieldRowView&>(view);
        const bool scratch = field->cardID == StashCard::scratchID();
        FieldRowInputs in;
        in.field = field->field;
        in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
        in.isSelected = selected;
        // A field that is not sensitive counts as revealed whatever the state says; a sensitive
        // one needs its id marked as revealed.
        in.isRevealed = !field->field.isSensitive || m_state.isRevealed(field->field.id);
        in.singleLine = true;
        in.cardTitle = cardLine(field->cardID);
        // The armed mark is compared by field id and not by row index, so it stays with its field
        // when rows shift.
        in.isDiscardArmed = m_state.fieldDeleteArmed() == field->field.id;
        FieldRowView::Callbacks callbacks;
        callbacks.onReveal = then(&ListActions::revealSelectedField);
        callbacks.onDiscard = then(&ListActions::deleteSelectedField);
        // Fields of the scratch card get no favorite callback; it stays empty for them.
        if (!scratch)
            callbacks.onToggleFavorite = [this, i] {
                m_actions.select(i);
                m_actions.toggleFavoriteSelection(false);
            };
        callbacks.onPopOut = then(&ListActions::popOutSelection);
        // Keeps a copy of the field in the callback, since the row it came from is local to this
        // call. The field is passed on only when the text was selected in the value; otherwise the
        // pointer is null.
        callbacks.onCopySelection = [this, value = field->field](const QString& text, bool fromValue) {
            copySelectedText(m_context.strings, m_actions, m_panel, text, fromValue ? &value : nullptr,
                             m_context.onboarding);
        };
        callbacks.onSelect = select;
        callbacks.onActivate = then(&ListActions::activateSelection);
        callbacks.performShortcut = m_context.performShortcut;
        fieldView.setContent(in, std::move(callbacks));
        // Only on a change: laying the texts out again would drop a
        // text selection the row's selection just kept.
        if (const bool movable = inSection(index); fieldView.inputs().hasReorder != movable)
            fieldView.setReorderable(movable);
    } else if (const auto* card = std::get_if<HUDRow::Card>(&row.value)) {
        auto& cardView = static_cast<CardRowView&>(view);
        CardRowInputs in;
        in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
        in.isSelected = selected;
        in.hasReorder = inSection(index);
        // Compares two optionals, so with no drag under way an empty m_lifted matches no index,
        // not even 0.
        in.isLifted = m_lifted == std::optional(index);
        CardRowView::Callbacks callbacks;
        callbacks.onCopySelection = [this](const QString& text) {
            copySelectedText(m_context.strings, m_actions, m_panel, text, nullptr, m_context.onboarding);
        };
        callbacks.onSelect = select;
        callbacks.onActivate = then(&ListActions::openSelectedCard);
        callbacks.performShortcut = m_context.performShortcut;
        cardView.setContent(card->card, in, std::move(callbacks));
    } else if (const auto* attachment = std::get_if<HUDRow::Attachment>(&row.value)) {
        auto& attachmentView = static_cast<AttachmentRowView&>(view);
        const bool scratch = attachment->cardID == StashCard::scratchID();
        AttachmentRowInputs in;
        in.isSelected = selected;
        in.showsDivider = false;
        in.cardTitle = cardLine(attachment->cardID);
        in.largeImageThumbnail = false;
        in.isDiscardArmed = m_state.attachmentDeleteArmed() == attachment->attachment.id;
        AttachmentRowView::Callbacks callbacks;
        callbacks.onSelect = select;
        callbacks.onOpen = then(&ListActions::openSelectedAttachment);
        // Only attachments of the scratch card can be discarded from their row; for others the
        // callback stays unset.
        if (scratch)
            callbacks.onDiscard = then(&ListActions::deleteSelectedAttachment);
        callbacks.onDragging = [this](bool dragging) { m_actions.setDraggingOut(dragging); };
        // Attachment rows get their reorder through their own callbacks instead of the filter from
        // addReorderGesture. The index is captured here, which holds because each fill sets the
        // callbacks anew. Outside a movable section, or on another card, no reorder is passed.
        if (scratch && inSection(index)) {
            DragReorder reorder;
            reorder.changed = [this, index](double distance) { m_reorder.changed(index, distance); };
            reorder.ended = [this, index](double distance) { m_reorder.ended(index, distance); };
            reorder.cancelled = [this] { m_reorder.cancelled(); };
            callbacks.reorder = std::move(reorder);
        }
        attachmentView.setCallbacks(std::move(callbacks));
        attachmentView.setAttachment(attachment->attachment, in);
    } else if (const auto* file = std::get_if<HUDRow::ExternalFile>(&row.value)) {
        auto& fileView = static_cast<ExternalFileRowView&>(view);
        // The icon comes from the list actions at each fill, so a refill asks for it again.
        fileView.setFile(file->file, m_actions.externalFileIcon(file->file), selected);
        fileView.setActions(select, then(&ListActions::activateSelection));
    } else if (const auto* trash = std::get_if<HUDRow::TrashLink>(&row.value)) {
        auto& link = static_cast<LinkRowView&>(view);
        link.setLink(QStringLiteral("trash"), m_context.strings.say("trash"),
                     m_context.strings.say("deletedCards", Strings::Count{trash->count}), selected,
                     SearchListLogic::isFirstLink(m_state.rows(), index));
        link.setActions(select, [this] { m_panel.showTrash(); });
    } else if (const auto* all = std::get_if<HUDRow::AllCardsLink>(&row.value)) {
        auto& link = static_cast<LinkRowView&>(view);
        link.setLink(QStringLiteral("rectangle.stack"), m_context.strings.say("allCards"),
                     m_context.strings.say("cards", Strings::Count{all->count}), selected,
                     SearchListLogic::isFirstLink(m_state.rows(), index));
        link.setActions(select, [this] { m_panel.showAllCards(std::nullopt, std::nullopt); });
    }
}

// Needs the reorder space at the time the view is made. setReorder therefore has to run before the
// first take: a view made without a space gets no filter, and later takes from the pool do not add
// one.
void RowViewMaker::addReorderGesture(ViewKind kind, QWidget& view)
{
    if ((kind != ViewKind::field && kind != ViewKind::card) || !m_reorder.space)
        return;
    QWidget* row = &view;
    RowDragFilter::Callbacks callbacks;
    callbacks.changed = [this, row](double distance) { m_reorder.changed(m_indices[row], distance); };
    callbacks.ended = [this, row](double distance) { m_reorder.ended(m_indices[row], distance); };
    callbacks.cancelled = [this] { m_reorder.cancelled(); };
    auto* filter = new RowDragFilter(view, *m_reorder.space, RowLook::of(&view).scaled(4), std::move(callbacks));
    // Asked with the point of a press: the row must be in a movable section now and the point
    // inside the handle as currently laid out. A view reused for a row outside the sections thus
    // refuses the drag although its filter is still there.
    filter->setPressArea([this, row, kind](QPointF point) {
        if (!inSection(m_indices[row]))
            return false;
        if (kind == ViewKind::field)
            return static_cast<FieldRowView*>(row)->geometryNow().handle.contains(point);
        return static_cast<CardRowView*>(row)->geometryNow().reorderHandle.contains(point);
    });
}

// The Qt parent owns the new widget; the maker keeps plain pointers to it in its pools and maps.
QWidget* RowViewMaker::make(ViewKind kind, QWidget* parent)
{
    switch (kind) {
    case ViewKind::header:
        return new SectionHeaderView(parent);
    case ViewKind::field: {
        auto* row = new FieldRowView(m_context.strings, m_context.selectionGroup, parent);
        row->setActionTooltip(&m_context.tooltip);
        return row;
    }
    case ViewKind::card: {
        auto* row = new CardRowView(m_context.strings, m_context.selectionGroup, parent);
        row->setActionTooltip(&m_context.tooltip);
        return row;
    }
    case ViewKind::attachment:
        return new AttachmentRowView(AttachmentRowView::environmentOf(m_context), parent);
    case ViewKind::externalFile:
        return new ExternalFileRowView(m_context.strings, parent);
    case ViewKind::link:
        return new LinkRowView(parent);
    case ViewKind::none:
        break;
    }
    // Rows of other screens take up their index and nothing else.
    auto* empty = new QWidget(parent);
    empty->setFixedHeight(0);
    return empty;
}

// A card the store does not have leaves the title empty, and no line is shown unless it is the
// scratch card, whose line depends on the query instead.
std::optional<QString> RowViewMaker::cardLine(const Uuid& cardID) const
{
    std::optional<QString> title;
    if (const SharedCard card = m_context.store.card(cardID))
        title = QString::fromStdString(card->title);
    return SearchListLogic::cardLine(m_context.strings, cardID == StashCard::scratchID(), m_state.query(), title);
}

} // namespace pelk
