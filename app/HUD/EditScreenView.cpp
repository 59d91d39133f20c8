/*
 * Shows the draft being edited as a scrolling column of rows with a footer below. The draft in the
 * state is the single source: typing goes through writeText() and writeField() into it, and
 * draftChanged() brings the rows in line with it. Field rows are kept by field id, so they survive
 * edits and moves. placeRows() positions the column by hand and calls relayout() when its height
 * changed; relayout() then stacks body and footer and asks the parent for a new height if needed.
 * Hover and drag are kept in this view, not in the draft.
 */
#include "app/HUD/EditScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/EditorFieldRow.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/WatchActions.h"
#include "app/HUD/WaitingFileRow.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace pelk {

namespace {

// Base points at the interface scale of the window `widget` is in.
double s(const QWidget* widget, double points) { return points * DesignContext::scaleFor(widget); }

// A divider line: exactly 1 point high at every scale.
class EditDivider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(DesignContext::paletteFor(this).divider));
    }
};

} // namespace

// The fields stack; the screen places its rows.
class EditFields : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onResize;
    // Set by placeRows() and reported as the size hint, which is how the scrolling body learns the
    // column's height.
    int contentHeight = 0;

    QSize sizeHint() const override { return QSize(int(std::round(s(this, 520))), contentHeight); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Only a new width calls for new row heights. Height changes come from placeRows() itself,
        // and answering them would start it again.
        if (onResize && event->size().width() != event->oldSize().width())
            onResize();
    }
};

EditScreenView::EditScreenView(HUDState& state, EditActions& edit, ListActions& list, WatchActions& watch,
                               const HUDContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_edit(edit), m_list(list), m_watch(watch), m_context(context)
{
    m_footer = new FooterView(context.strings, context.tooltip, this);
    m_footer->setPerformShortcut(context.performShortcut);
    m_overlay = new DraftDropOverlay(context.strings, this);
    m_overlay->hide();
    connect(&state, &HUDState::draftChanged, this, &EditScreenView::draftChanged);
    connect(&state, &HUDState::attachmentDeleteArmedChanged, this, &EditScreenView::syncAttachments);
    connect(&state, &HUDState::footerMessageChanged, this, &EditScreenView::refreshFooter);
    connect(&state, &HUDState::maxBodyHeightChanged, this, &EditScreenView::relayout);
    connect(&state, &HUDState::fileDragOverDraftChanged, this, &EditScreenView::relayout);
    // A draft may exist before the view does, and no signal would announce it, so the first sync
    // is made by hand.
    draftChanged();
}

EditScreenView::~EditScreenView() = default;

void EditScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::edit, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new EditScreenView(request.state, request.actions.edit, request.actions.list, request.actions.watch,
                                  request.context, request.parent);
    });
}

// Null when no row stands for the field, which callers have to check.
EditorFieldRow* EditScreenView::fieldRow(const Uuid& fieldID) const
{
    const auto found = m_rows.find(fieldID);
    return found == m_rows.end() ? nullptr : found->second;
}

bool EditScreenView::showsAttachments() const
{
    const std::optional<EditDraft>& draft = m_state.draft();
    return draft && (!draft->attachments.empty() || !draft->pendingAttachments.empty());
}

PanelBodyLogic::Request EditScreenView::scrollRequest() const
{
    const std::optional<EditDraft>& draft = m_state.draft();
    return draft ? EditorScreenLogic::editScrollRequest(*draft) : PanelBodyLogic::Request{};
}

// Without a draft the body is taken down and the footer is all that remains. With one, the body is
// made first, since the syncs put their rows into it.
void EditScreenView::draftChanged()
{
    if (!m_state.draft()) {
        if (m_body) {
            // Deleted later rather than at once, because the change can arrive from within a
            // callback of a widget inside the body, which still has to return.
            m_body->deleteLater();
            m_body->hide();
        }
        m_body = nullptr;
        m_stack = nullptr;
        // These lists point at widgets of the body being removed. Emptying them makes the next
        // draft start with new rows and keeps locate() off the old ones.
        m_rows.clear();
        m_order.clear();
        m_attachmentRows.clear();
        m_attachmentIDs.clear();
        m_waitingRows.clear();
        m_waitingKeys.clear();
        m_drag.reset();
        refreshFooter();
        relayout();
        return;
    }
    ensureBody();
    syncRows();
    syncAttachments();
    // Set after the syncs, so that locate() finds rows for the focus it is asked about, including
    // one just added.
    m_body->setRequest(scrollRequest());
    refreshFooter();
}

