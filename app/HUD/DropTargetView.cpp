/*
 * Wraps a hosted view and turns Qt's drag events into calls to the given handlers. Enter, move and
 * drop pass on the mime data, and the handler's result goes to answerDrag with the event; leaving
 * is only reported.
 */
#include "app/HUD/DropTargetView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QVBoxLayout>

namespace pelk {

DropTargetView::DropTargetView(QWidget* hosting, DropPanel::Handlers handlers, QWidget* parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    // Qt sends drag events only to widgets that accept drops.
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(hosting);
}

void DropTargetView::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(*event, m_handlers.entered(*event->mimeData()));
}

void DropTargetView::dragMoveEvent(QDragMoveEvent* event) { answerDrag(*event, m_handlers.moved(*event->mimeData())); }

void DropTargetView::dragLeaveEvent(QDragLeaveEvent*) { m_handlers.left(); }

void DropTargetView::dropEvent(QDropEvent* event) { answerDrag(*event, m_handlers.dropped(*event->mimeData())); }

} // namespace pelk
