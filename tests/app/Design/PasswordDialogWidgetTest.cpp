/*
 * Drives the password dialog through its whole cycle: ask() opens it with two handlers, Return or
 * OK hands over what was typed, and the asker then answers with retry() for a refusal or dismiss()
 * to close. Between the handover and that answer the dialog is checking, and further passwords
 * sent with Return are held back in order. The fixture's handlers record the last password and
 * count the cancels, so the tests read results from there. The last test puts the real
 * authenticator in the asker's place, with a scripted check behind it.
 */
#include "app/Design/Widgets/PasswordDialog.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/PanelButton.h"
#include "app/Platform/PasswordAuthenticator.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ManualSessionEvents.h"
#include "tests/doubles/app/ScriptedPasswordCheck.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace passwordDialogWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

const QString reason = QStringLiteral("Enter your password to unlock pelk.");

// Owns the dialog and what its handlers write to. The dialog is built from `strings`, so that
// member has to stay declared before it. Tests reset `typed` before a step to prove that the step
// gives no password, while `cancelled` only counts up.
class PasswordDialogWidgetTest : public ::testing::Test {
protected:
    // Asks with handlers that record the answer.
    void ask(const QString& user = QStringLiteral("alice"))
    {
        // The password is copied into a plain string because the SecretBytes parameter is gone
        // when the handler returns, and the tests compare later.
        dialog.ask(
            reason, user,
            {[this](SecretBytes password) { typed = std::string(asText(password.view())); }, [this] { ++cancelled; }});
    }

    static void click(PanelButton* button)
    {
        // Aims at the plate and not at the widget's centre by assumption, since the button takes
        // clicks on its plate only.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->plateRect().center().toPoint());
    }

    Strings strings{AppLanguage::english};
    PasswordDialog dialog{strings};
    std::optional<std::string> typed;
    int cancelled = 0;
};

// Types `text` into `field` key by key (QTest::keyClicks takes ASCII only).
void type(QLineEdit* field, const QString& text)
{
    // One event for each UTF-16 unit, with the character as the event's text and no key code. That
    // is enough for letters such as ü, which is a single unit.
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(field, &press);
    }
}

// The widget's frame in the dialog's coordinates.
QRect frameIn(const QWidget& dialog, const QWidget* widget)
{
    // mapTo walks up through the parents in between, so widgets nested at different depths can be
    // compared with each other.
    return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
}

} // namespace

TEST_F(PasswordDialogWidgetTest, ShowsWhyItAsksAndForWhom)
{
    ask();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), strings.say("passwordDialogTitle"));
    EXPECT_EQ(dialog.reasonLabel()->text(), reason);
    EXPECT_EQ(dialog.userLabel()->text(), QStringLiteral("User: alice"));
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);

    // Reason, user, field, then Cancel and OK side by side, OK last.
    const QRect reasonFrame = frameIn(dialog, dialog.reasonLabel());
    const QRect userFrame = frameIn(dialog, dialog.userLabel());
    const QRect fieldFrame = frameIn(dialog, dialog.passwordField());
    const QRect cancelFrame = frameIn(dialog, dialog.cancelButton());
    const QRect okFrame = frameIn(dialog, dialog.okButton());
    EXPECT_LT(reasonFrame.bottom(), userFrame.top());
    EXPECT_LT(userFrame.bottom(), fieldFrame.top());
    EXPECT_LT(fieldFrame.bottom(), okFrame.top());
    EXPECT_LT(cancelFrame.right(), okFrame.left());
    // The row of buttons ends flush with the field's right edge.
    EXPECT_EQ(okFrame.right(), fieldFrame.right());
    EXPECT_TRUE(dialog.rect().contains(okFrame));

    QTest::keyClicks(dialog.passwordField(), QStringLiteral("hunter2"));
    const QImage light = grab(dialog);
    saveScreenshot(light, QStringLiteral("PasswordDialog-light"));
    // The background is the palette's opaque body.
    EXPECT_TRUE(sameColour(light.pixelColor(2, 2), toQColor(Palette::light().body)));

    // Switches the context the dialog already has, while it is open; the next grab has to show the
    // other palette.
    DesignContext::of(&dialog)->setDark(true);
    const QImage dark = grab(dialog);
    saveScreenshot(dark, QStringLiteral("PasswordDialog-dark"));
    EXPECT_TRUE(sameColour(dark.pixelColor(2, 2), toQColor(Palette::dark().body)));

    // The language changes on the strings the dialog was built from, and it is asked again while
    // still open. The user line then has to be in the new language, with its full-width colon,
    // without a new dialog being built.
    strings.setLanguage(AppLanguage::japanese);
    ask(QStringLiteral("やまだ"));
    saveScreenshot(grab(dialog), QStringLiteral("PasswordDialog-ja"));
    EXPECT_EQ(dialog.userLabel()->text(), QStringLiteral("ユーザー：やまだ"));
}