// Builds the parts that don't depend on the draft's fields, once for as long as a draft stays
// open. Field, attachment and file rows are added by the syncs.
void EditScreenView::ensureBody()
{
    if (m_body)
        return;
    m_body = new PanelBody(m_context.queue, m_state.maxBodyHeight(), false, scrollRequest(), this);
    m_stack = new EditFields;
    m_stack->onResize = [this] { placeRows(); };
    // One builder for both fixed rows; the flag picks the focus they report and the text they
    // write.
    auto makeTextRow = [this](bool keywords) {
        auto* row = new EditorTextRow(m_context.queue, m_stack);
        const EditFocus focus = keywords ? EditFocus::keywords() : EditFocus::title();
        row->field()->setOnTextChange([this, keywords](const QString& text) { writeText(keywords, text); });
        row->field()->setOnFocus([this, focus] { m_edit.setEditFocus(focus); });
        row->field()->setOnCommand(
            [this](const FieldCommand& command) { return m_edit.handleEditFieldCommand(command.selector); });
        // A click on the row beside the text field focuses it too.
        row->setOnClick([this, focus] { m_edit.setEditFocus(focus); });
        return row;
    };
    m_title = makeTextRow(false);
    m_keywords = makeTextRow(true);
    m_divider = new EditDivider(m_stack);
    m_addField = new AddFieldRow(m_context.tooltip, m_context.strings, m_stack);
    m_addField->setOnClick([this] { m_edit.addDraftField(); });
    m_attachmentsDivider = new EditDivider(m_stack);
    m_body->setContent(m_stack, [this](PanelBodyLogic::Target target) { return locate(target); });
    m_body->show();
    // The body is newer than the overlay and would otherwise cover it, as later children lie on
    // top.
    m_overlay->raise();
}

void EditScreenView::writeText(bool keywords, const QString& text)
{
    const std::optional<EditDraft>& draft = m_state.draft();
    if (!draft)
        return;
    const std::string value = text.toStdString();
    // Text equal to the draft's is not an edit: it neither notes an interaction nor updates the
    // draft, so a sync that writes the draft's own text into the field can't cause another.
    if ((keywords ? draft->keywords : draft->title) == value)
        return;
    m_watch.noteInteraction();
    m_state.updateDraft([&](EditDraft& d) { (keywords ? d.keywords : d.title) = value; });
}

// `value` picks the field's value, false its name. The field is looked up by id on every call
// because its place in the list can change; an id that is gone is ignored.
void EditScreenView::writeField(const Uuid& fieldID, bool value, const QString& text)
{
    const std::optional<EditDraft>& draft = m_state.draft();
    if (!draft)
        return;
    const auto found = std::find_if(draft->fields.begin(), draft->fields.end(),
                                    [&](const DraftField& field) { return field.id == fieldID; });
    if (found == draft->fields.end())
        return;
    const std::string written = text.toStdString();
    if ((value ? found->value : found->name) == written)
        return;
    // The iterator belongs to the read-only view of the draft; an index works on the reference
    // handed to the update as well.
    const auto index = std::size_t(found - draft->fields.begin());
    m_watch.noteInteraction();
    m_state.updateDraft([&](EditDraft& d) { (value ? d.fields[index].value : d.fields[index].name) = written; });
}

// Needs a draft. Joins the field's data with the hover and drag state of this view, so it has to
// be called again whenever one of those changes for the row.
void EditScreenView::fillFieldRow(EditorFieldRow& row, const DraftField& field)
{
    const EditDraft& draft = *m_state.draft();
    EditorFieldRow::Inputs in;
    in.field = field;
    in.nameFocused = draft.focus == EditFocus::fieldName(field.id);
    in.valueFocused = draft.focus == EditFocus::fieldValue(field.id);
    in.hovered = m_hoveredField == field.id;
    in.lifted = m_drag && m_drag->id == field.id;
    row.setInputs(in);
}

