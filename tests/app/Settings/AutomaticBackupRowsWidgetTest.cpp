/*
 * Drives the automatic backup rows as a user would, by clicking widgets found by object name, over
 * an AutomaticBackup whose clock, queue, keychain and destination are doubles. A click may only
 * queue work: settle() runs the pool and the main queue by hand, and after it the tests read the
 * widgets, the summary and the calls recorded by `backup`. Whatever a test sets up before make()
 * is what the first rows are built from. Later changes reach them through the queue, or through
 * another make().
 */
#include "app/Settings/AutomaticBackupRows.h"

#include "app/Services/AppLock.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Settings/SettingsBackup.h"

#include "core/Platform/ScopeExit.h"
#include "core/Platform/SystemError.h"

#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/app/Settings/SettingsTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QScrollArea>

namespace automaticBackupRowsWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

class AutomaticBackupRowsTest : public ::testing::Test, protected SettingsPreferences {
protected:
    // The rows go first, while everything they were handed still exists. Settling afterwards runs
    // the work they left queued with the whole fixture alive, rather than during its destruction.
    void TearDown() override
    {
        rows.reset();
        settle();
    }

    // Pool work can post to the main queue and main queue work can start pool work, so one pass
    // over each may leave something behind. Six rounds follow a chain of such hand-overs and still
    // end if work keeps coming.
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            pool.waitUntilIdle();
            mainQueue.runUntilIdle();
        }
        // Objects released with deleteLater() go only once their DeferredDelete events are
        // delivered. Without this, findChild() could still return a widget that is waiting to be
        // deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every call makes a new manager over the same keychain, service and account, so keys deleted
    // through one are gone for `automatic` as well.
    KeyManager keys() { return KeyManager(keychain, std::string(KeyManager::defaultService), "settings.backup-keys"); }

    // The new rows are built before the assignment destroys the old ones. The reference returned,
    // and pointers found inside the rows, hold at most until the next call.
    AutomaticBackupRows& make()
    {
        rows = std::make_unique<AutomaticBackupRows>(
            automatic, backup, strings, mainQueue,
            [this](const std::filesystem::path& folder) { revealed.push_back(folder); }, 1.0);
        rows->show();
        return *rows;
    }
    // Looked up at each use, because the rows may be built again between two steps and a kept
    // pointer could then dangle.
    QCheckBox* toggle() { return rows->findChild<QCheckBox*>(QStringLiteral("settingsAutomaticBackupToggle")); }
    // Null when no child has both that name and that type, which is how the tests check that a row
    // is absent.
    template <class T = QWidget> T* find(const char* name) { return rows->findChild<T*>(QString::fromLatin1(name)); }

    // The order of the fields matters: `automatic` is handed the doubles above it and calls
    // keys(), which needs the keychain, while it is being initialised. Destruction runs in
    // reverse, so the doubles also outlive it.
    MemoryKeychain keychain;
    ManualClock clock;
    ManualMainQueue mainQueue;
    ScriptedSession scheduled;
    ManualTicker ticker;
    WorkerPool pool{2, "automatic-rows-test"};
    // Shared with the list that `automatic` asks for, so a test can change with fail() how the
    // destination behaves after the service was built.
    std::shared_ptr<ScriptedDestination> here =
        std::make_shared<ScriptedDestination>("/here/pelk Backups/W", scheduled, clock);
    UnavailableOffsite noOffsite{strings};
    AutomaticBackup automatic{BackupScheduler::Services{.session = scheduled,
                                                        .clock = clock,
                                                        .mainQueue = mainQueue,
                                                        .pool = pool,
                                                        .ticker = ticker,
                                                        .quitPool = pool},
                              strings,
                              false,
                              [](bool) {},
                              BackupKeychain(keys()),
                              [this] { return std::vector<std::shared_ptr<BackupScheduler::Destination>>{here}; },
                              BackupPolicy{},
                              noOffsite.offsite};
    RecordingLockSession session;
    // Initialising this field performs the assignment, after `session` exists and before `lock` is
    // built over it. Placed below `lock`, it would run too late for the lock's constructor.
    bool openAtStart = (session.unlocked = true);
    ScriptedAuthenticator authenticator;
    AppLock lock{session, preferences, strings, authenticator, mainQueue};
    // Its password starts out empty, so a prompt counts as cancelled until the test sets one.
    RecordingSettingsBackup backup{lock, &automatic};
    std::vector<std::filesystem::path> revealed;
    std::unique_ptr<AutomaticBackupRows> rows;
};