TEST_F(PasswordDialogWidgetTest, OkGivesTheTypedPasswordAndKeepsTheKeyboardUntilAnswered)
{
    const struct {
        const char* name;
        bool byReturn;
    } cases[] = {{"OK", false}, {"Return", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one dialog, so the second also shows that it can ask again after a
        // dismissal.
        typed.reset();
        ask();
        type(dialog.passwordField(), QStringLiteral("grüne Tür"));
        if (c.byReturn)
            QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
        else
            click(dialog.okButton());
        // The password is handed over as UTF-8, in which each ü takes two bytes.
        EXPECT_EQ(typed, std::string("grüne Tür"));
        EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
        // Clearing the text is not enough: with undo history left, Ctrl+Z would bring the password
        // back.
        EXPECT_FALSE(dialog.passwordField()->isUndoAvailable());
        EXPECT_EQ(cancelled, 0);

        // Up while the password is checked, the field focused, saying so:
        // what is typed meanwhile stays, and neither Return nor OK gives a
        // second answer before the first is known.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isChecking());
        EXPECT_TRUE(dialog.failureLabel()->isVisible());
        EXPECT_EQ(dialog.failureLabel()->text(), QStringLiteral("Checking…"));
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        EXPECT_EQ(dialog.focusWidget(), dialog.passwordField());
        // Cleared so that a second call of the handler would show in the checks below.
        typed.reset();
        type(dialog.passwordField(), QStringLiteral("right horse"));
        EXPECT_EQ(dialog.passwordField()->text(), QStringLiteral("right horse"));
        click(dialog.okButton());
        // OK is disabled and does nothing, but Return takes effect: it holds "right horse" back
        // for the next try, and dismiss() below has to drop it.
        QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
        EXPECT_FALSE(typed);
        EXPECT_TRUE(dialog.isVisible());

        // The asker is done (the first was right): the dialog closes, with no
        // handler called, and what waited is gone.
        dialog.dismiss();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.isChecking());
        EXPECT_EQ(cancelled, 0);
        EXPECT_FALSE(typed);
    }
}

