/*
 * Drives the backup sheets, prompts and alerts as real widgets, together with the wait that runs a
 * job behind a sheet. Sheets act on the fixture's ManualMainQueue, so a delayed show, a progress
 * value or the wait's next look happens when a test moves that queue on. Prompts and alerts block
 * their caller instead, so a ModalScript has to be running before the blocking call and answers
 * from inside it. The wait's jobs run off the test's thread and are held back by promises, which
 * fixes the order of events without sleeping.
 */
#include "app/Services/Backup/ProgressWait.h"
#include "app/Services/Backup/Recovery.h"
#include "app/Services/Backup/Widgets/BackupPasswordPrompt.h"
#include "app/Services/Backup/Widgets/ExportProgressSheet.h"
#include "app/Services/Backup/Widgets/QtBackupDialogs.h"

#include "app/Design/Strings.h"
#include "app/Platform/InputGuard.h"

#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/Error.h"
#include "core/Vault/VaultError.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ScriptedBackupDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace pelk::backupDialogsWidgetTest {
namespace {

using test::ManualMainQueue;

// Each test gets a fixture of its own, so work left in one test's queue can't run in another.
// Sheets and dialogs are locals of the test body and are destroyed before the queue and strings
// they were given.
class BackupDialogsWidgetTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};
    ManualMainQueue mainQueue;
};

TEST_F(BackupDialogsWidgetTest, AQuickJobShowsNoWindow)
{
    int refreshes = 0;
    ExportProgressSheet sheet("archive.pelk", nullptr, "Exporting", true, mainQueue, strings, [&] { ++refreshes; });
    sheet.showAfter(0.4);
    mainQueue.advance(0.39);
    EXPECT_FALSE(sheet.isShown());
    sheet.dismiss();
    // The show was due at 0.4 and the queue stood at 0.39 when the sheet was dismissed. This
    // carries it to 1.39, well past the due time, so a show that outlived the dismissal would be
    // caught here.
    mainQueue.advance(1.0);
    EXPECT_FALSE(sheet.isShown());
    EXPECT_FALSE(sheet.window()->isVisible());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BackupDialogsWidgetTest, AShownSheetHasItsLayoutAndAFreeOneRefreshesPresenceWhenItGoes)
{
    for (bool cancellable : {true, false}) {
        SCOPED_TRACE(cancellable);
        int refreshes = 0;
        ExportProgressSheet sheet("pelk-backup-2026-12-12.pelk", nullptr, "Exporting your cards…", cancellable,
                                  mainQueue, strings, [&] { ++refreshes; });
        sheet.showAfter(0.4);
        mainQueue.advance(0.4);
        ASSERT_TRUE(sheet.isShown());
        QDialog* window = sheet.window();
        EXPECT_TRUE(window->isVisible());
        // The row with the cancel button accounts for the difference: 124 high with it, 92
        // without, at the same width.
        EXPECT_EQ(window->size(), QSize(360, cancellable ? 124 : 92));
        // With no parent there is no single window to block, so the sheet blocks the whole
        // application.
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        QStringList texts;
        for (auto* label : window->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("Exporting your cards…"));
        EXPECT_TRUE(texts.contains("pelk-backup-2026-12-12.pelk"));
        EXPECT_EQ(sheet.bar()->maximum(), 0); // indeterminate
        // isVisibleTo asks whether the button itself is hidden within the window, apart from
        // whether the window is on screen.
        EXPECT_EQ(sheet.cancelButton()->isVisibleTo(window), cancellable);
        EXPECT_EQ(sheet.cancelButton()->text(), strings.say("cancelButton"));
        if (cancellable) {
            // The button sits inside the 20-point margin.
            const QRect button(sheet.cancelButton()->mapTo(window, QPoint(0, 0)), sheet.cancelButton()->size());
            // QRect's bottom() is top + height - 1, so a button that ends flush on the margin
            // gives 103 against the limit of 104. right() works the same way across the width.
            EXPECT_LE(button.bottom(), 124 - 20);
            EXPECT_LE(button.right(), 360 - 20);
            test::saveScreenshot(test::grab(*window), "export-progress-sheet");
        }
        sheet.dismiss();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(refreshes, 1);
        // Dismissing twice must do no more than dismissing once: the count stays at 1, so callers
        // may dismiss a sheet that has already gone.
        sheet.dismiss();
        EXPECT_EQ(refreshes, 1);
    }
}