// Needs a draft and a built body. Reuses the row of each field it already knows, makes rows for
// new ones and removes the rest, which leaves the text field someone is typing in alive.
void EditScreenView::syncRows()
{
    const EditDraft& draft = *m_state.draft();
    const QString title = QString::fromStdString(draft.title);
    m_title->setRow(m_context.strings.say("fieldTitle"), m_context.strings.say("fieldTitlePlaceholder"), title,
                    draft.focus == EditFocus::title());
    // The callback compares with the draft as it is when called, so a request overtaken by another
    // focus change can be given up.
    m_title->field()->requestFocus(draft.focus == EditFocus::title(),
                                   [this] { return m_state.draft() && m_state.draft()->focus == EditFocus::title(); });
    m_keywords->setRow(m_context.strings.say("fieldKeywords"), m_context.strings.say("fieldKeywordsPlaceholder"),
                       QString::fromStdString(draft.keywords), draft.focus == EditFocus::keywords());
    m_keywords->field()->requestFocus(draft.focus == EditFocus::keywords(), [this] {
        return m_state.draft() && m_state.draft()->focus == EditFocus::keywords();
    });

    // Collects the rows still in use; what stays behind in m_rows afterwards belongs to deleted
    // fields.
    std::unordered_map<Uuid, EditorFieldRow*> kept;
    m_order.clear();
    for (const DraftField& field : draft.fields) {
        // If an id occurs twice, the first field gets the row and the second is passed over, so
        // one row is never entered twice in m_order.
        if (kept.contains(field.id))
            continue;
        EditorFieldRow* row = fieldRow(field.id);
        if (!row) {
            row = new EditorFieldRow(m_context.queue, m_context.tooltip, m_context.strings, m_stack);
            const Uuid id = field.id;
            // The id and focus are captured by value, as the field they came from may be moved or
            // deleted during the row's life.
            auto stillFocused = [this](EditFocus focus) {
                return [this, focus] { return m_state.draft() && m_state.draft()->focus == focus; };
            };
            EditorFieldRow::Callbacks callbacks;
            callbacks.nameChanged = [this, id](const QString& text) { writeField(id, false, text); };
            callbacks.valueChanged = [this, id](const QString& text) { writeField(id, true, text); };
            callbacks.focused = [this, id](bool value) {
                m_edit.setEditFocus(value ? EditFocus::fieldValue(id) : EditFocus::fieldName(id));
            };
            callbacks.command = [this](FieldCommand::Selector selector) {
                return m_edit.handleEditFieldCommand(selector);
            };
            callbacks.copySensitive = [this](const QString& text) { m_list.copyText(text, true); };
            // The row is captured too, to read its present inputs at the time of the click and not
            // those of its creation.
            callbacks.badgeClicked = [this, id, row](EditorFieldRow::Badge badge) {
                // The badges act on the focused field: focus this one first.
                if (!row->inputs().isFocused())
                    m_edit.setEditFocus(EditFocus::fieldName(id));
                switch (badge) {
                case EditorFieldRow::Badge::type:
                    m_edit.cycleDraftFieldType(1);
                    break;
                case EditorFieldRow::Badge::sensitive:
                    m_edit.toggleDraftSensitive();
                    break;
                case EditorFieldRow::Badge::favorite:
                    m_list.toggleFavoriteSelection(false);
                    break;
                }
            };
            callbacks.hover = [this, id](bool inside) { setHovered(id, inside); };
            callbacks.dragChanged = [this, id](double distance) { dragChanged(id, distance); };
            callbacks.dragEnded = [this, id](double distance) { dragEnded(id, distance); };
            callbacks.nameStillFocused = stillFocused(EditFocus::fieldName(id));
            callbacks.valueStillFocused = stillFocused(EditFocus::fieldValue(id));
            row->setCallbacks(std::move(callbacks));
            row->show();
        }
        // Done for old and new rows alike: callbacks are set once, inputs on every sync.
        fillFieldRow(*row, field);
        kept.emplace(field.id, row);
        m_order.push_back(field.id);
    }
    for (auto& [id, row] : m_rows)
        if (!kept.contains(id))
            row->deleteLater(), row->hide();
    // m_rows must be replaced before placeRows(), which looks up every id of m_order with at() and
    // would throw for a missing one.
    m_rows = std::move(kept);
    placeRows();
}

