/*
 * Shows the open card as a stack of field and attachment entries, or as one large image, and lets
 * the rows of the scratch card be dragged into a new order. beforeBuild() reads the card into
 * m_shown, which the methods that count, make, reuse and fill rows all share, so it has to run
 * before them. Row callbacks first select their row and then run an action on the selection. A
 * drag lives in m_drag from the first lift() until drop(), a cancel or a rebuild, and the row
 * offsets are derived from it.
 */
#include "app/HUD/CardScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/PanelButton.h"
#include "app/Design/Widgets/QuietButton.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/RowDragFilter.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/SoleImageView.h"
#include "app/HUD/State/CardScreenLogic.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/WidgetHeight.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include "core/Attachments/AttachmentStore.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace pelk {

// One note under a field: the replaced text, Restore and Dismiss.
class OverwrittenNote : public QWidget {
public:
    OverwrittenNote(const Strings& strings, const QString& text, std::function<void()> restore,
                    std::function<void()> dismiss, QWidget* parent)
        : QWidget(parent), m_text(text)
    {
        const RowLook look = RowLook::of(this);
        m_restore = new PanelButton(strings.say("syncOverwrittenRestore"), PanelButtonStyle{false, true}, this);
        m_dismiss = new QuietButton(strings.say("syncOverwrittenDismiss"), this);
        m_dismiss->setFont(RowPainting::font(look.style(10, TextWeight::medium)));
        // Copies: the action may rebuild the screen, and this note with it.
        connect(m_restore, &QAbstractButton::clicked, this, [restore = std::move(restore)] { restore(); });
        connect(m_dismiss, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] { dismiss(); });
    }

    QAbstractButton* restoreButton() const { return m_restore; }
    QAbstractButton* dismissButton() const { return m_dismiss; }
    const QString& text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const RowLook look = RowLook::of(this);
        const double textHeight = textRect(width).height();
        // The taller of text and buttons sets the height, with 4 units above and below: at scale
        // 1, text 26 high beside buttons 20 high gives 34.
        const double buttons = std::max(m_restore->sizeHint().height(), m_dismiss->sizeHint().height());
        return int(std::ceil(std::max(textHeight, buttons) + 2 * look.scaled(4)));
    }
    QSize sizeHint() const override { return QSize(480, heightForWidth(480)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const RowLook look = RowLook::of(this);
        const QSize dismiss = m_dismiss->sizeHint();
        const QSize restore = m_restore->sizeHint();
        const int right = width() - int(std::round(look.scaled(12)));
        // Placed from the right edge inwards. Dismiss goes first because the place of Restore is
        // read from its x().
        m_dismiss->setGeometry(right - dismiss.width(), (height() - dismiss.height()) / 2, dismiss.width(),
                               dismiss.height());
        m_restore->setGeometry(m_dismiss->x() - int(std::round(look.scaled(8))) - restore.width(),
                               (height() - restore.height()) / 2, restore.width(), restore.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        RowText text = style();
        const QRectF box = textRect(width());
        // textRect() starts at the top, so the text is moved to the middle here, for when the
        // buttons are taller.
        RowPainting::paintText(painter, text,
                               QRectF(box.left(), (height() - box.height()) / 2, box.width(), box.height()), palette);
    }

private:
    RowText style() const
    {
        const RowLook look = RowLook::of(this);
        return RowLook::text(m_text, look.style(10, TextWeight::regular, true), &Palette::accent, 0, TextElide::none);
    }

    QRectF textRect(int width) const
    {
        const RowLook look = RowLook::of(this);
        // The two gaps are the one between the buttons and the one between text and Restore. At
        // scale 1, a width of 480 with buttons 60 and 50 wide leaves 480 - 24 - 126 = 330 for the
        // text.
        const double buttons = m_restore->sizeHint().width() + m_dismiss->sizeHint().width() + 2 * look.scaled(8);
        const double w = std::max(1.0, width - 2 * look.scaled(12) - buttons);
        const QFontMetricsF metrics(RowPainting::font(style().style));
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, m_text);
        // Empty text still takes the height of one line.
        return QRectF(look.scaled(12), 0, w, std::max(bounds.height(), metrics.height()));
    }

    QString m_text;
    PanelButton* m_restore;
    QuietButton* m_dismiss;
};