// The wait before a restore says what it waits for in a sentence: it shows
// whole, the window taller for it, while a long file name is cut in its
// middle and the window keeps its height.
TEST_F(BackupDialogsWidgetTest, ASentenceWrapsInTheSheetAndAFileNameIsCut)
{
    const QString sentence = strings.say("restoreAllBackingUpMessage");
    // 23 characters, then 60, then 5: a name of 88 characters, too long for one line of a sheet
    // 360 wide.
    const QString name = QStringLiteral("pelk-backup-2026-12-12-") + QString(60, u'x') + QStringLiteral(".pelk");
    struct Case {
        QString detail;
        bool whole;
    };
    for (const Case& c : {Case{sentence, true}, Case{name, false}}) {
        SCOPED_TRACE(c.detail.toStdString());
        ExportProgressSheet sheet(c.detail, nullptr, strings.say("restoreAllBackingUpTitle"), true, mainQueue, strings);
        sheet.showAfter(0.4);
        mainQueue.advance(0.4);
        QDialog* window = sheet.window();
        QLabel* detail = nullptr;
        // The label is found by its tool tip, which holds the full detail in both cases. Its text
        // can't serve, since a cut name no longer equals what was passed in.
        for (auto* label : window->findChildren<QLabel*>())
            if (label->toolTip() == c.detail)
                detail = label;
        ASSERT_NE(detail, nullptr);
        // Compared with the flag rather than just expected true, so the name has to be cut as
        // surely as the sentence has to be whole.
        EXPECT_EQ(detail->text() == c.detail, c.whole) << detail->text().toStdString();
        // 124 is the ordinary height of a sheet with a cancel button; only the wrapped sentence
        // may go beyond it.
        EXPECT_EQ(window->height() > 124, c.whole);
        // Everything keeps inside the window: the button too.
        const QRect button(sheet.cancelButton()->mapTo(window, QPoint(0, 0)), sheet.cancelButton()->size());
        EXPECT_LE(button.bottom(), window->height() - 20);
        const QRect text(detail->mapTo(window, QPoint(0, 0)), detail->size());
        // heightForWidth gives the height the text needs at the label's present width. A label
        // lower than that would clip its last lines even though its text is complete.
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
        EXPECT_LE(text.right(), 360 - 20);
        if (c.whole)
            test::saveScreenshot(test::grab(*window), "restore-backing-up-sheet");
        sheet.dismiss();
    }
}

// The parent is shown before the sheet is made. The sheet then blocks that one window, and its
// dismissal leaves the refresh count at 0, where a shown sheet without a parent brings it to 1.
TEST_F(BackupDialogsWidgetTest, OverAVisibleParentTheSheetIsWindowModal)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    int refreshes = 0;
    ExportProgressSheet sheet("x", &parent, "Title", true, mainQueue, strings, [&] { ++refreshes; });
    sheet.showAfter(0.4);
    mainQueue.advance(0.5);
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.window()->parentWidget(), &parent);
    sheet.dismiss();
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BackupDialogsWidgetTest, ProgressFollowsTheRuleAndStopsAfterDismissalOrCancel)
{
    ExportProgressSheet sheet("x", nullptr, "Title", true, mainQueue, strings);
    // The sheet is never shown in this test: the bar takes its values whether or not the window is
    // up. It is read only after the queue has run.
    sheet.progress(3, 10);
    mainQueue.runUntilIdle();
    EXPECT_EQ(sheet.bar()->maximum(), 10);
    EXPECT_EQ(sheet.bar()->value(), 3);
    // Neither pair leaves a part to draw: 10 of 10 has nothing left to count and 4 of 0 has no
    // total. Both return the bar to indeterminate, a maximum of 0. The 3 of 10 before them is sent
    // in the same run of the queue, so the later value has to win.
    for (auto [done, total] : std::vector<std::pair<std::int64_t, std::int64_t>>{{10, 10}, {4, 0}}) {
        sheet.progress(3, 10);
        sheet.progress(done, total);
        mainQueue.runUntilIdle();
        EXPECT_EQ(sheet.bar()->maximum(), 0);
    }
    // The loop left the maximum at 0. If the 5 of 10 sent after the cancel got through, the
    // maximum would read 10.
    sheet.cancel();
    sheet.progress(5, 10);
    mainQueue.runUntilIdle();
    EXPECT_EQ(sheet.bar()->maximum(), 0);

    ExportProgressSheet gone("x", nullptr, "Title", true, mainQueue, strings);
    gone.dismiss();
    gone.progress(5, 10);
    mainQueue.runUntilIdle();
    EXPECT_EQ(gone.bar()->maximum(), 0);
}

