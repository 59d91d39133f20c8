/*
 * Locks the session while a modal message box is open and checks that the box closes, drops its
 * text and answers as declined. The alert call blocks until the box is done, so a polling timer
 * does the locking from inside the box's event loop. What it sees goes into locals that are
 * checked once the call has returned.
 */
#include "app/Services/Backup/Widgets/QtBackupDialogs.h"

#include "app/Design/Strings.h"

#include "tests/app/Model/VaultSessionFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace pelk::test::sensitiveAlertWidgetTest {
namespace {

using SensitiveAlertWidgetTest = VaultSessionFixture;

TEST_F(SensitiveAlertWidgetTest, ALockClosesARunningAlertThatShowsTheDrawerAndEmptiesIt)
{
    ASSERT_OK(session->unlock(true));
    QtBackupDialogs dialogs(mainQueue, strings, {});
    auto alert = BackupDialogs::Alert::keyed(strings, BackupDialogs::Style::warning, "replaceTitle");
    alert.message = "3 cards from 2026-12-01";
    alert.buttons << strings.say("replaceButton") << strings.say("cancelButton");
    alert.sensitiveTo = session.get();
    QPointer<QMessageBox> shown;
    QString textWhileShown;
    // This value and the text below start out as failing results, so the expectations cannot pass
    // unless the timer found the box and locked the session.
    bool visibleAfterLock = true;
    QString textAfterLock = "unchanged";
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || shown)
            return;
        shown = box;
        textWhileShown = box->informativeText();
        session->lock(LockReason::appLock);
        visibleAfterLock = box->isVisible();
        textAfterLock = box->text() + box->informativeText();
        if (visibleAfterLock)
            box->done(0); // the lock missed it: end the test, not hang it
    });
    poll.start();
    const auto answer = dialogs.alert(alert);
    poll.stop();
    EXPECT_EQ(textWhileShown, "3 cards from 2026-12-01");
    EXPECT_EQ(answer.button, -1) << "a lock counts as declining";
    EXPECT_FALSE(visibleAfterLock);
    EXPECT_TRUE(textAfterLock.isEmpty());
}

} // namespace
} // namespace pelk::test::sensitiveAlertWidgetTest
