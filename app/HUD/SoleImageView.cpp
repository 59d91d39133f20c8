/*
 * Shows one image as a fixed-size picture with child widgets stacked over it. setContent stores
 * the inputs and callbacks and calls refresh, which also runs when the activities or their
 * failures change. Refresh looks the image up by its id, updates the status, the drag-out surface
 * and the trash button, and ends in place, which sets the geometry and the stacking. All measures
 * come from frameRect, so the sums in heightForWidth, place and paintEvent must change together.
 */
#include "app/HUD/SoleImageView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/HUD/AttachmentOperationStatus.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/HUD/RowPainting.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelk {

// The selection ring, over the picture: 2 wide inside the frame's edge.
class SoleImageRing : public QWidget {
public:
    // The ring lies over the picture, so it lets mouse events through to what is under it.
    explicit SoleImageRing(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const RowLook look = RowLook::of(this);
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path is inset by half the pen and its radius
        // shrinks by as much. At scale 1 the pen is 2 wide, the path lies 1 inside with radius 5,
        // and the outer edge gets radius 6, the thumbnail's own corner radius.
        const double ring = look.scaled(2);
        const double radius = look.scaled(6);
        painter.setPen(QPen(toQColor(palette.selectionOverImage), ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), radius - ring / 2,
                                radius - ring / 2);
    }
};

// The round trash button: a circle in `selectionOverImage` with the trash
// symbol, `accent` while armed; one click discards.
class SoleImageTrash : public QWidget {
public:
    SoleImageTrash(const Strings& strings, std::function<void()> action, QWidget* parent)
        : QWidget(parent), m_action(std::move(action))
    {
        setAccessibleName(strings.say("accessibilityDelete"));
        setCursor(Qt::ArrowCursor);
    }

    void setArmed(bool armed)
    {
        m_armed = armed;
        update();
    }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const RowLook look = RowLook::of(this);
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // trashRect gives a side of 34 at scale 1; 6 off each edge leaves a drawn circle 22
        // across.
        const QRectF circle = QRectF(rect()).adjusted(look.scaled(6), look.scaled(6), -look.scaled(6), -look.scaled(6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(palette.selectionOverImage));
        painter.drawEllipse(circle);
        RowPainting::paintSymbol(painter, look, QStringLiteral("trash"), circle,
                                 toQColor(m_armed ? palette.accent : palette.onSelection));
    }

    // The hit area is the ellipse of the whole widget, so a release up to 6 outside the drawn
    // circle counts but one in a corner does not. Qt hands over the event already accepted, so a
    // release here does not go on to the view, where it could select the image.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QPainterPath hit;
        hit.addEllipse(QRectF(rect()));
        if (event->button() == Qt::LeftButton && hit.contains(event->position()) && m_action) {
            // A copy is called because the action may replace m_action or delete this button while
            // it runs.
            const auto action = m_action;
            action();
        }
    }

private:
    std::function<void()> m_action;
    bool m_armed = false;
};