TEST_F(BackupDialogsWidgetTest, EscapeCallsTheWaitOffAndTheLateValueReachesAbandoned)
{
    QtBackupDialogs dialogs(mainQueue, strings, {});
    const std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    ProgressWait wait(*securityScopes);
    // The job blocks on this promise, so it can't finish before Escape is pressed. The future is
    // shared because the job's closure keeps a copy, which a plain future doesn't allow.
    std::promise<void> release;
    auto released = release.get_future().share();
    // Receives the value of a job whose wait was already answered; the test's thread collects it
    // through the future.
    std::promise<int> abandoned;
    auto late = abandoned.get_future();
    std::optional<Result<int>> result;
    wait.begin<int>(
        mainQueue, dialogs, "Checking", "detail", std::nullopt, {}, [&](int value) { abandoned.set_value(value); },
        [released]() -> Result<int> {
            released.wait();
            return 42;
        },
        [&result](Result<int> answer) { result.emplace(std::move(answer)); });
    // Escape on the sheet while the job still runs.
    mainQueue.advance(0.5); // the sheet shows
    // A QPointer turns null when its widget is destroyed, so the button can still be asked about
    // after the wait has let its sheet go.
    QPointer<QPushButton> button;
    // The sheet is made inside the wait and never handed to the test, so it is looked up among the
    // application's visible dialogs.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            button = dialog->findChild<QPushButton*>();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    }
    ASSERT_FALSE(button.isNull());
    // Escape disables the button at once, but the answer comes only when the queue moves on and
    // the wait looks again.
    EXPECT_FALSE(button->isEnabled());
    mainQueue.advance(0.02); // the wait's next look
    // Two different checks: the first that an answer came at all, the second that the answer is a
    // failure.
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error().is<BackupError>(BackupError::Code::cancelled));
    // The answered wait lets its sheet go.
    EXPECT_TRUE(button.isNull() || !button->isVisible());
    // The wait is free again although its job is still blocked: calling it off doesn't depend on
    // the job ending.
    EXPECT_FALSE(wait.isWaiting());
    // Only now can the job return. get blocks until the abandoned callback delivers 42, so the
    // late value is handed over rather than dropped, and the answer already given stays cancelled.
    release.set_value();
    EXPECT_EQ(late.get(), 42);
}

TEST_F(BackupDialogsWidgetTest, ASecondWaitFailsAtOnceWithoutASecondSheet)
{
    test::ScriptedBackupDialogs dialogs;
    const std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    ProgressWait wait(*securityScopes);
    std::optional<Result<int>> first;
    std::optional<Result<int>> second;
    std::promise<void> answered;
    // The first job ends only when the second wait has been answered, so the two are sure to
    // overlap.
    auto secondAnswered = answered.get_future().share();
    wait.begin<int>(
        mainQueue, dialogs, "First", "", std::nullopt, {}, {},
        [secondAnswered]() -> Result<int> {
            secondAnswered.wait();
            return 1;
        },
        [&first](Result<int> answer) { first.emplace(std::move(answer)); });
    // A flow started while the first waits.
    wait.begin<int>(
        mainQueue, dialogs, "Second", "", std::nullopt, {}, {}, []() -> Result<int> { return 2; },
        [&](Result<int> answer) {
            second.emplace(std::move(answer));
            answered.set_value();
        });
    // The main queue hasn't run yet, so the second answer must have come from within begin itself.
    // Had it been queued, the first job would still be blocked and this call would not return.
    // Running the queue afterwards delivers the first job's result.
    QThreadPool::globalInstance()->waitForDone();
    mainQueue.runUntilIdle();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->ok());
    EXPECT_EQ(**first, 1);
    ASSERT_TRUE(second);
    ASSERT_FALSE(*second);
    EXPECT_TRUE(second->error().is<BackupError>(BackupError::Code::cancelled));
    // The double keeps a record of its sheets. One entry, titled First, shows that the refused
    // wait never asked for a sheet.
    ASSERT_EQ(dialogs.sheets.size(), 1u);
    EXPECT_EQ(dialogs.sheets[0]->title, "First");
    EXPECT_TRUE(dialogs.sheets[0]->dismissed);
}