// Also called directly when the armed attachment changes, which can happen with no draft or body,
// hence the check.
void EditScreenView::syncAttachments()
{
    const std::optional<EditDraft>& draft = m_state.draft();
    if (!draft || !m_stack)
        return;
    std::vector<Uuid> ids;
    for (const StashAttachment& attachment : draft->attachments)
        ids.push_back(attachment.id);
    // Compares ids in order, so adding, removing or reordering rebuilds the rows, while a mere
    // change of focus or arming only refreshes their inputs below.
    if (ids != m_attachmentIDs) {
        for (AttachmentRowView* row : m_attachmentRows)
            row->deleteLater(), row->hide();
        m_attachmentRows.clear();
        for (const Uuid& id : ids) {
            auto* row = new AttachmentRowView(AttachmentRowView::environmentOf(m_context), m_stack);
            AttachmentRowView::Callbacks callbacks;
            callbacks.onSelect = [this, id] { m_edit.setEditFocus(EditFocus::attachment(id)); };
            callbacks.onDiscard = [this, id] {
                m_edit.setEditFocus(EditFocus::attachment(id));
                m_edit.deleteDraftAttachment(id);
            };
            callbacks.onDragging = [this](bool dragging) { m_list.setDraggingOut(dragging); };
            row->setCallbacks(std::move(callbacks));
            row->show();
            m_attachmentRows.push_back(row);
        }
        m_attachmentIDs = ids;
    }
    // The rows were made from the same ids in the same order, so index i names the same attachment
    // in both lists.
    for (std::size_t i = 0; i < m_attachmentRows.size(); ++i) {
        const StashAttachment& attachment = draft->attachments[i];
        AttachmentRowInputs in;
        in.isSelected = draft->focus == EditFocus::attachment(attachment.id);
        in.hasDiscard = true;
        in.isDiscardArmed = m_state.attachmentDeleteArmed() == attachment.id;
        m_attachmentRows[i]->setAttachment(attachment, in);
    }

    std::vector<std::string> keys;
    for (const PendingAttachment& file : draft->pendingAttachments)
        keys.push_back(file.sourceURL.string());
    // Waiting files have their path as key. Rows are rebuilt when the list of paths changes and
    // left alone otherwise.
    if (keys != m_waitingKeys) {
        for (WaitingFileRow* row : m_waitingRows)
            row->deleteLater(), row->hide();
        m_waitingRows.clear();
        const auto thumbnails = std::dynamic_pointer_cast<AttachmentThumbnails>(m_context.store.thumbnails());
        for (const PendingAttachment& file : draft->pendingAttachments) {
            auto* row = new WaitingFileRow(
                m_context.strings, RowLook::of(this), file, [this, file] { m_edit.removeWaitingFile(file); },
                WaitingFileRow::Thumbnails{m_context.queue, m_context.thumbnailPool, thumbnails}, m_stack);
            row->show();
            m_waitingRows.push_back(row);
        }
        m_waitingKeys = std::move(keys);
    }
    m_attachmentsDivider->setVisible(showsAttachments());
    // Needed even when no row was rebuilt, since the divider and its space come and go with
    // showsAttachments().
    placeRows();
}

// Enter and leave may come in either order. Moving from A to B with B's enter first sets B, and
// the later leave of A then changes nothing.
void EditScreenView::setHovered(const Uuid& fieldID, bool inside)
{
    const std::optional<Uuid> before = m_hoveredField;
    if (inside)
        m_hoveredField = fieldID;
    else if (m_hoveredField == fieldID)
        // A newer hover of another row stays.
        m_hoveredField.reset();
    if (before == m_hoveredField || !m_state.draft())
        return;
    // Two rows at most can look different now, the one left and the one entered, so only those are
    // filled again.
    for (const DraftField& field : m_state.draft()->fields)
        if ((before == field.id || m_hoveredField == field.id) && fieldRow(field.id))
            fillFieldRow(*fieldRow(field.id), field);
}