// An entry of the stack: a field row with its notes, or an attachment row.
// Lifted, it draws the lifted plate behind its row and casts the shadow.
class CardEntry : public QWidget {
public:
    // `kind` is the row kind it was made for, `scratch` whether on the
    // scratch card (whose rows are dragged into a new order).
    CardEntry(QWidget* row, std::size_t kind, bool scratch, QWidget* parent)
        : QWidget(parent), m_row(row), m_kind(kind), m_scratch(scratch)
    {
        // The row may be made without a parent; from here on the entry owns it.
        m_row->setParent(this);
    }

    QWidget* row() const { return m_row; }
    std::size_t kind() const { return m_kind; }
    bool scratch() const { return m_scratch; }
    const std::vector<OverwrittenNote*>& notes() const { return m_notes; }

    // Takes over the new notes and lays the entry out again. The entry's own height may change
    // with them, and placing the entry in the stack is left to the caller.
    void setNotes(std::vector<OverwrittenNote*> notes)
    {
        // Deleted later and not at once, because a click on a note's own button may be what led
        // here, and that button is then still handling its signal.
        for (OverwrittenNote* note : m_notes)
            note->deleteLater();
        m_notes = std::move(notes);
        for (OverwrittenNote* note : m_notes) {
            note->setParent(this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            note->show();
        }
        place();
    }

    void setLifted(bool lifted)
    {
        // Called for each step of a drag, so an unchanged state returns before the shadow is set
        // again.
        if (lifted == m_lifted)
            return;
        m_lifted = lifted;
        RowPainting::setLiftShadow(*this, lifted, DesignContext::paletteFor(this));
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Adds up the same heights that place() stacks; the two must stay in step, or the last
        // note is cut off or leaves a gap.
        int height = heightAtWidth(*m_row, width);
        for (const OverwrittenNote* note : m_notes)
            height += note->heightForWidth(width);
        return height;
    }
    QSize sizeHint() const override { return QSize(508, heightForWidth(508)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override
    {
        // Only the backing is painted here. The row is a child widget and so draws itself on top.
        if (!m_lifted)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RowPainting::paintLiftedBacking(painter, RowLook::of(this), QRectF(rect()), DesignContext::paletteFor(this));
    }

private:
    void place()
    {
        const int w = width();
        int y = heightAtWidth(*m_row, w);
        m_row->setGeometry(0, 0, w, y);
        for (OverwrittenNote* note : m_notes) {
            const int h = note->heightForWidth(w);
            note->setGeometry(0, y, w, h);
            y += h;
        }
    }

    QWidget* m_row;
    // Both are fixed when the entry is made. reusesRow() compares them with the row to be shown,
    // and the casts in fillRow() rely on the kind.
    std::size_t m_kind;
    bool m_scratch;
    std::vector<OverwrittenNote*> m_notes;
    bool m_lifted = false;
};

CardScreenView::CardScreenView(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context,
                               QWidget* parent)
    : ListScreen(state, actions, context, parent), m_panel(panel)
{
    // These change what the existing rows show and not which rows there are, so filling them again
    // is enough.
    for (auto signal : {&HUDState::revealedFieldIDsChanged, &HUDState::fieldDeleteArmedChanged,
                        &HUDState::attachmentDeleteArmedChanged})
        connect(&state, signal, this, &CardScreenView::refill);
    connect(&state, &HUDState::openCardIDChanged, this, &CardScreenView::rebuild);
    // The notes change the entries' heights; the card its layout.
    connect(&m_context.store, &Store::overwrittenChanged, this, &CardScreenView::rebuild);
    connect(&m_context.store, &Store::liveCardsChanged, this, &CardScreenView::rebuild);
    m_intakeLine = new IntakeProgressLine(m_context.activities, m_context.strings, this);
    connect(&m_context.activities, &AttachmentActivities::itemsChanged, this, &CardScreenView::updateIntake);
    // Set before the first rebuild(), since bodyMaxHeight() reads it, and it is also what
    // updateIntake() compares later reports with.
    m_hasIntake = AttachmentActivities::hasIntake(m_context.activities.items());
    m_intakeLine->setVisible(m_hasIntake);
    setBelowBody(m_intakeLine);
    rebuild();
}

void CardScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::card, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new CardScreenView(request.state, request.actions.list, request.actions.panel, request.context,
                                  request.parent);
    });
}

