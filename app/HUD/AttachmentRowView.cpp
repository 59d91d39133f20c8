/*
 * Shows one attachment as a row by combining a painted background and texts with child widgets for
 * the picture, the status, the trash button and the drag-out overlay. Stored inputs, live
 * activities and the store are merged in inputs(), from which model() builds fresh data each time
 * it is asked. A change goes through refresh(), which updates the children first and then lays
 * them out. The layout leaves two rects behind, for the texts and the hint, which painting uses.
 */
#include "app/HUD/AttachmentRowView.h"

#include "app/HUD/HUDContext.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include "app/HUD/AttachmentOperationStatus.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/RowTrashButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/DragOutOverlay.h"

#include "core/Attachments/AttachmentStore.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

// The children are built from m_environment and not from the parameter, which has been moved from
// by then. This relies on m_environment being declared before them.
AttachmentRowView::AttachmentRowView(Environment environment, QWidget* parent)
    : HoverRow(parent)
    , m_environment(std::move(environment))
    , m_thumbnail(new AttachmentThumbnail(m_environment.mainQueue, m_environment.pool, this))
    , m_status(new AttachmentOperationStatus(this))
    , m_trash(new RowTrashButton(
          m_environment.strings,
          [this] {
              // Looked up at the click, so callbacks set after construction are the ones that run.
              if (m_callbacks.onDiscard)
                  m_callbacks.onDiscard();
          },
          this))
{
    // Presses on the picture pass through it instead of ending there.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbnail->setContentMode(AttachmentThumbnail::ContentMode::fill);
    m_thumbnail->setThumbnails(m_environment.thumbnails);
    m_trash->hide();
    m_status->hide();
    if (m_environment.dragging == Dragging::out) {
        // Over the thumbnail and texts, under the status and the trash
        // button, which keep their own clicks.
        m_dragOut = new DragOutOverlay(m_environment.dragOut, this);
        m_dragOut->stackUnder(m_status);
    }
    // The slot is not told which attachment changed, so refresh() looks up this row's own id
    // again.
    connect(&m_environment.activities, &AttachmentActivities::itemsChanged, this, &AttachmentRowView::refresh);
    connect(&m_environment.activities, &AttachmentActivities::failuresChanged, this, &AttachmentRowView::refresh);
}

void AttachmentRowView::setAttachment(const StashAttachment& attachment, const AttachmentRowInputs& inputs)
{
    m_attachment = attachment;
    m_inputs = inputs;
    // If refresh() then changes the thumbnail's size, the load begun here is cancelled and one of
    // the new size starts.
    m_thumbnail->setSource(ThumbnailSource{attachment});
    refresh();
}

AttachmentRowView::Environment AttachmentRowView::environmentOf(const HUDContext& context)
{
    // A cache of another type casts to null, which the thumbnail treats like having no cache: it
    // starts no load.
    return Environment{.mainQueue = context.queue,
                       .strings = context.strings,
                       .pool = context.thumbnailPool,
                       .activities = context.activities,
                       .dragOut = context.dragOut,
                       .dragging = Dragging::out,
                       .store = context.store.attachments(),
                       .thumbnails = std::dynamic_pointer_cast<AttachmentThumbnails>(context.store.thumbnails()),
                       .syncIsOn = context.syncIsOn};
}

void AttachmentRowView::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    refresh();
}

// Merges what the caller gave with what is known now. Discard, hovering and sync are always taken
// from the live state, activity and failure only fill a gap, and the screen reader flag can only
// be switched on. Callers that need the shown state must use this and not m_inputs.
AttachmentRowInputs AttachmentRowView::inputs() const
{
    AttachmentRowInputs in = m_inputs;
    in.hasDiscard = bool(m_callbacks.onDiscard);
    in.isHovering = isHovering();
    in.voiceOver = in.voiceOver || RowPainting::screenReaderActive();
    // What the inputs name stands; else the running operations tell.
    if (!in.activity)
        in.activity = m_environment.activities.activity(m_attachment.id);
    const auto& failures = m_environment.activities.failures();
    if (const auto found = failures.find(m_attachment.id); !in.failure && found != failures.end())
        in.failure = found->second;
    // With a store at hand its answer replaces the caller's; without one the caller's value
    // stands.
    if (m_environment.store)
        in.isMissing = m_environment.store->isMissing(m_attachment.id);
    // An unset function counts as sync being off.
    in.syncIsOn = m_environment.syncIsOn && m_environment.syncIsOn();
    return in;
}