// Answers each modal dialog as it appears, one step per dialog.
class ModalScript {
public:
    using Step = std::function<void(QWidget&)>;
    // A modal dialog runs an event loop inside the blocking call, and timers still fire there. The
    // script must therefore be made before that call and needs a step for each dialog it will
    // open.
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Nothing happens while no dialog is up, while the one already answered is still
            // closing, or once the steps are used up.
            if (!modal || modal == m_last || m_next >= m_steps.size())
                return;
            // The dialog is marked and the index moved on before the step's body runs, so a tick
            // that arrives during the step can't answer the same dialog twice.
            m_last = modal;
            seen.push_back(modal->objectName());
            m_steps[m_next++](*modal);
        });
        m_timer.start();
    }
    // Object names of the answered dialogs in order of appearance, so a test can check which
    // dialogs came up and how many.
    std::vector<QString> seen;

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    // Cleared when the dialog is destroyed, so a later dialog created at the same address isn't
    // mistaken for the one already answered.
    QPointer<QWidget> m_last;
    // Declared last and so destroyed first: its callback uses the other members and can't fire
    // once they are gone.
    QTimer m_timer;
};

// Types into the prompt and clicks OK. Without a second value the repeat field is left alone,
// which also suits the form that has no such field.
void enter(QWidget& prompt, const QString& first, const std::optional<QString>& second = std::nullopt)
{
    QTest::keyClicks(prompt.findChild<QLineEdit*>("password"), first);
    if (second)
        QTest::keyClicks(prompt.findChild<QLineEdit*>("passwordAgain"), *second);
    const Strings strings{AppLanguage::english};
    for (auto* button : prompt.findChildren<QPushButton*>())
        if (button->text() == strings.say("okButton"))
            button->click();
}

// Finds the button by its visible text in the language in force. If no button matches, nothing is
// clicked and the dialog stays open.
void press(QWidget& dialog, const QString& title)
{
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == title)
            button->click();
}

TEST_F(BackupDialogsWidgetTest, ThePromptAsksAgainForAnEmptyOrMismatchedEntryAndKeepsSpaces)
{
    // An empty entry brings the prompt straight back; "one" against "two" first brings an alert,
    // whose OK leads back to the prompt. That makes four dialogs for one call to ask, in the order
    // checked at the end.
    ModalScript script({[](QWidget& w) { enter(w, ""); }, [](QWidget& w) { enter(w, "one", QString("two")); },
                        [this](QWidget& w) { press(w, strings.say("okButton")); },
                        [](QWidget& w) {
                            const auto* first = w.findChild<QLineEdit*>("password");
                            const auto* second = w.findChild<QLineEdit*>("passwordAgain");
                            EXPECT_EQ(first->geometry(), QRect(0, 0, 260, 24));
                            // The second field starts 8 below the first, which ends at 24; 32 + 24
                            // gives the 56 of the box around them.
                            EXPECT_EQ(second->geometry(), QRect(0, 32, 260, 24));
                            EXPECT_EQ(first->parentWidget()->size(), QSize(260, 56));
                            EXPECT_EQ(first->echoMode(), QLineEdit::Password);
                            test::saveScreenshot(test::grab(w), "backup-password-prompt-confirming");
                            // Two spaces count as an entry and come back untrimmed, unlike the
                            // empty one in the first step.
                            enter(w, "  ", QString("  "));
                        }});
    const auto answer = BackupPasswordPrompt::ask(strings, "Export Password", "Choose a password.", true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "  ");
    EXPECT_EQ(script.seen, (std::vector<QString>{"backupPasswordPrompt", "backupPasswordPrompt", "passwordsDoNotMatch",
                                                 "backupPasswordPrompt"}));
}

TEST_F(BackupDialogsWidgetTest, CancelGivesNothingAndTheSingleFormHasOneField)
{
    ModalScript script({[this](QWidget& w) {
        const auto fields = w.findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 1);
        EXPECT_EQ(fields[0]->geometry(), QRect(0, 0, 260, 24));
        EXPECT_EQ(fields[0]->parentWidget()->size(), QSize(260, 24));
        // Text is typed before cancelling, so an empty answer shows that the entry was discarded,
        // not that there was none.
        QTest::keyClicks(fields[0], "secret");
        press(w, strings.say("cancelButton"));
    }});
    EXPECT_FALSE(BackupPasswordPrompt::ask(strings, "Backup Password", "Enter it.", false));
}

