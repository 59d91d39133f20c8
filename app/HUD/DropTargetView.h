#pragma once

#include "app/Platform/DropPanel.h"

#include <QWidget>

namespace pelk {

// The panel's content wrapped in a drop target: the drag events over the
// open panel itself go to the handlers, which answer whether the drag may
// be dropped (a copy) or is refused.
class DropTargetView final : public QWidget {
    Q_OBJECT
public:
    // Takes `hosting` as its only child, filling it.
    DropTargetView(QWidget* hosting, DropPanel::Handlers handlers, QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DropPanel::Handlers m_handlers;
};

} // namespace pelk
