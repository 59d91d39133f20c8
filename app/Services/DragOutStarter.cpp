#include "app/Services/DragOutStarter.h"

#include "app/Services/DragOutMimeData.h"

#include <QDrag>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace pelk {

Qt::DropAction DragOutStarter::run(QWidget* source, std::unique_ptr<DragOutMimeData> data, const QImage& image,
                                   QPoint hotSpot)
{
    // Qt deletes the drag (and the data with it) once the receiver is done,
    // which on X11 may be after `exec` returned.
    auto* drag = new QDrag(source);
    drag->setMimeData(data.release());
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(hotSpot);
    }
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace pelk