// The thumbnail is built from m_environment, as the parameter has been moved from by then; this
// relies on m_environment being declared before m_thumbnail. The child widgets are owned by the
// view through their parent.
SoleImageView::SoleImageView(Environment environment, HUDTooltip& tooltip, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_thumbnail(new AttachmentThumbnail(m_environment.mainQueue, m_environment.pool, this))
{
    // Without tracking, Qt sends moves only while a button is held, and the hover would not be
    // noticed.
    setMouseTracking(true);
    m_thumbnail->setThumbnails(m_environment.thumbnails);
    m_thumbnail->setContentMode(AttachmentThumbnail::ContentMode::fit);
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring = new SoleImageRing(this);
    if (m_environment.dragging == AttachmentRowView::Dragging::out)
        m_dragOut = new DragOutOverlay(m_environment.dragOut, this);
    m_status = new AttachmentOperationStatus(this);
    auto* trash = new SoleImageTrash(
        m_environment.strings,
        [this] {
            // The callback is looked up at the click, so the button follows the latest setContent
            // without being given a new action.
            if (const auto discard = m_callbacks.onDiscard)
                discard();
        },
        this);
    m_trash = trash;
    HUDHelp::attach(m_trash, QStringLiteral("Ctrl+Backspace"), tooltip);
    connect(&m_environment.activities, &AttachmentActivities::itemsChanged, this, &SoleImageView::refresh);
    connect(&m_environment.activities, &AttachmentActivities::failuresChanged, this, &SoleImageView::refresh);
}

void SoleImageView::setContent(const Inputs& inputs, Callbacks callbacks)
{
    const RowLook look = RowLook::of(this);
    // Compared before m_inputs is overwritten. The source is set again only for another image, so
    // a change of selection or arming leaves it alone; m_sourced covers the first call, where the
    // image could equal the default one.
    const bool sameImage = m_inputs.image == inputs.image;
    m_inputs = inputs;
    m_callbacks = std::move(callbacks);
    m_thumbnail->setThumbnailSize(frameRect().size());
    m_thumbnail->setCornerRadius(look.scaled(6));
    m_thumbnail->setPlaceholderLabel(QString::fromStdString(inputs.image.fileName));
    m_thumbnail->setMissing(inputs.isMissing);
    if (!sameImage || !m_sourced)
        m_thumbnail->setSource(ThumbnailSource{inputs.image});
    m_sourced = true;
    refresh();
}

// The frame does not depend on the widget's width. At scale 1 it runs from 14 to 506 across (520 -
// 28 = 492) and from 14 to 254 down.
QRectF SoleImageView::frameRect() const
{
    const RowLook look = RowLook::of(this);
    const double pad = look.scaled(14);
    return QRectF(pad, pad, look.scaled(520) - 2 * look.scaled(14), look.scaled(240));
}

// Flush with the frame's top right corner: at scale 1 the button spans 472 to 506 across, and its
// drawn circle ends 6 short of the frame's edges.
QRectF SoleImageView::trashRect() const
{
    const RowLook look = RowLook::of(this);
    const QRectF frame = frameRect();
    const double side = look.scaled(22) + 2 * look.scaled(6);
    return QRectF(frame.right() - side, frame.top(), side, side);
}

// Without onDiscard nothing else matters. Being armed keeps the button up after the pointer has
// left, and a screen reader needs it without any hover.
bool SoleImageView::trashShows() const
{
    return m_callbacks.onDiscard && (m_hovering || m_inputs.isDiscardArmed || RowPainting::screenReaderActive());
}

QString SoleImageView::missingLine() const
{
    if (!m_inputs.isMissing)
        return QString();
    // An empty syncIsOn counts as sync being off.
    const bool syncing = m_environment.syncIsOn && m_environment.syncIsOn();
    return m_environment.strings.say(syncing ? "fileArriving" : "fileMissing");
}

// An activity blocks the pointer until it is ready; no activity at all does not.
bool SoleImageView::takesPointer() const
{
    if (m_inputs.isMissing)
        return false;
    const auto activity = m_environment.activities.activity(m_inputs.image.id);
    return !activity || activity->ready;
}

// Zero means no line, and heightForWidth then leaves out its gap as well.
double SoleImageView::missingHeight() const
{
    const RowLook look = RowLook::of(this);
    return m_inputs.isMissing ? RowPainting::lineHeight(look.style(10, TextWeight::regular, true)) : 0;
}

double SoleImageView::statusHeight() const { return m_status->model().isEmpty() ? 0 : m_status->sizeHint().height(); }

int SoleImageView::heightForWidth(int) const
{
    const RowLook look = RowLook::of(this);
    double height = look.scaled(14) + look.scaled(240);
    for (double part : {missingHeight(), statusHeight()})
        if (part > 0)
            height += look.scaled(8) + part;
    return int(std::ceil(height + look.scaled(14)));
}

QSize SoleImageView::sizeHint() const
{
    return QSize(int(std::round(RowLook::of(this).scaled(520))), heightForWidth(0));
}

void SoleImageView::refresh()
{
    const RowLook look = RowLook::of(this);
    const std::optional<AttachmentActivityRegistry::Activity> activity =
        m_environment.activities.activity(m_inputs.image.id);
    std::optional<QString> failure;
    const auto& failures = m_environment.activities.failures();
    if (const auto found = failures.find(m_inputs.image.id); found != failures.end())
        failure = found->second;
    AttachmentActivities& activities = m_environment.activities;
    // The id is copied into the cancel action, so it cancels the activity seen at this refresh and
    // not one that has started since.
    const std::optional<Uuid> running = activity ? std::optional<Uuid>(activity->id) : std::nullopt;
    m_status->setStatus(
        AttachmentOperationStatusModel::make(m_environment.strings, look, activity, failure, &Palette::footerHint),
        [&activities, running] {
            if (running)
                activities.cancel(*running);
        });
    if (m_dragOut) {
        DragOutOverlay::Config config;
        config.attachment = m_inputs.image;
        config.store = m_environment.store;
        config.onClick = [this] {
            if (const auto select = m_callbacks.onSelect)
                select();
        };
        // The double click is set only when there is something to open; the callback itself is
        // still read at the time of the click.
        if (m_callbacks.onOpen)
            config.onDoubleClick = [this] {
                if (const auto open = m_callbacks.onOpen)
                    open();
            };
        config.onDragging = [this](bool dragging) {
            if (const auto told = m_callbacks.onDragging)
                told(dragging);
        };
        m_dragOut->configure(std::move(config));
        // Hiding the surface stops both the drag and the click while the file is missing or busy.
        m_dragOut->setVisible(takesPointer());
    }
    // The cast holds because the constructor sets m_trash to a SoleImageTrash and nothing else
    // assigns it.
    static_cast<SoleImageTrash*>(m_trash)->setArmed(m_inputs.isDiscardArmed);
    m_trash->setVisible(trashShows());
    // Must come after setStatus: place reads the status's height from its model. updateGeometry
    // then tells the layout that the height may have changed.
    place();
    updateGeometry();
    update();
}

// The raises run from bottom to top: the ring over the picture, the drag-out surface over the
// ring, and the trash button last so that the surface does not take its clicks.
void SoleImageView::place()
{
    const RowLook look = RowLook::of(this);
    const QRect frame = frameRect().toAlignedRect();
    m_thumbnail->setGeometry(frame);
    m_ring->setGeometry(frame);
    m_ring->setVisible(m_inputs.isSelected);
    m_ring->raise();
    if (m_dragOut) {
        m_dragOut->setGeometry(frame);
        m_dragOut->raise();
    }
    m_trash->setGeometry(trashRect().toAlignedRect());
    m_trash->raise();
    double y = frameRect().bottom() + look.scaled(8) + (m_inputs.isMissing ? missingHeight() + look.scaled(8) : 0);
    m_status->setGeometry(int(frameRect().left()), int(std::round(y)), int(frameRect().width()),
                          int(std::ceil(statusHeight())));
}

void SoleImageView::resizeEvent(QResizeEvent*) { place(); }

void SoleImageView::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = frameRect();
    if (m_inputs.isMissing) {
        RowText line = RowLook::text(missingLine(), look.style(10, TextWeight::regular, true), &Palette::footerHint);
        RowPainting::paintText(painter, line,
                               QRectF(frame.left(), frame.bottom() + look.scaled(8), frame.width(), missingHeight()),
                               palette);
    }
}

// The padding around the frame does not count as hovering. Visibility is touched only when the
// hover changes, and trashShows decides, so an armed button stays.
void SoleImageView::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = frameRect().contains(event->position());
    if (over != m_hovering) {
        m_hovering = over;
        m_trash->setVisible(trashShows());
    }
}

// Qt does not send a leave when the pointer moves onto a child, so going to the trash button does
// not hide it.
void SoleImageView::leaveEvent(QEvent*)
{
    m_hovering = false;
    m_trash->setVisible(trashShows());
}

void SoleImageView::mouseReleaseEvent(QMouseEvent*)
{
    // Without a drag-out surface a present image still selects on a click.
    if (!m_dragOut && takesPointer())
        if (const auto select = m_callbacks.onSelect)
            select();
}

} // namespace pelk