AttachmentRowModel AttachmentRowView::model() const
{
    return AttachmentRowModel::make(m_environment.strings, RowLook::of(this), m_attachment, inputs());
}

QRectF AttachmentRowView::boxRect() const
{
    // The bottom edge is not moved in, so rows stacked without spacing are 4 apart and not 8.
    const double outer = RowLook::of(this).scaled(4);
    return QRectF(rect()).adjusted(outer, outer, -outer, 0);
}

QSize AttachmentRowView::sizeHint() const
{
    const AttachmentRowModel m = model();
    const double s = RowLook::of(this).scaled(1);
    double text = RowPainting::lineHeight(m.fileName.style);
    if (m.cardLine)
        text += 2 * s + RowPainting::lineHeight(m.cardLine->style);
    // The tallest part sets the height; 16 is the height layOut() gives the hint. The status is
    // measured through its widget, so it must already hold the current model.
    const double content = std::max({m.thumbnail.height(), text, double(m_status->sizeHint().height()), 16 * s});
    // The outer 4 above the box, then 9 above and below the content: at scale 1 a content height
    // of 32 gives 54, one of 40 gives 62.
    return QSize(480, int(std::ceil(4 * s + 9 * s + content + 9 * s)));
}

// Brings the children in line with the current model. The status is set before layOut() and
// updateGeometry(), since both the layout and sizeHint() ask for its size.
void AttachmentRowView::refresh()
{
    const AttachmentRowModel m = model();
    m_thumbnail->setThumbnailSize(m.thumbnail);
    m_thumbnail->setCornerRadius(m.thumbnailRadius);
    m_thumbnail->setMissing(m_inputs.isMissing.value_or(false) || m.missing.has_value());
    AttachmentActivities& activities = m_environment.activities;
    const auto activity = inputs().activity;
    const std::optional<Uuid> running = activity ? std::optional<Uuid>(activity->id) : std::nullopt;
    // The id is copied, so a click cancels the activity this status was set for. The reference
    // names the activities object itself and not a local, so it stays valid after this method
    // returns.
    m_status->setStatus(m.status, [&activities, running] {
        if (running)
            activities.cancel(*running);
    });
    m_trash->setVisible(m.trash.has_value());
    m_trash->setState(m_inputs.isSelected, m_inputs.isDiscardArmed);
    if (m_dragOut) {
        DragOutOverlay::Config config;
        config.attachment = m_attachment;
        config.store = m_environment.store;
        config.onClick = [this] { select(); };
        // Set only when there is something to open, so the overlay can tell a row that opens from
        // one that does not.
        if (m_callbacks.onOpen)
            config.onDoubleClick = [this] { open(); };
        config.onDragging = [this](bool dragging) {
            if (m_callbacks.onDragging)
                m_callbacks.onDragging(dragging);
        };
        config.reorder = m_callbacks.reorder;
        m_dragOut->configure(std::move(config));
        // Hidden while an operation runs: the row then takes no clicks.
        m_dragOut->setVisible(m.takesPointer);
    }
    layOut(m);
    updateGeometry();
    update();
}