void EditScreenView::dragChanged(const Uuid& fieldID, double distance)
{
    // m_drag is empty just at the first step of a drag, so the disarming happens once per drag.
    if (!m_drag)
        m_state.disarm();
    m_drag = EditorScreenLogic::FieldDrag{fieldID, distance};
    // The row's inputs change once, when it is lifted; later steps only alter the distance, which
    // placeRows() turns into positions.
    if (EditorFieldRow* row = fieldRow(fieldID); row && !row->inputs().lifted && m_state.draft())
        for (const DraftField& field : m_state.draft()->fields)
            if (field.id == fieldID)
                fillFieldRow(*row, field);
    placeRows();
}

// Order matters here. The drag is cleared first so that the row is filled as no longer lifted, and
// the move is worked out from the distance passed in and the last known heights.
void EditScreenView::dragEnded(const Uuid& fieldID, double distance)
{
    m_drag.reset();
    std::optional<std::pair<int, int>> move;
    if (m_state.draft()) {
        move = EditorScreenLogic::fieldMove(m_state.draft()->fields, {fieldID, distance}, m_fieldHeights,
                                            DesignContext::scaleFor(this));
        for (const DraftField& field : m_state.draft()->fields)
            if (field.id == fieldID && fieldRow(fieldID))
                fillFieldRow(*fieldRow(fieldID), field);
    }
    placeRows();
    // Comes last because moving a field changes the draft, while `move` was computed for the order
    // before it. Without a move the rows are simply back in place.
    if (move)
        m_edit.moveDraftField(move->first, move->second);
}

// Runs down the column with `y` as the next free position. At scale 1 and width 520 the rows start
// at 14, are 492 wide and begin 10 from the top.
void EditScreenView::placeRows()
{
    if (!m_stack || !m_state.draft())
        return;
    const std::vector<DraftField>& fields = m_state.draft()->fields;
    // Before its first layout the column has no width; the base width of 520 gives usable heights
    // until the real one arrives.
    const int width = m_stack->width() > 0 ? m_stack->width() : int(std::round(s(this, 520)));
    const double side = s(this, 14);
    const double inner = std::max(0.0, width - 2 * side);
    const double spacing = s(this, 2);
    double y = s(this, 10);
    auto place = [&](QWidget* widget, double height) {
        // Fractions are rounded outwards to whole pixels, so a row is not cut at a scale such as
        // 1.25.
        widget->setGeometry(QRectF(side, y, inner, height).toAlignedRect());
        y += height + spacing;
    };
    auto divider = [&](QWidget* line) {
        // 5 of space around a line of exactly 1 point.
        y += s(this, 5);
        line->setGeometry(QRectF(side, y, inner, 1).toRect());
        // The 1 is not scaled. At scale 1 a divider takes 5 + 1 + 5 and the usual spacing of 2, so
        // 13 in all.
        y += 1 + s(this, 5) + spacing;
    };
    place(m_title, m_title->sizeHint().height());
    place(m_keywords, m_keywords->sizeHint().height());
    divider(m_divider);
    // New heights are gathered apart and swapped in after the loop, so each fieldOffset() call of
    // one pass sees the same set.
    EditorScreenLogic::FieldHeights heights;
    for (int i = 0; i < int(m_order.size()); ++i) {
        EditorFieldRow* row = m_rows.at(m_order[std::size_t(i)]);
        const double height = row->heightForWidth(int(inner));
        heights[m_order[std::size_t(i)]] = height;
        const double offset =
            EditorScreenLogic::fieldOffset(i, fields, m_drag, m_fieldHeights, DesignContext::scaleFor(this));
        // The offset shifts what is shown but is not added to `y`, so a drag leaves the column's
        // height and the rows below the fields where they are.
        row->setGeometry(QRectF(side, y + offset, inner, height).toAlignedRect());
        y += height + spacing;
    }
    m_fieldHeights = std::move(heights);
    if (m_drag)
        if (EditorFieldRow* lifted = fieldRow(m_drag->id))
            lifted->raise();
    place(m_addField, m_addField->sizeHint().height());
    if (showsAttachments()) {
        divider(m_attachmentsDivider);
        for (AttachmentRowView* row : m_attachmentRows)
            place(row, row->sizeHint().height());
        for (WaitingFileRow* row : m_waitingRows)
            place(row, row->sizeHint().height());
    }
    // The last row added a spacing that nothing follows, so it is taken off again: a row ending at
    // 200 leaves y at 202 and a total of 202 - 2 + 10 = 210.
    const int total = int(std::ceil(y - spacing + s(this, 10)));
    // Acting only on a changed height ends the circle of placing, measuring and resizing. The body
    // measures before relayout() reads its size hint.
    if (m_stack->contentHeight != total) {
        m_stack->contentHeight = total;
        m_stack->setMinimumHeight(total);
        m_stack->updateGeometry();
        m_body->measure();
        relayout();
    }
}

