#pragma once

#include <QObject>

class QDialog;

namespace pelk {

// Once pelk has decided to quit, no dialog holds it up. QCoreApplication::
// exit ends the event loops running at that moment, but what runs before
// the main loop returns (a flow's continuation, posted when its file dialog
// closed) may open the next dialog, and that dialog's own loop knows nothing
// of the quit: a SIGTERM under the recovery alert's file dialog left pelk
// waiting on the alert shown again. While this lives, every dialog shown is
// rejected, as if the user had pressed Escape: those up when it is made and
// each one shown after.
class QuitDialogCloser : public QObject {
    Q_OBJECT
public:
    QuitDialogCloser();
    ~QuitDialogCloser() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Queued, so that a dialog shown by exec() is rejected from inside the
    // loop exec() starts after showing it.
    static void rejectLater(QDialog* dialog);
};

} // namespace pelk