// Places everything from both ends inwards: trash, hint and status take their widths from the
// right, the thumbnail from the left, and the texts get what remains. Each part moves the edge on
// by its own width and a gap of 12.
void AttachmentRowView::layOut(const AttachmentRowModel& m)
{
    const double s = RowLook::of(this).scaled(1);
    const QRectF box = boxRect();
    if (m_dragOut)
        m_dragOut->setGeometry(box.toRect());
    const double middle = box.center().y();
    double right = box.right() - 8 * s;
    if (m.trash) {
        const QSize button = m_trash->sizeHint();
        // The button's plate reaches 3 beyond its slot.
        m_trash->setGeometry(QRectF(right - 4 * s - button.width() + 3 * s, middle - button.height() / 2.0,
                                    button.width(), button.height())
                                 .toRect());
        // The slot is the button less 3 on each side. At scale 1 a button 26 wide has a slot of
        // 20, so the edge moves by 4 + 20 + 12 = 36.
        right -= 4 * s + (button.width() - 6 * s) + 12 * s;
    }
    double x = box.left() + 8 * s;
    const double column = m.thumbnailColumn > 0 ? m.thumbnailColumn : m.thumbnail.width();
    // Centres a thumbnail narrower than its column; with equal widths the shift is 0.
    m_thumbnail->move(int(std::round(x + (column - m.thumbnail.width()) / 2)),
                      int(std::round(middle - m.thumbnail.height() / 2)));
    x += column + 12 * s;
    // From the trailing end of the content: the hint, then the status.
    const double hintWidth =
        m.missing ? RowPainting::textWidth(*m.missing) : (m.hint ? RowPainting::rowKeyHintWidth(*m.hint) : 0);
    m_hint = QRectF(right - hintWidth, middle - 8 * s, hintWidth + 1, 16 * s);
    right -= hintWidth + 12 * s;
    if (!m.status.isEmpty()) {
        const QSize status = m_status->sizeHint();
        m_status->setGeometry(
            QRectF(right - status.width(), middle - status.height() / 2.0, status.width(), status.height()).toRect());
        right -= status.width() + 12 * s;
    }
    // A row too narrow for its parts gives the texts a width of 0 and never a negative one.
    m_textColumn = QRectF(x, box.top() + 9 * s, std::max(0.0, right - x), box.height() - 18 * s);
}

void AttachmentRowView::resizeEvent(QResizeEvent*) { layOut(model()); }

void AttachmentRowView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const RowLook look = RowLook::of(this);
    // Built again from the live inputs, while the positions come from the last layOut().
    const AttachmentRowModel m = AttachmentRowModel::make(m_environment.strings, look, m_attachment, inputs());
    QPainter painter(this);
    const QRectF box = boxRect();
    if (m.plate)
        RowPainting::paintPlate(painter, look, box, *m.plate, palette);
    if (m.showsDivider)
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), 1), toQColor(palette.divider));
    const double s = look.scaled(1);
    const double nameLine = RowPainting::lineHeight(m.fileName.style);
    // Includes the gap of 2 above the line, which is taken off again where the line is drawn.
    // Names of 16 and card lines of 13 make a block of 31, starting 15.5 above the middle.
    const double cardLine = m.cardLine ? 2 * s + RowPainting::lineHeight(m.cardLine->style) : 0;
    const double top = m_textColumn.center().y() - (nameLine + cardLine) / 2;
    RowPainting::paintText(painter, m.fileName, QRectF(m_textColumn.left(), top, m_textColumn.width(), nameLine),
                           palette);
    if (m.cardLine)
        RowPainting::paintText(
            painter, *m.cardLine,
            QRectF(m_textColumn.left(), top + nameLine + 2 * s, m_textColumn.width(), cardLine - 2 * s), palette);
    if (m.missing)
        RowPainting::paintText(painter, *m.missing, m_hint, palette);
    else if (m.hint)
        RowPainting::paintRowKeyHint(painter, *m.hint, m_hint, palette);
}

void AttachmentRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // Reached without a drag-out overlay, or where it does not lie.
    if (event->button() != Qt::LeftButton || !model().takesPointer)
        return;
    // Qt sends the first release before the double click, so a row handled here is selected before
    // it opens.
    select();
}

void AttachmentRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Without a callback or while an operation runs, the base class decides what a double click
    // does.
    if (event->button() != Qt::LeftButton || !model().takesPointer || !m_callbacks.onOpen) {
        HoverRow::mouseDoubleClickEvent(event);
        return;
    }
    open();
}

void AttachmentRowView::open()
{
    if (m_callbacks.onOpen)
        m_callbacks.onOpen();
}

void AttachmentRowView::select()
{
    if (m_callbacks.onSelect)
        m_callbacks.onSelect();
}

} // namespace pelk