TEST_F(BackupDialogsWidgetTest, AnAlertAnswersItsButtonAndItsPopUpRow)
{
    QtBackupDialogs dialogs(mainQueue, strings, {});
    BackupDialogs::Alert alert;
    alert.title = strings.say("pickSnapshotTitle");
    alert.message = "Choose";
    alert.buttons << strings.say("continueButton") << strings.say("cancelButton");
    alert.popUp = QStringList{"2026-12-01 10:00", "2026-11-30 09:00 · Offsite"};
    // The second row is chosen beforehand and the script never touches the list, so the row in the
    // answer has to be the one set here.
    alert.popUpSelected = 1;
    ModalScript script({[this](QWidget& w) {
        auto* popUp = w.findChild<QComboBox*>();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->size(), QSize(320, 26));
        EXPECT_EQ(popUp->currentIndex(), 1);
        test::saveScreenshot(test::grab(w), "backup-snapshot-picker");
        press(w, strings.say("continueButton"));
    }});
    const auto answer = dialogs.alert(alert);
    // The button is reported by its place in alert.buttons: Continue was added first, so 0.
    EXPECT_EQ(answer.button, 0);
    EXPECT_EQ(answer.popUpRow, 1);
}

TEST_F(BackupDialogsWidgetTest, EscapePressesCancelOrElseTheLastButton)
{
    QtBackupDialogs dialogs(mainQueue, strings, {});
    struct Case {
        QStringList buttons;
        int expected;
    };
    // In the first case Cancel stands first, so 0 shows that it is preferred to the last button.
    // The second has no Cancel among its three buttons, so Escape falls to the last, index 2.
    const std::vector<Case> cases = {
        {{strings.say("cancelButton"), strings.say("startOverConfirm")}, 0},
        {{strings.say("recoveryRestoreButton"), strings.say("recoveryStartOverButton"), strings.say("quit")}, 2},
    };
    for (const auto& c : cases) {
        BackupDialogs::Alert alert;
        alert.title = "Title";
        alert.buttons = c.buttons;
        // Made anew for each case, since a script's steps are used only once.
        ModalScript script({[](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }});
        EXPECT_EQ(dialogs.alert(alert).button, c.expected);
    }
}

// The launch's alert over a key truly missing: Quit has the focus beside
// the restore, and the hot key (Alt+Space) or Ctrl+Return pressed over it
// presses neither button; a plain Return then quits.
TEST_F(BackupDialogsWidgetTest, TheLaunchAlertFocusesQuitAndAChordPressesNoButton)
{
    InputGuard guard;
    // A filter on the application object sees an event before the widget it is sent to, so a chord
    // can be stopped before a button reacts.
    qApp->installEventFilter(&guard);
    QtBackupDialogs dialogs(mainQueue, strings, {});
    bool stayed = false;
    ModalScript script({[&](QWidget& w) {
        auto* focused = qobject_cast<QPushButton*>(w.focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), strings.say("quit"));
        EXPECT_TRUE(focused->isDefault());
        // The chords go to every button directly, not just the focused one, so the restore button
        // is tried as well.
        for (auto* button : w.findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->text().toStdString());
            QTest::keyClick(button, Qt::Key_Space, Qt::AltModifier);
            QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        }
        // Read before the plain Return closes the alert: had a chord pressed a button, the alert
        // would already be gone.
        stayed = w.isVisible();
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    }});
    // Nothing but Quit may be chosen: no restore, no start over.
    Recovery::Drawer drawer;
    // Both callbacks fail the test if they are reached, so the offer has to end without touching
    // the drawer.
    drawer.restore = [](const std::function<void(bool)>&) { ADD_FAILURE() << "a restore began"; };
    drawer.prepareEmpty = []() -> Result<std::shared_ptr<StagedRestore>> {
        ADD_FAILURE() << "an empty drawer was staged";
        return GenericError("no");
    };
    // Starts empty, so an answer that never came can be told apart from the answer false.
    std::optional<bool> open;
    Recovery::offer(strings, VaultError::keyMissingForExistingVault("/d/pelk/vault.sqlite"), dialogs, drawer, {}, {},
                    [&open](bool answer) { open = answer; });
    qApp->removeEventFilter(&guard);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(open, std::optional<bool>(false));
    // One dialog only: quitting asks for no further confirmation.
    EXPECT_EQ(script.seen.size(), 1u);
}

} // namespace
} // namespace pelk::backupDialogsWidgetTest