void CardScreenView::updateIntake()
{
    const bool has = AttachmentActivities::hasIntake(m_context.activities.items());
    // Progress reports of a running intake change nothing here.
    if (has == m_hasIntake)
        return;
    m_hasIntake = has;
    ++m_intakeChanges;
    m_intakeLine->setVisible(has);
    relayout();
}

double CardScreenView::bodyMaxHeight() const
{
    const RowLook look = RowLook::of(this);
    // Gives up 26 units to the intake line while it shows: at scale 1, a limit of 400 becomes 374.
    // A limit smaller than the line gives 0.
    return std::max(0.0, m_state.maxBodyHeight() - (m_hasIntake ? look.scaled(26) : 0));
}

CardScreenView::Shown CardScreenView::shown() const
{
    Shown shown;
    shown.card = m_panel.openCard();
    // With no open card the other fields keep their defaults, and entryCount() reports an empty
    // stack.
    if (!shown.card)
        return shown;
    shown.isScratch = shown.card->id == StashCard::scratchID();
    shown.soleImage = CardScreenLogic::showsSoleImage(*shown.card);
    // Negative when the state's rows hold none for this image. The image then takes the index just
    // past the last row.
    if (shown.soleImage)
        shown.soleRow = CardScreenLogic::soleImageRow(m_state.rows(), shown.card->soleImage()->id);
    return shown;
}

void CardScreenView::beforeBuild()
{
    // The card is read once for the whole stack.
    m_shown = shown();
    // A drag names its row by index, and after a rebuild that index may stand for another row.
    m_drag.reset();
    setRequestDragging(false);
}

std::size_t CardScreenView::entryCount() const
{
    if (!m_shown.card)
        return 0;
    // With three rows and an image that is not among them, the count is 4 and the image sits at
    // index 3.
    const std::size_t rows = m_state.rows().size();
    // An image without a row still shows, after the rows.
    return m_shown.soleImage && m_shown.soleRow < 0 ? rows + 1 : rows;
}

QWidget* CardScreenView::soleImage() const
{
    if (!m_shown.soleImage)
        return nullptr;
    return rowView(m_shown.soleRow >= 0 ? std::size_t(m_shown.soleRow) : m_state.rows().size());
}

QWidget* CardScreenView::row(std::size_t index) const
{
    // Gives null both for an index without a view and for the sole image, which is not wrapped in
    // an entry.
    auto* entry = dynamic_cast<CardEntry*>(rowView(index));
    return entry ? entry->row() : nullptr;
}

