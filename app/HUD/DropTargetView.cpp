#include "app/HUD/DropTargetView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QVBoxLayout>

namespace pelk {

namespace {

// Copy when the drag reads as files or text; otherwise no operation.
void answer(QDropEvent& event, bool copy)
{
    if (!copy) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

} // namespace

DropTargetView::DropTargetView(QWidget* hosting, std::function<void(const DroppedItems&)> onDrop, QWidget* parent)
    : QWidget(parent)
    , m_onDrop(std::move(onDrop))
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(hosting);
}

void DropTargetView::dragEnterEvent(QDragEnterEvent* event)
{
    answer(*event, DroppedItems::read(*event->mimeData()).has_value());
}

void DropTargetView::dragMoveEvent(QDragMoveEvent* event)
{
    answer(*event, DroppedItems::read(*event->mimeData()).has_value());
}

void DropTargetView::dropEvent(QDropEvent* event)
{
    const auto items = DroppedItems::read(*event->mimeData());
    answer(*event, items.has_value());
    if (items && m_onDrop)
        m_onDrop(*items);
}

} // namespace pelk
