#pragma once

#include <QImage>
#include <QPoint>
#include <Qt>

#include <memory>

class QWidget;

namespace pelk {

class DragOutMimeData;

// Runs the platform's drag of an attachment, from its start to its end.
// Tests put a recording starter in its place.
class DragOutStarter {
public:
    virtual ~DragOutStarter() = default;

    // Drags `data` out of `source` with `image` under the pointer at
    // `hotSpot` and returns when the drag has ended: what the receiver did,
    // Qt::IgnoreAction when nobody took it. Offers only a copy. Main thread;
    // the event loop turns meanwhile, so `source` may be gone on return.
    virtual Qt::DropAction run(QWidget* source, std::unique_ptr<DragOutMimeData> data, const QImage& image,
                               QPoint hotSpot);
};

} // namespace pelk