QWidget* CardScreenView::makeRow(std::size_t index, QWidget* parent)
{
    if (m_shown.soleImage) {
        const std::size_t at = m_shown.soleRow >= 0 ? std::size_t(m_shown.soleRow) : m_state.rows().size();
        // Beside a sole image the other rows get no view, so code that asks for a row's view must
        // expect null.
        if (index != at)
            return nullptr;
        return new SoleImageView(AttachmentRowView::environmentOf(m_context), m_context.tooltip, parent);
    }
    const std::size_t kind = m_state.rows().kindAt(index);
    const int i = int(index);
    if (kind == HUDRowList::kindOf<HUDRow::Field>()) {
        auto* field = new FieldRowView(m_context.strings, m_context.selectionGroup);
        field->setActionTooltip(&m_context.tooltip);
        auto* entry = new CardEntry(field, kind, m_shown.isScratch, parent);
        // Dragging is wired up when the field is made and not when it is filled, so an entry made
        // for another card cannot serve the scratch card, nor the reverse.
        if (m_shown.isScratch) {
            field->setReorderable(true);
            RowDragFilter::Callbacks drag;
            drag.changed = [this, i](double distance) { lift(i, distance); };
            drag.ended = [this, i](double distance) { drop(i, distance); };
            drag.cancelled = [this] { setDrag(std::nullopt); };
            auto* filter = new RowDragFilter(*field, *rowSpace(), RowLook::of(this).scaled(4), std::move(drag));
            // Only a press on the handle may start a drag. The area is worked out from the field's
            // geometry when asked, so it follows a resize.
            filter->setPressArea([field](QPointF point) { return field->geometryNow().handle.contains(point); });
        }
        return entry;
    }
    if (kind == HUDRowList::kindOf<HUDRow::Attachment>()) {
        // An attachment on the scratch card gets its drag callbacks in fillRow(), with the others.
        return new CardEntry(new AttachmentRowView(AttachmentRowView::environmentOf(m_context)), kind,
                             m_shown.isScratch, parent);
    }
    return nullptr;
}

bool CardScreenView::reusesRow(QWidget& view, std::size_t index) const
{
    // A field or attachment entry takes the same kind of row at its index
    // (a scratch row's drag knows its index), filled again. A card opened or
    // saved is made while the state still holds the rows of the screen
    // before, and its own rows come right after: they fill the same views
    // instead of making every row twice.
    if (m_shown.soleImage)
        return false;
    // A sole image left from the card before is no CardEntry, so the cast gives null and the view
    // is not reused.
    const auto* entry = dynamic_cast<const CardEntry*>(&view);
    return entry && entry->kind() == m_state.rows().kindAt(index) && entry->scratch() == m_shown.isScratch;
}

void CardScreenView::fillSoleImage(QWidget& view)
{
    const auto image = m_shown.card->soleImage();
    if (!image)
        return;
    const int at = m_shown.soleRow;
    SoleImageView::Inputs in;
    in.image = *image;
    const auto& store = m_context.store.attachments();
    // Without an attachment store the image is not reported as missing.
    in.isMissing = store && store->isMissing(image->id);
    in.isSelected = at >= 0 && at == m_state.selectedIndex();
    in.isDiscardArmed = m_state.attachmentDeleteArmed() == image->id;
    SoleImageView::Callbacks callbacks;
    callbacks.onDragging = [this](bool dragging) { m_actions.setDraggingOut(dragging); };
    // An image without a row cannot be selected, and opening and discarding act on the selection,
    // so only dragging it out is offered.
    if (at >= 0) {
        callbacks.onSelect = [this, at] { m_actions.select(at); };
        callbacks.onOpen = [this, at] {
            m_actions.select(at);
            m_actions.openSelectedAttachment();
        };
        callbacks.onDiscard = [this, at] {
            m_actions.select(at);
            m_actions.deleteSelectedAttachment();
        };
    }
    // The cast holds because makeRow() makes nothing else while a sole image shows, and
    // reusesRow() then refuses older views.
    static_cast<SoleImageView&>(view).setContent(in, std::move(callbacks));
}