TEST_F(AutomaticBackupRowsTest, ARequestRunsLaterAndASecondOneMeanwhileIsIgnored)
{
    make();
    rows->request(false);
    EXPECT_FALSE(rows->isRequesting()) << "already off";

    toggle()->click();
    EXPECT_TRUE(rows->isRequesting());
    EXPECT_FALSE(toggle()->isEnabled());
    EXPECT_FALSE(toggle()->isChecked()) << "the box shows what automatic backup publishes";
    EXPECT_TRUE(backup.calls.empty()) << "on a later turn";
    // Both calls arrive while the first request is waiting and are dropped. Had the first of them
    // been kept, "ask twice" would be recorded more than once below.
    rows->request(true);
    rows->request(false);

    settle();
    EXPECT_EQ(backup.calls, std::vector<std::string>{"ask twice"}) << "one request ran";
    EXPECT_EQ(backup.titles, std::vector<QString>{strings.say("backupPasswordTitle")});
    EXPECT_FALSE(rows->isRequesting());
    EXPECT_TRUE(toggle()->isEnabled());
    EXPECT_FALSE(automatic.isEnabled()) << "cancelled";

    backup.password = "correct horse";
    toggle()->click();
    settle();
    EXPECT_TRUE(automatic.isEnabled());
    EXPECT_TRUE(toggle()->isChecked());
    // The record is cumulative: one entry from the cancelled attempt and one from this one.
    EXPECT_EQ(backup.calls, (std::vector<std::string>{"ask twice", "ask twice"}));

    // Keys stored: turning on again asks nothing.
    toggle()->click();
    settle();
    EXPECT_FALSE(automatic.isEnabled());
    toggle()->click();
    settle();
    EXPECT_TRUE(automatic.isEnabled());
    EXPECT_EQ(backup.calls.size(), 2u);
}

TEST_F(AutomaticBackupRowsTest, ARefusedUnlockLeavesItOffWithoutAnAlert)
{
    make();
    lock.lock(AppLock::ShutCause::byHand);
    toggle()->click();
    settle();
    // The locked app asks for authentication before any password prompt. The request stays open
    // until the test answers it with fail() or reply().
    ASSERT_EQ(authenticator.requests.size(), 1u);
    authenticator.fail(AuthenticationError::Code::userCancel);
    settle();
    EXPECT_FALSE(automatic.isEnabled());
    EXPECT_FALSE(rows->isRequesting());
    EXPECT_TRUE(backup.calls.empty()) << "no prompt, no alert";

    backup.password = "pw";
    toggle()->click();
    settle();
    // A default Status is the successful answer, after which the password prompt runs and backup
    // is turned on.
    authenticator.reply(Status());
    settle();
    EXPECT_TRUE(automatic.isEnabled());

    lock.lock(AppLock::ShutCause::byHand);
    toggle()->click();
    settle();
    EXPECT_FALSE(automatic.isEnabled()) << "off needs no authentication";
    // The two requests belong to the two attempts to turn it on. Turning it off while locked added
    // none.
    EXPECT_EQ(authenticator.requests.size(), 2u);
}

TEST_F(AutomaticBackupRowsTest, AnEnabledBackupShowsItsDestinationAndButtons)
{
    ASSERT_OK(automatic.enable("pw"));
    settle();
    make();
    settle();
    EXPECT_FALSE(find("backupNeedsPasswordWarning"));
    auto* name = find<QLabel>("destinationName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), strings.say("backupThisComputer"));
    EXPECT_FALSE(find("offsiteChange"));
    EXPECT_FALSE(find("offsiteRemove"));
    EXPECT_FALSE(find("offsiteAdd")) << "no offsite component";
    ASSERT_TRUE(find<QLabel>("destinationDetails")) << "present even when empty";
    rows->resize(460, rows->sizeHint().height());
    QCoreApplication::processEvents();
    saveScreenshot(grab(*rows), QStringLiteral("settings-automatic-backup"));

    // The calls are compared without settling in between, so these two buttons have to reach
    // `backup` within the click itself.
    for (const char* button : {"changeBackupPasswordButton", "restoreFromAutomaticButton"})
        find<QPushButton>(button)->click();
    EXPECT_EQ(backup.calls, (std::vector<std::string>{"changePassword", "restore"}));
    QPushButton* now = find<QPushButton>("backUpNowButton");
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->isEnabled());
}

TEST_F(AutomaticBackupRowsTest, AFolderWhoseFirstBackupFailedHasNoEmptyLineBeforeItsPath)
{
    // Set before enabling, so that the very first backup fails and there is no earlier one whose
    // facts could fill the details line.
    here->fail(posixError(EACCES, "mkdir", "/here/pelk Backups/W"));
    ASSERT_OK(automatic.enable("pw"));
    settle();
    ASSERT_TRUE(automatic.summary().backupFailure || automatic.summary().status);
    make();
    // The positions compared below exist only once the layout has run, hence the fixed size and
    // the event pass.
    rows->resize(460, rows->sizeHint().height());
    QCoreApplication::processEvents();
    saveScreenshot(grab(*rows), QStringLiteral("settings-automatic-backup-failed"));
    auto* state = find<QLabel>("destinationState");
    auto* details = find<QLabel>("destinationDetails");
    auto* path = find<QLabel>("destinationPath");
    ASSERT_TRUE(state && details && path);
    EXPECT_EQ(state->text(), strings.say("backupStateFailed"));
    EXPECT_TRUE(details->text().isEmpty());
    EXPECT_TRUE(details->isHidden());
    // The path follows the heading at the block's own spacing.
    const QWidget* block = path->parentWidget();
    // State and name share the heading and may differ in height. With y growing downwards, the
    // larger of the two bottoms, both in the block's coordinates, is where the heading ends.
    const int headingBottom = std::max(state->mapTo(block, QPoint(0, state->height())).y(),
                                       find<QLabel>("destinationName")->mapTo(block, QPoint(0, 0)).y()
                                           + find<QLabel>("destinationName")->height());
    // An empty details label left visible would put its own height and a second spacing into this
    // gap.
    EXPECT_LE(path->mapTo(block, QPoint(0, 0)).y() - headingBottom, block->layout()->spacing());

    // Once a backup went through, the facts are back.
    here->fail(std::nullopt);
    clock.advance(3600);
    automatic.backUpNow();
    settle();
    make();
    EXPECT_FALSE(find<QLabel>("destinationDetails")->text().isEmpty());
    EXPECT_FALSE(find<QLabel>("destinationDetails")->isHidden());
}

