#include "app/Platform/DropPanel.h"

#include <QDropEvent>

namespace pelk {

void answerDrag(QDropEvent& event, bool copy)
{
    if (!copy) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

} // namespace pelk