void CardScreenView::fillRow(QWidget& view, std::size_t index)
{
    if (m_shown.soleImage) {
        fillSoleImage(view);
        return;
    }
    auto& entry = static_cast<CardEntry&>(view);
    // A row filled in the middle of a drag has to keep its lifted look.
    entry.setLifted(m_drag && m_drag->index == int(index));
    const HUDRow value = m_state.rows().at(index);
    const int i = int(index);
    const bool selected = i == m_state.selectedIndex();
    // Builds a callback that selects row i and then runs the given operation. The order matters,
    // as these operations take no row and work on the selection. The index is copied, since the
    // callback outlives this call.
    auto then = [this, i](void (ListActions::*operation)()) {
        return [this, i, operation] {
            m_actions.select(i);
            (m_actions.*operation)();
        };
    };
    if (const auto* field = std::get_if<HUDRow::Field>(&value.value)) {
        FieldRowInputs in;
        in.field = field->field;
        in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
        in.isSelected = selected;
        // A field that is not sensitive counts as revealed; a sensitive one needs its id among the
        // revealed.
        in.isRevealed = !field->field.isSensitive || m_state.isRevealed(field->field.id);
        in.singleLine = false;
        in.isDiscardArmed = m_state.fieldDeleteArmed() == field->field.id;
        FieldRowView::Callbacks callbacks;
        callbacks.onReveal = then(&ListActions::revealSelectedField);
        callbacks.onDiscard = then(&ListActions::deleteSelectedField);
        // Fields on the scratch card get no favorite callback. It is written out here because
        // then() takes only operations without arguments.
        if (!m_shown.isScratch)
            callbacks.onToggleFavorite = [this, i] {
                m_actions.select(i);
                m_actions.toggleFavoriteSelection(false);
            };
        callbacks.onPopOut = then(&ListActions::popOutSelection);
        // The field is copied into the callback because `field` points into `value`, which ends
        // with this call. The copy is passed on only when the text came from the value; otherwise
        // the pointer is null.
        callbacks.onCopySelection = [this, copied = field->field](const QString& text, bool fromValue) {
            copySelectedText(m_context.strings, m_actions, m_panel, text, fromValue ? &copied : nullptr,
                             m_context.onboarding);
        };
        callbacks.onSelect = [this, i] { m_actions.select(i); };
        callbacks.onActivate = then(&ListActions::activateSelection);
        callbacks.performShortcut = m_context.performShortcut;
        static_cast<FieldRowView*>(entry.row())->setContent(in, std::move(callbacks));

        std::vector<OverwrittenNote*> notes;
        const auto& overwritten = m_context.store.overwritten();
        // One field can have several replaced texts, and each gets its own note. The callbacks
        // hold copies, as restoring or dismissing may change the store's list that the loop reads.
        if (const auto found = overwritten.find(field->field.id); found != overwritten.end())
            for (const Store::Overwritten& note : found->second)
                notes.push_back(new OverwrittenNote(
                    m_context.strings, CardScreenLogic::noteText(m_context.strings, field->field.isSensitive, note),
                    [this, note] { m_actions.restoreOverwritten(note); },
                    [this, note] { m_actions.dismissOverwritten(note); }, &entry));
        // Also runs when only old notes exist, to remove them. With none before and none now, the
        // layout is spared.
        if (!notes.empty() || !entry.notes().empty())
            entry.setNotes(std::move(notes));
    } else if (const auto* attachment = std::get_if<HUDRow::Attachment>(&value.value)) {
        AttachmentRowInputs in;
        in.isSelected = selected;
        in.showsDivider = true;
        in.largeImageThumbnail = !m_shown.isScratch;
        in.isDiscardArmed = m_state.attachmentDeleteArmed() == attachment->attachment.id;
        AttachmentRowView::Callbacks callbacks;
        callbacks.onSelect = [this, i] { m_actions.select(i); };
        callbacks.onOpen = then(&ListActions::openSelectedAttachment);
        callbacks.onDiscard = then(&ListActions::deleteSelectedAttachment);
        callbacks.onDragging = [this](bool dragging) { m_actions.setDraggingOut(dragging); };
        // Uses the same lift() and drop() as the fields, so both kinds of row can be dragged past
        // each other.
        if (m_shown.isScratch) {
            DragReorder reorder;
            reorder.changed = [this, i](double distance) { lift(i, distance); };
            reorder.ended = [this, i](double distance) { drop(i, distance); };
            reorder.cancelled = [this] { setDrag(std::nullopt); };
            callbacks.reorder = std::move(reorder);
        }
        auto* row = static_cast<AttachmentRowView*>(entry.row());
        row->setCallbacks(std::move(callbacks));
        row->setAttachment(attachment->attachment, in);
    }
}