TEST_F(PasswordDialogWidgetTest, ARetrySaysSoUnderTheFieldAndTakesTypingAgain)
{
    ask();
    EXPECT_FALSE(dialog.failureLabel()->isVisible());
    // Compared after the retry: the failure line appears without changing the dialog's size, so
    // the buttons do not jump under the pointer.
    const QSize before = dialog.size();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("wrong horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(typed, std::string("wrong horse"));

    // The asker's word that the password was refused. Nothing was typed meanwhile, so the dialog
    // leaves the checking state and waits for the user.
    dialog.retry();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isChecking());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.passwordField());
    EXPECT_TRUE(dialog.failureLabel()->isVisible());
    EXPECT_EQ(dialog.failureLabel()->text(), strings.say("lockFailed"));
    EXPECT_EQ(dialog.size(), before);
    const QRect fieldFrame = frameIn(dialog, dialog.passwordField());
    const QRect failureFrame = frameIn(dialog, dialog.failureLabel());
    const QRect okFrame = frameIn(dialog, dialog.okButton());
    EXPECT_LT(fieldFrame.bottom(), failureFrame.top());
    EXPECT_LT(failureFrame.bottom(), okFrame.top());
    saveScreenshot(grab(dialog), QStringLiteral("PasswordDialog-retry"));

    // The same handlers take the next password; a new password given puts
    // the check in the failure's place, and a new request starts clean.
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right horse"));
    EXPECT_EQ(dialog.passwordField()->text(), QStringLiteral("right horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(typed, std::string("right horse"));
    EXPECT_EQ(dialog.failureLabel()->text(), QStringLiteral("Checking…"));
    // The failure is on display again when the new request arrives, without a dismissal in
    // between; ask() itself has to clear it.
    dialog.retry();
    ask();
    EXPECT_FALSE(dialog.failureLabel()->isVisible());
    EXPECT_FALSE(dialog.isChecking());
    dialog.dismiss();
    // A refusal that arrives after the dialog was closed must not open it again.
    dialog.retry();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PasswordDialogWidgetTest, TypingDuringTheCheckWaitsForTheNextTry)
{
    // Typed without Return: in the field when the first is refused, with
    // the failure said, for the user to finish or send.
    ask();
    const QSize before = dialog.size();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("wrong horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    ASSERT_TRUE(dialog.isChecking());
    // The line that reports the check takes no extra room either.
    EXPECT_EQ(dialog.size(), before);
    saveScreenshot(grab(dialog), QStringLiteral("PasswordDialog-checking"));
    // No Return follows, so this is an unfinished entry: the refusal must neither send it nor
    // clear it.
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right"));
    dialog.retry();
    EXPECT_FALSE(dialog.isChecking());
    EXPECT_EQ(dialog.failureLabel()->text(), strings.say("lockFailed"));
    EXPECT_EQ(dialog.passwordField()->text(), QStringLiteral("right"));
    EXPECT_EQ(dialog.size(), before);
    // Appended to the kept text, which shows that the cursor is still at its end.
    QTest::keyClicks(dialog.passwordField(), QStringLiteral(" horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(typed, std::string("right horse"));
    dialog.dismiss();

    // Typed ahead with Return: each given in turn as soon as the one before
    // is refused, the dialog checking again; what follows the last Return
    // stays in the field.
    typed.reset();
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("wrong horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(typed, std::string("wrong horse"));
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("qwertyuiop"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    // The Return empties the field although no handler has been called: the password has moved to
    // those waiting.
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
    // A Return with nothing typed holds nothing back.
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("more"));
    // Two passwords are waiting now, but the handler has still seen only the first. Each waits for
    // a refusal.
    EXPECT_EQ(typed, std::string("wrong horse"));
    // First in, first out. The empty Return between the two left no entry, otherwise the second
    // retry would give an empty password instead of "right horse".
    const char* const inTurn[] = {"qwertyuiop", "right horse"};
    for (const char* next : inTurn) {
        dialog.retry();
        EXPECT_EQ(typed, std::string(next));
        EXPECT_TRUE(dialog.isChecking());
        EXPECT_EQ(dialog.failureLabel()->text(), QStringLiteral("Checking…"));
        // Giving a waiting password leaves the unsent text in the field alone.
        EXPECT_EQ(dialog.passwordField()->text(), QStringLiteral("more"));
    }
    typed.reset();
    // The third refusal finds nothing waiting, so only now does the dialog stop checking and show
    // the failure. "more" was never sent with Return and is not given.
    dialog.retry();
    EXPECT_FALSE(typed);
    EXPECT_FALSE(dialog.isChecking());
    EXPECT_EQ(dialog.failureLabel()->text(), strings.say("lockFailed"));
    dialog.dismiss();

    // Those waiting behind a right password go with the dialog: the next
    // request starts with none.
    typed.reset();
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("x"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    // "x" is still waiting at this point and has to be dropped here.
    dialog.dismiss();
    typed.reset();
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("z"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(typed, std::string("z"));
    typed.reset();
    // Had "x" outlived the dismissal, this refusal would hand it over.
    dialog.retry();
    EXPECT_FALSE(typed);
}

TEST_F(PasswordDialogWidgetTest, CancelEscapeAndDismissLeaveNothingTyped)
{
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("half typed"));
    click(dialog.cancelButton());
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());

    ask();
    // Sent to the field, which has the focus, and still has to reach the dialog as a cancel.
    QTest::keyClick(dialog.passwordField(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 2);
    EXPECT_FALSE(dialog.isVisible());

    // Also while a password is checked.
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    ASSERT_TRUE(dialog.isChecking());
    // A password is already with the asker, yet Escape calls the cancel handler, ends the check
    // and closes the dialog.
    QTest::keyClick(dialog.passwordField(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isChecking());
    typed.reset();

    // Withdrawn from outside: closed without an answer.
    ask();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("half typed"));
    // Unlike Cancel and Escape, dismiss() calls neither handler: the count stays at 3 and nothing
    // is recorded.
    dialog.dismiss();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
    EXPECT_EQ(cancelled, 3);
    EXPECT_FALSE(typed);
}

TEST_F(PasswordDialogWidgetTest, ThroughTheAuthenticatorCancelIsTheUsersCancel)
{
    ManualMainQueue queue;
    ManualSessionEvents events;
    ScriptedPasswordCheck check("right horse");
    // The authenticator takes over both sides of the dialog: it asks, passes what is typed to the
    // check, and retries or dismisses by the result. The fixture's own handlers are not used here.
    PasswordAuthenticator authenticator(check, dialog, queue, events, QStringLiteral("alice"));
    std::vector<int> codes;
    // Turns each outcome into one number: 0 for success, the code of an authentication error, or 1
    // for an error of another kind. The user's cancel thus records -2.
    const auto record = [&](Status outcome) {
        const auto* error = outcome ? nullptr : outcome.error().as<AuthenticationError>();
        codes.push_back(outcome ? 0 : error ? int(error->code) : 1);
    };

    authenticator.authenticate(reason, record);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.userLabel()->text(), QStringLiteral("User: alice"));
    click(dialog.cancelButton());
    queue.runUntilIdle();
    EXPECT_EQ(codes, std::vector<int>{-2});

    // A wrong password: the dialog says so and asks again, and the request
    // goes on; the right one ends it and closes the dialog.
    authenticator.authenticate(reason, record);
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("wrong horse"));
    click(dialog.okButton());
    // The result of the check does not come at once, so the queue is run again and again with a
    // pause of 1 ms. The limit of 20000 rounds lets a stuck check fail the test after some 20
    // seconds or more instead of hanging it.
    for (int i = 0; i < 20000 && dialog.isChecking(); ++i) {
        queue.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.failureLabel()->isVisible());
    // The refusal is settled between dialog and authenticator; the caller hears nothing, and the
    // list still holds only the earlier cancel.
    EXPECT_EQ(codes, std::vector<int>{-2});
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("right horse"));
    click(dialog.okButton());
    // Waits for the recorded outcome this time, since a right password ends the request instead of
    // returning the dialog to typing.
    for (int i = 0; i < 20000 && codes.size() < 2; ++i) {
        queue.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(codes, (std::vector<int>{-2, 0}));
    EXPECT_FALSE(dialog.isVisible());
    // The check received the user name given to the authenticator together with the last password
    // typed.
    EXPECT_EQ(check.checked().back(), std::make_pair(std::string("alice"), std::string("right horse")));

    // A lock withdrawing the request closes the dialog.
    authenticator.authenticate(reason, record);
    authenticator.cancel();
    queue.runUntilIdle();
    EXPECT_FALSE(dialog.isVisible());
    // A withdrawal is reported with a code of its own, -9, so the caller can tell it from the
    // user's cancel, -2.
    EXPECT_EQ(codes.back(), -9);
}

} // namespace passwordDialogWidgetTest