// A backup that failed while pelk spoke English reads in Japanese once the
// language is switched, as the settings build their rows again: the reason
// too, not only the words around it.
TEST_F(AutomaticBackupRowsTest, AFailuresReasonReadsInTheLanguageChosenSince)
{
    here->fail(posixError(ENOSPC, "write", "/here/pelk Backups/W/blobs/B"));
    ASSERT_OK(automatic.enable("pw"));
    settle();
    // Searches the current rows on each call, as make() replaces them between the two checks. A
    // missing label gives an empty string, which fails the comparison instead of crashing.
    const auto warning = [this] {
        auto* line = find<QLabel>("destinationWarning");
        return line ? line->text() : QString();
    };
    make();
    EXPECT_EQ(warning(), strings.say("backupStatusFailed", strings.say("fileProblem.full")));

    preferences.setLanguage(AppLanguage::japanese);
    ASSERT_EQ(strings.language(), AppLanguage::japanese);
    make();
    EXPECT_EQ(warning(), strings.say("backupStatusFailed", strings.say("fileProblem.full")));
    // The comparison above would also hold if both sides fell back to English, so the English word
    // is ruled out separately.
    EXPECT_FALSE(warning().contains(QStringLiteral("disk"), Qt::CaseInsensitive)) << warning().toStdString();
}

// New summaries build the rows again: in a settings page scrolled down to
// them, the page stays where it was. Every new row is shown as the rows are
// built, not a turn later, so the page never shrinks under the scroll bar.
TEST_F(AutomaticBackupRowsTest, RowsBuiltAgainKeepTheSettingsPageWhereItWasScrolled)
{
    ASSERT_OK(automatic.enable("pw"));
    settle();
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    // Taller than the 400 pixel page, so the rows lie below the fold and the page has to scroll to
    // reach them.
    layout->addSpacing(900);
    rows = std::make_unique<AutomaticBackupRows>(
        automatic, backup, strings, mainQueue, [](const std::filesystem::path&) {}, 1.0);
    layout->addWidget(rows.get());
    page.setWidget(form);
    // The fixture owns the rows: they leave the page before it goes.
    const ScopeExit giveBack([this] {
        if (rows)
            rows->setParent(nullptr);
    });
    page.resize(460, 400);
    page.show();
    settle();
    QCoreApplication::processEvents();
    QScrollBar* bar = page.verticalScrollBar();
    // Without a range to scroll, the final comparison would be 0 against 0 and prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    QPushButton* now = find<QPushButton>("backUpNowButton");
    ASSERT_TRUE(now);
    now->click();
    // Checked before settle(), so a button shown only on a later turn is caught. isVisibleTo()
    // leaves out whatever lies above the rows, and a button whose parent is itself hidden is
    // allowed.
    for (QPushButton* button : rows->findChildren<QPushButton*>())
        EXPECT_TRUE(button->isVisibleTo(rows.get()) || !button->parentWidget()->isVisibleTo(rows.get()))
            << button->objectName().toStdString() << " is shown with its rows";
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled) << "the page stayed where the user had scrolled it";
}

TEST_F(AutomaticBackupRowsTest, TheKeysGoneShowsOnlyThePasswordWarning)
{
    ASSERT_OK(automatic.enable("pw"));
    // Deleted behind the service's back, through a second BackupKeychain. The refresh() that
    // follows makes `automatic` look again and report that it needs a password.
    ASSERT_OK(BackupKeychain(keys()).deleteKeys());
    automatic.refresh();
    settle();
    ASSERT_TRUE(automatic.summary().needsPassword);
    make();
    EXPECT_TRUE(find("backupNeedsPasswordWarning"));
    EXPECT_TRUE(find("chooseBackupPasswordButton"));
    EXPECT_FALSE(find("backUpNowButton"));
    EXPECT_FALSE(find("destinationName"));

    backup.password = "new";
    find<QPushButton>("chooseBackupPasswordButton")->click();
    settle();
    EXPECT_EQ(backup.calls, std::vector<std::string>{"ask twice"});
    EXPECT_FALSE(automatic.summary().needsPassword);
    // No make() was called since the click: the rows replaced the warning by themselves when the
    // new summary arrived.
    EXPECT_TRUE(find("backUpNowButton"));
}

} // namespace

} // namespace automaticBackupRowsWidgetTest
