#include "app/App/QuitDialogCloser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace quitDialogCloserWidgetTest {

using namespace pelk;

namespace {

// Runs `dialog` modally; a dialog still up after `ms` milliseconds is
// ended with 99, so that a fault fails the test instead of hanging it.
int runModal(QDialog& dialog, bool& stuck, int ms = 5000)
{
    stuck = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, &dialog, [&] {
        stuck = true;
        dialog.done(99);
    });
    fallback.start(ms);
    return dialog.exec();
}

// A dialog up when the quit is decided, and dialogs opened after it (an
// alert with buttons, as a flow's continuation opens one): each ends as if
// dismissed, no button clicked.
TEST(QuitDialogCloserWidgetTest, DialogsUpAtTheQuitAndOpenedAfterItEndDismissed)
{
    std::unique_ptr<QuitDialogCloser> closer;
    QDialog open;
    QTimer::singleShot(0, &open, [&] { closer = std::make_unique<QuitDialogCloser>(); });
    bool stuck = false;
    EXPECT_EQ(runModal(open, stuck), QDialog::Rejected);
    EXPECT_FALSE(stuck);
    ASSERT_TRUE(closer);

    QMessageBox alert;
    alert.setText(QStringLiteral("pelk Can't Open Your Drawer"));
    QPushButton* restore = alert.addButton(QStringLiteral("Restore a Backup…"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    alert.setDefaultButton(restore);
    runModal(alert, stuck);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(alert.clickedButton(), nullptr);
    EXPECT_FALSE(alert.isVisible());

    QDialog later;
    EXPECT_EQ(runModal(later, stuck), QDialog::Rejected);
    EXPECT_FALSE(stuck);
}

// Before the quit, and once the closer is gone, dialogs wait for the user.
TEST(QuitDialogCloserWidgetTest, DialogsWaitWithoutIt)
{
    {
        QuitDialogCloser closer;
    }
    QDialog dialog;
    bool stuck = false;
    // A rejection would come at the loop's first turn.
    EXPECT_EQ(runModal(dialog, stuck, 300), 99);
    EXPECT_TRUE(stuck);
}

} // namespace
} // namespace quitDialogCloserWidgetTest
