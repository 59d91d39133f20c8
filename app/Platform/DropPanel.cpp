#include "app/Platform/DropPanel.h"

#include <QDropEvent>

namespace pelk {

void answerDrag(QDropEvent& event, bool copy)
{
    if (!copy) {
        // The source learns the drop was not taken (X's XdndFinished says so),
        // so a move does not delete what it moved.
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

} // namespace pelk