// Tells the body where a scroll target lies, in the column's coordinates. Name and value share one
// row, so a match on a field returns the whole row; an unknown target returns nothing.
std::optional<QRectF> EditScreenView::locate(PanelBodyLogic::Target target) const
{
    const std::optional<EditDraft>& draft = m_state.draft();
    if (!draft)
        return std::nullopt;
    auto rectOf = [](const QWidget* widget) { return std::optional<QRectF>(QRectF(widget->geometry())); };
    if (target == EditorScreenLogic::scrollTarget(EditFocus::title()))
        return rectOf(m_title);
    if (target == EditorScreenLogic::scrollTarget(EditFocus::keywords()))
        return rectOf(m_keywords);
    for (const auto& [id, row] : m_rows)
        if (target == EditorScreenLogic::scrollTarget(EditFocus::fieldName(id)))
            return rectOf(row);
    for (std::size_t i = 0; i < m_attachmentRows.size() && i < m_attachmentIDs.size(); ++i)
        if (target == EditorScreenLogic::scrollTarget(EditFocus::attachment(m_attachmentIDs[i])))
            return rectOf(m_attachmentRows[i]);
    return std::nullopt;
}

void EditScreenView::refreshFooter()
{
    const std::optional<EditDraft>& draft = m_state.draft();
    m_footer->setContent(
        EditorScreenLogic::editFooterKey(m_context.strings, draft ? std::optional(draft->focus) : std::nullopt),
        QStringLiteral("esc"), m_state.footerMessage(),
        FooterAction{m_context.strings.say("saveAction"), QStringLiteral("Ctrl+\u21A9"),
                     [this] { m_edit.commitEdit(); }});
    // A new message can change the footer's height, so the view is laid out again.
    relayout();
}

// Without a body the height is the footer's alone.
int EditScreenView::heightForWidth(int width) const
{
    return (m_body ? m_body->sizeHint().height() : 0) + m_footer->heightForWidth(width);
}

QSize EditScreenView::sizeHint() const
{
    const int w = width() > 0 ? width() : int(std::round(s(this, 520)));
    return QSize(w, heightForWidth(w));
}

void EditScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Puts the body at the top with the footer directly below it, using the same heights
// heightForWidth() adds up.
void EditScreenView::relayout()
{
    const int w = width();
    int y = 0;
    if (m_body) {
        // The limit is passed on first, since the size hint read next depends on it.
        m_body->setMaxHeight(m_state.maxBodyHeight());
        const int h = m_body->sizeHint().height();
        m_body->setGeometry(0, 0, w, h);
        y = h;
    }
    // The overlay covers the scroll area only, never the footer.
    m_overlay->setVisible(m_body && m_state.fileDragOverDraft());
    m_overlay->setGeometry(0, 0, w, y);
    m_overlay->raise();
    const int footer = m_footer->heightForWidth(w);
    m_footer->setGeometry(0, y, w, footer);
    // Asks the parent for another height only when the present one doesn't fit; the resize that
    // follows comes back here and then finds them equal.
    if (height() != y + footer)
        updateGeometry();
}

} // namespace pelk
