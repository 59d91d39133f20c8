#include "app/Services/DragOutOverlay.h"

#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutImage.h"
#include "app/Services/DragOutMimeData.h"
#include "app/Services/DragOutStarter.h"
#include "app/Services/PromisedFile.h"

#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace pelk {

DragOutOverlay::DragOutOverlay(DragOutContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    // Laid over the content it drags: it draws nothing and lets the content
    // show through.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

DragOutOverlay::~DragOutOverlay() = default;

void DragOutOverlay::configure(Config config) { m_config = std::move(config); }

void DragOutOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_gesture.press(event->globalPosition(), m_config.reorder ? &*m_config.reorder : nullptr);
    event->accept();
}

void DragOutOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    // A reorder's step fills the row again, which configures this overlay
    // anew: the step runs on a copy that the new configuration cannot take.
    const std::optional<DragReorder> reorder = m_config.reorder;
    const auto outcome = m_gesture.move(event->globalPosition(), reorder ? &*reorder : nullptr,
                                        [this](QPointF point) { return insidePanel(point); });
    if (outcome == DragOutGesture::Outcome::dragOut)
        beginDragOut(event->position());
}

void DragOutOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (std::exchange(m_afterDoubleClick, false))
        return;
    // Copies, as in a move: the reorder's end or the click's selection
    // fills the row again and configures this overlay anew.
    const std::optional<DragReorder> reorder = m_config.reorder;
    const auto onClick = m_config.onClick;
    const auto outcome = m_gesture.release(event->globalPosition(), reorder ? &*reorder : nullptr);
    if (outcome == DragOutGesture::Outcome::click && onClick)
        onClick();
}

void DragOutOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_config.onDoubleClick) {
        mousePressEvent(event);
        return;
    }
    event->accept();
    m_afterDoubleClick = true;
    // A copy: opening may fill the row again and configure this overlay anew.
    const auto onDoubleClick = m_config.onDoubleClick;
    onDoubleClick();
}

bool DragOutOverlay::insidePanel(QPointF globalPoint) const
{
    const QRect panel = m_context.visiblePanel() ? m_context.visiblePanel()() : window()->frameGeometry();
    return panel.contains(globalPoint.toPoint());
}

void DragOutOverlay::beginDragOut(QPointF localPoint)
{
    if (!m_config.store)
        return;
    const StashAttachment attachment = m_config.attachment;
    m_context.activities().dragStarted(attachment.id);
    auto lease = m_context.leaseForDrag(attachment, m_config.store);
    if (!lease)
        return;

    auto file = std::make_shared<PromisedFile>(std::move(lease), m_context.mainQueue(), m_context.keepHandedOut());
    m_inFlight = file;

    const QImage thumbnail =
        m_context.thumbnails()
            ? m_context.thumbnails()(attachment, QSize(DragOutImage::thumbnailSide, DragOutImage::thumbnailSide))
            : QImage();
    const QImage image = DragOutImage::make(thumbnail, attachment, devicePixelRatioF());
    const QSize imageSize = image.deviceIndependentSize().toSize();
    const QPoint hotSpot(std::clamp(static_cast<int>(localPoint.x()), 0, std::max(0, imageSize.width() - 1)),
                         std::clamp(static_cast<int>(localPoint.y()), 0, std::max(0, imageSize.height() - 1)));

    // The drag turns the event loop until it ends: this overlay may go
    // meanwhile, so what the ending needs is kept here.
    const auto onDragging = m_config.onDragging;
    QPointer<DragOutOverlay> self(this);
    if (onDragging)
        onDragging(true);
    const Qt::DropAction action =
        m_context.starter().run(this, std::make_unique<DragOutMimeData>(file), image, hotSpot);

    // Nobody took it (cancelled, or dropped on us): the copy goes, even when
    // a receiver read its URL while the pointer passed over it.
    if (action == Qt::IgnoreAction)
        file->lease()->release();
    if (self && self->m_inFlight == file)
        self->m_inFlight.reset();
    if (onDragging)
        onDragging(false);
}

} // namespace pelk
