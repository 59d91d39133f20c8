#pragma once

#include "app/HUD/DroppedItems.h"

#include <QWidget>

#include <functional>

namespace pelk {

// The panel's content wrapped in a drop target: files or text dropped on
// the open panel itself go to `onDrop`; every other drag is refused.
class DropTargetView final : public QWidget {
    Q_OBJECT
public:
    // Takes `hosting` as its only child, filling it.
    DropTargetView(QWidget* hosting, std::function<void(const DroppedItems&)> onDrop, QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<void(const DroppedItems&)> m_onDrop;
};

} // namespace pelk
