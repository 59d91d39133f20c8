/*
 * Rejects dialogs while the application quits: the constructor scans for those already up, an
 * application-wide event filter catches later ones as they show, and both paths queue the reject
 * on the dialog itself.
 */
#include "app/App/QuitDialogCloser.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace pelk {

QuitDialogCloser::QuitDialogCloser()
{
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            rejectLater(dialog);
    }
}

QuitDialogCloser::~QuitDialogCloser()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool QuitDialogCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            rejectLater(dialog);
    }
    return false;
}

void QuitDialogCloser::rejectLater(QDialog* dialog)
{
    QMetaObject::invokeMethod(
        dialog,
        [dialog = QPointer<QDialog>(dialog)] {
            // The dialog may have been closed or deleted before the queued call runs, so both are
            // checked again.
            if (dialog && dialog->isVisible())
                dialog->reject();
        },
        Qt::QueuedConnection);
}

} // namespace pelk
