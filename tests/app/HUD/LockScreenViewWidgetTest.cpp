/*
 * Checks what the lock screen says and what a click on it does. The first test calls the function
 * that turns a failure, a running authentication and a wait for the drawer into sentence, footer
 * and click, with no widget involved. The second clicks on a real view and reads the recorded
 * actions, changing the lock between clicks through setLock. The last one draws the prompt, a
 * failure and a wait in both themes and at two scales, and saves the pictures without comparing
 * them.
 */
#include "app/HUD/LockScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/FooterView.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/DesignTesting.h"
#include "tests/doubles/app/RecordingLockActions.h"

#include <QTest>

#include <gtest/gtest.h>

namespace lockScreenViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

class LockScreenViewWidgetTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(LockScreenViewWidgetTest, FollowsTheLocksFailureAndPrompt)
{
    using Click = LockScreenView::Click;
    const QString sentence = QStringLiteral("The drawer's key is missing.");
    // Stands for the vault's own message, which has to reach the screen word for word; the other
    // failures take their text from the string table.
    const struct {
        const char* name;
        // Left empty where nothing has failed, which is the plain prompt or one of the waits.
        std::optional<LockFailure> failure;
        // Changes the footer alone: in the recoverable case the failure's sentence stays and a
        // click still recovers, even while authentication runs.
        bool authenticating;
        // Either kind of wait replaces the sentence and the footer and leaves a click with nothing
        // to do.
        DrawerWait wait;
        QString text;
        bool isFailure;
        QString footer;
        Click click;
    } cases[] = {
        {"prompt",
         {},
         false,
         DrawerWait::none,
         strings.say("lockedBody"),
         false,
         strings.say("lockedFooter.password"),
         Click::unlock},
        {"authenticating",
         {},
         true,
         DrawerWait::none,
         strings.say("lockedBody"),
         false,
         strings.say("lockedAuthenticating.password"),
         Click::unlock},
        {"authenticating over a recoverable failure", LockFailure::vault(sentence, true), true, DrawerWait::none,
         sentence, true, strings.say("lockedAuthenticating.password"), Click::recover},
        {"no password", LockFailure::unavailable(true), false, DrawerWait::none, strings.say("settingsLockUnavailable"),
         true, strings.say("lockedFooter.password"), Click::unlock},
        {"unavailable", LockFailure::unavailable(false), false, DrawerWait::none,
         strings.say("lockAuthenticationUnavailable"), true, strings.say("lockedFooter.password"), Click::unlock},
        {"failed", LockFailure::authentication(), false, DrawerWait::none, strings.say("lockFailed"), true,
         strings.say("lockedFooter.password"), Click::unlock},
        {"vault, not recoverable", LockFailure::vault(sentence, false), false, DrawerWait::none, sentence, true,
         strings.say("lockedFooter.password"), Click::unlock},
        {"vault, recoverable", LockFailure::vault(sentence, true), false, DrawerWait::none, sentence, true,
         strings.say("lockedVaultFailureFooter"), Click::recover},
        // Before the launch's opening lands nothing asks for a password.
        {"the drawer opening",
         {},
         false,
         DrawerWait::opening,
         strings.say("drawerOpening"),
         false,
         strings.say("drawerWaitFooter"),
         Click::none},
        {"the keyring not answering",
         {},
         false,
         DrawerWait::keyring,
         strings.say("keyringNotAnswering"),
         false,
         strings.say("drawerWaitFooter"),
         Click::none},
    };
    for (const auto& c : cases) {
        // Puts the case's name into a failure message, as the checks below are the same lines for
        // the whole table.
        SCOPED_TRACE(c.name);
        const LockScreenView::Model model = LockScreenView::model(strings, c.failure, c.authenticating, c.wait);
        EXPECT_EQ(model.sentence, c.text);
        EXPECT_EQ(model.isFailure, c.isFailure);
        EXPECT_EQ(model.footer, c.footer);
        EXPECT_EQ(model.click, c.click);
    }
}

TEST_F(LockScreenViewWidgetTest, AClickAnywhereOnThePaddedSentenceActs)
{
    RecordingLockActions actions;
    ManualMainQueue queue;
    // The view needs a tooltip to be built; this one is given a lookup that finds no rectangle for
    // a widget.
    HUDTooltip tooltip(
        queue, [](const QWidget*) { return std::optional<QRectF>(); }, false);
    LockScreenView view(actions, tooltip, strings);
    DesignContext::attach(&view);
    view.resize(520, view.heightForWidth(520));
    view.show();
    // The rectangle covers the sentence with its padding, and the footer must begin no higher than
    // its lower edge.
    const QRect sentence = view.sentenceRect();
    EXPECT_EQ(view.footer()->content().trailing, QStringLiteral("esc"));
    EXPECT_GE(view.footer()->y(), sentence.bottom());

    // The padding's corner, away from the glyphs.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(sentence.right() - 2, sentence.top() + 2));
    // A new view shows the prompt before setLock is called, so the click asks to unlock.
    EXPECT_EQ(actions.calls, std::vector<std::string>{"beginUnlock"});

    // The same area now recovers instead of unlocking: the action follows the failure last set and
    // not where the click lands.
    view.setLock(LockFailure::vault(QStringLiteral("The drawer would not open."), true), false, DrawerWait::none);
    QTest::mouseClick(&view, Qt::LeftButton, {}, sentence.center());
    EXPECT_EQ(actions.calls.back(), "recoverFromLockScreen");

    actions.calls.clear();
    // A point at the footer's height, outside the sentence. The log is cleared first, so that an
    // action from here could not be taken for an earlier one.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, view.footer()->geometry().center().y()));
    EXPECT_TRUE(actions.calls.empty());

    // While the launch's opening waits there is nothing to unlock.
    view.setLock(std::nullopt, false, DrawerWait::keyring);
    // The rectangle is asked for again, since the sentence has changed and the click must land on
    // the new one to prove that it does nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.sentenceRect().center());
    EXPECT_TRUE(actions.calls.empty());
}

// Two scales, two themes and three states give twelve pictures. The suffix carries theme and
// scale, such as "dark-1.3", so that none overwrites another.
TEST_F(LockScreenViewWidgetTest, Screenshots)
{
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            RecordingLockActions actions;
            ManualMainQueue queue;
            HUDTooltip tooltip(
                queue, [](const QWidget*) { return std::optional<QRectF>(); }, false);
            LockScreenView view(actions, tooltip, strings);
            // Scale and theme are set before the height is asked for, as the text is measured at
            // that scale. The width grows along with it: 520 * 1.3 = 676.
            DesignContext::attach(&view)->setScale(scale);
            DesignContext::attach(&view)->setDark(dark);
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(scale);
            const int width = int(520 * scale);
            view.resize(width, view.heightForWidth(width));
            saveScreenshot(grab(view), QStringLiteral("LockScreenView-prompt-") + suffix);
            view.setLock(LockFailure::vault(QStringLiteral("The drawer could not be opened: its database is damaged. "
                                                           "Restoring a backup can bring it back."),
                                            true),
                         false, DrawerWait::none);
            // The sentences differ in length, so the height for the same width is worked out again
            // after each setLock; otherwise a long failure would be drawn in the prompt's space.
            view.resize(width, view.heightForWidth(width));
            saveScreenshot(grab(view), QStringLiteral("LockScreenView-failure-") + suffix);
            view.setLock(std::nullopt, false, DrawerWait::keyring);
            view.resize(width, view.heightForWidth(width));
            saveScreenshot(grab(view), QStringLiteral("LockScreenView-keyring-wait-") + suffix);
        }
    }
}

} // namespace lockScreenViewWidgetTest