QString CardScreenView::footerLeading() const
{
    // Kept in a local because in.selected points into it, and it has to last until the footer text
    // is made.
    const std::optional<HUDRow> selected = m_state.selectedRow();
    CardScreenLogic::FooterInputs in;
    in.hasOpenCard = m_panel.openCard() != nullptr;
    // hasOpenCard is tested first, so the id is not read through a null card.
    in.isScratch = in.hasOpenCard && m_panel.openCard()->id == StashCard::scratchID();
    in.selected = selected ? &*selected : nullptr;
    in.clearing = m_actions.clipboardClearing();
    return CardScreenLogic::footerLeading(m_context.strings, in);
}

QString CardScreenView::footerTrailing() const
{
    const std::optional<HUDRow> selected = m_state.selectedRow();
    return CardScreenLogic::footerTrailing(m_context.strings, selected ? &*selected : nullptr);
}

// Gives the row heights to ReorderWalk, with no value for a negative index or a row without a
// view.
ReorderWalk::Heights CardScreenView::spans() const
{
    return [this](int index) -> std::optional<double> {
        if (index < 0 || !rowView(std::size_t(index)))
            return std::nullopt;
        return double(rowHeight(std::size_t(index)));
    };
}

double CardScreenView::rowOffset(std::size_t index) const
{
    if (!m_drag)
        return 0;
    // The range spans all the rows while the drag is shown; only drop() holds the move to the
    // scratch section.
    return ReorderWalk::offset(int(index), m_drag, ReorderWalk::Range{0, int(m_state.rows().size())}, spans());
}

std::optional<std::size_t> CardScreenView::liftedRow() const
{
    if (!m_drag)
        return std::nullopt;
    return std::size_t(m_drag->index);
}

void CardScreenView::setDrag(std::optional<ReorderWalk::Drag> drag)
{
    // Both the row that was lifted and the one that is now need an update. Going from row 2 to no
    // drag, `after` is empty and equals no index, so entry 2 is lowered; while the same row stays
    // lifted, setLifted() finds nothing to change.
    const std::optional<int> before = m_drag ? std::optional(m_drag->index) : std::nullopt;
    m_drag = drag;
    const std::optional<int> after = m_drag ? std::optional(m_drag->index) : std::nullopt;
    for (std::optional<int> index : {before, after})
        if (index)
            if (auto* entry = dynamic_cast<CardEntry*>(rowView(std::size_t(*index))))
                entry->setLifted(after == *index);
    setRequestDragging(m_drag.has_value());
    // The offsets come from m_drag, so the rows are placed again after each change to it.
    placeRows();
}

void CardScreenView::lift(int index, double distance)
{
    // Only the first step of a drag selects the row and disarms. Later steps change the distance
    // alone and keep the index that was lifted first.
    if (!m_drag) {
        m_actions.select(index);
        m_state.disarm();
    }
    setDrag(ReorderWalk::Drag{m_drag ? m_drag->index : index, distance});
}

void CardScreenView::drop(int index, double distance)
{
    // Read before setDrag() clears the drag.
    const int from = m_drag ? m_drag->index : index;
    // Ends the drag ahead of the checks below, so the rows settle back even when nothing is moved.
    setDrag(std::nullopt);
    if (distance == 0)
        return;
    const int to = ReorderWalk::target(from, distance, ReorderWalk::Range{0, int(m_state.rows().size())}, spans());
    if (to == from)
        return;
    const auto scratch = m_actions.scratchSectionRows();
    // Both ends must lie in the scratch section, whose upper bound is exclusive. With a section
    // from 1 to 4, a move from 3 to 1 goes ahead, while one to 4 or to 0 is dropped.
    if (!scratch || std::size_t(from) < scratch->lower || std::size_t(from) >= scratch->upper
        || std::size_t(to) < scratch->lower || std::size_t(to) >= scratch->upper)
        return;
    // The move acts on the selection and takes a relative step, so the dragged row is selected
    // first; going from 3 to 1 passes -2.
    m_state.setSelectedIndex(from);
    m_actions.moveSelectedScratchItem(to - from);
    m_state.disarm();
}

} // namespace pelk
