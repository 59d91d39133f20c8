/*
 * Runs the sync rows over a fake source and a hand-driven queue, and checks which widgets exist,
 * what they say and what a click calls. A test edits source->current and calls publish(), after
 * which widgets may have been replaced, so they are looked up again by name each time. Apart from
 * Sync now, clicks only post to the queue and reach the source once it runs. The same queue is the
 * clock of the stuck-download check. One test puts the rows over a real service, and the last one
 * saves screenshots.
 */
#include "app/Settings/SyncRows.h"

#include "app/Design/Strings.h"
#include "app/Design/Palette.h"
#include "app/Design/Widgets/QtPalette.h"

#include "tests/app/Services/Sync/SyncServiceFixture.h"
#include "tests/app/Settings/FakeSyncSource.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace syncRowsWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using State = SyncService::State;
using Kind = State::Kind;
using Seconds = MainQueue::Seconds;

// Having a record is what selects the on layout, whatever the state says. The root volume keeps
// the title short: Shared › pelk Sync.
SyncService::Record folder() { return {Uuid(), {}, QStringLiteral("/home/ada/Shared"), QStringLiteral("/")}; }

class SyncRowsWidgetTest : public ::testing::Test {
protected:
    // The rows go while the source and the queue still exist. No event loop is running, so
    // deletions posted with deleteLater have to be sent by hand.
    void TearDown() override
    {
        rows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SyncRows& make(const Strings* language = nullptr)
    {
        // With no language given, the rows speak English. Calling this again builds the new rows
        // before the old ones are destroyed, because the assignment comes last.
        rows = std::make_unique<SyncRows>(source, language ? *language : strings, mainQueue, 1.0);
        rows->resize(460, rows->sizeHint().height());
        rows->show();
        return *rows;
    }
    // A widget waiting for its deletion is still a child, and find() would return it. Sending the
    // deletions here makes a null result mean that the widget is gone.
    void publish()
    {
        source->publish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T = QWidget> T* find(const char* name) { return rows->findChild<T*>(QString::fromLatin1(name)); }
    template <class T = QWidget> QList<T*> all(const char* name)
    {
        return rows->findChildren<T*>(QString::fromLatin1(name));
    }
    // A missing label reads as empty text, so a comparison fails instead of crashing. To tell
    // absent from empty, use find().
    QString textOf(const char* name)
    {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Visibility is taken relative to the rows, so it does not depend on the window really being
    // on screen. A missing widget also counts as not shown.
    bool shown(const char* name)
    {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(rows.get());
    }
    // The buttons of the on layout, left to right.
    std::vector<QString> buttonOrder()
    {
        QList<QPushButton*> buttons = rows->findChildren<QPushButton*>();
        // In reading order: the row wraps its buttons when it is narrow.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
            // The height is compared before the horizontal position: a button at the left edge of
            // the second line comes after one far right on the first.
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        std::vector<QString> names;
        for (QPushButton* b : buttons)
            if (!b->objectName().isEmpty())
                names.push_back(b->objectName());
        return names;
    }
    // Clicking a disabled button does nothing in Qt, so that is made a failure here. A failed
    // assertion leaves only this helper; the calling test goes on.
    void click(const char* name)
    {
        auto* button = find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // The order of these members matters: the source is built with the strings, and the rows,
    // declared last, are destroyed first.
    const Strings strings{AppLanguage::english};
    std::shared_ptr<FakeSyncSource> source = std::make_shared<FakeSyncSource>(strings);
    ManualMainQueue mainQueue;
    std::unique_ptr<SyncRows> rows;
};

TEST_F(SyncRowsWidgetTest, OffShowsTurnOnAloneAndDiagnosticsOnlyWithEvents)
{
    make();
    EXPECT_NE(find("syncTurnOnButton"), nullptr);
    EXPECT_EQ(find("syncDiagnosticsButton"), nullptr);
    EXPECT_EQ(find("syncNowButton"), nullptr);
    EXPECT_EQ(find("syncFolderTitle"), nullptr);
    EXPECT_TRUE(find("syncTurnOnButton")->isEnabled());

    // The two facts act apart: waiting for a backup disables turning on, while having events
    // brings in the diagnostics button.
    source->current.waitingForBackup = true;
    source->current.hasEvents = true;
    publish();
    EXPECT_FALSE(find("syncTurnOnButton")->isEnabled());
    EXPECT_NE(find("syncDiagnosticsButton"), nullptr);

    source->current.waitingForBackup = false;
    publish();
    click("syncTurnOnButton");
    click("syncDiagnosticsButton");
    // Posted: the service's questions come after the click has ended.
    EXPECT_TRUE(source->calls.empty());
    // The posted calls reach the source in the order of the clicks.
    mainQueue.runUntilIdle();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"enable", "diagnostics"}));
}

TEST_F(SyncRowsWidgetTest, OnShowsTheFolderTheStateAndDetailsOnlyWithDevicesOrDownloads)
{
    source->current.record = folder();
    source->current.state = State::of(Kind::idle);
    make();
    EXPECT_EQ(find("syncTurnOnButton"), nullptr);
    EXPECT_EQ(textOf("syncFolderTitle"), "Shared › pelk Sync");
    EXPECT_EQ(textOf("syncState"), "Synced");
    EXPECT_EQ(find("syncDetails"), nullptr);
    EXPECT_EQ(find("syncDownloadsStuck"), nullptr);
    EXPECT_EQ(find("syncSupportHint"), nullptr);
    // Diagnostics is offered here although no events were set; only the off layout depends on
    // them.
    EXPECT_EQ(buttonOrder(), (std::vector<QString>{"syncNowButton", "syncTurnOffButton", "syncDiagnosticsButton"}));

    source->current.pendingDownloads = 1;
    publish();
    EXPECT_EQ(textOf("syncDetails"), "1 file to download");

    source->current.deviceCount = 1;
    // The count and the names are separate facts of the source, so both are set.
    source->current.deviceNames = {{Uuid::random(), QStringLiteral("Mac A")}};
    publish();
    EXPECT_EQ(textOf("syncDetails"), "1 computer · 1 file to download");

    source->current.pendingDownloads = 0;
    publish();
    EXPECT_EQ(textOf("syncDetails"), "1 computer");

    // Turned off elsewhere: the off layout at once.
    source->current.record.reset();
    publish();
    EXPECT_NE(find("syncTurnOnButton"), nullptr);
    EXPECT_EQ(find("syncFolderTitle"), nullptr);
}

// The record stays set throughout, so even Kind::off keeps the on layout and its button.
TEST_F(SyncRowsWidgetTest, SyncNowIsDisabledOnlyWhileSyncing)
{
    source->current.record = folder();
    make();
    const std::vector<std::pair<State, bool>> cases{
        {State::of(Kind::off), true},
        {State::of(Kind::idle), true},
        {State::of(Kind::syncing), false},
        {State::of(Kind::disconnected), true},
        {State::failedDescribed(QStringLiteral("x")), true},
    };
    for (const auto& [state, enabled] : cases) {
        SCOPED_TRACE(int(state.kind));
        source->current.state = state;
        publish();
        EXPECT_EQ(find("syncNowButton")->isEnabled(), enabled);
    }
}

TEST_F(SyncRowsWidgetTest, SyncNowRunsInTheClickTurnAndTheOthersLater)
{
    source->current.record = folder();
    // The adopt button exists only with a problem that calls for it, such as this one.
    source->current.problems = {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere)};
    make();
    click("syncNowButton");
    EXPECT_EQ(source->calls, (std::vector<std::string>{"syncNow"}));
    click("syncAdoptButton");
    click("syncTurnOffButton");
    click("syncDiagnosticsButton");
    // Three clicks have added nothing yet: their calls wait in the queue, and they must not need
    // the rows when they run.
    EXPECT_EQ(source->calls.size(), 1u);
    // Even when the rows are gone by then.
    rows.reset();
    mainQueue.runUntilIdle();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"syncNow", "adopt", "disable", "diagnostics"}));
}

TEST_F(SyncRowsWidgetTest, ProblemsShowTheirLinesAndTheAdoptButtonFirst)
{
    source->current.record = folder();
    // This state holds the key of a text, which is looked up when the rows are built;
    // failedDescribed() holds finished text instead.
    source->current.state = State::failed("syncFolderMissing");
    make();
    EXPECT_EQ(textOf("syncState"), "Sync failed");
    EXPECT_EQ(textOf("syncFailure"), strings.say("syncFolderMissing"));
    // Kept as what failed, so rows built in a language chosen since speak
    // it in the reason too.
    const Strings japanese{AppLanguage::japanese};
    make(&japanese);
    EXPECT_EQ(textOf("syncFailure"), japanese.say("syncFolderMissing"));
    EXPECT_NE(textOf("syncFailure"), strings.say("syncFolderMissing"));
    // Back to English rows, since the checks below compare with the English strings.
    make();
    // A failed state needs support.
    EXPECT_TRUE(textOf("syncSupportHint").contains(Strings::supportAddress()));
    EXPECT_EQ(find("syncNeedsNewPassword"), nullptr);
    EXPECT_EQ(find("syncAdoptButton"), nullptr);

    // The two sources of trouble are separate: an idle state drops the failure line, while the
    // problems bring their own lines and put the adopt button first.
    source->current.state = State::of(Kind::idle);
    source->current.problems = {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere),
                                SyncProblem::of(SyncProblem::Kind::groupMissing)};
    publish();
    EXPECT_EQ(find("syncFailure"), nullptr);
    EXPECT_EQ(textOf("syncNeedsNewPassword"), strings.say("syncNeedsNewPassword"));
    EXPECT_EQ(buttonOrder(),
              (std::vector<QString>{"syncAdoptButton", "syncNowButton", "syncTurnOffButton", "syncDiagnosticsButton"}));
    // One line per message of the service, in order.
    const QStringList messages = source->facts().messages;
    QStringList shownMessages;
    for (QLabel* line : all<QLabel>("syncMessage"))
        shownMessages << line->text();
    EXPECT_EQ(shownMessages, messages);
}

TEST_F(SyncRowsWidgetTest, StuckLineComesAtTheFirstCheckAfterAnHour)
{
    source->current.record = folder();
    source->current.state = State::of(Kind::idle);
    source->current.pendingDownloads = 2;
    // The start lies 30 seconds after the build, so the hour is full at 3,630 s, between the
    // checks at 3,600 and 3,660.
    source->current.pendingSince = mainQueue.now() + Seconds(30);
    make();
    // The line is built hidden as soon as downloads are pending, so a later check only has to show
    // it.
    EXPECT_NE(find("syncDownloadsStuck"), nullptr);
    EXPECT_FALSE(shown("syncDownloadsStuck"));

    // Checks at 60, 120, ... 3,600 s from the build: at 3,600 only 59.5
    // minutes have passed; the next check finds the hour.
    mainQueue.advance(Seconds(3600));
    EXPECT_FALSE(shown("syncDownloadsStuck"));
    mainQueue.advance(Seconds(60));
    EXPECT_TRUE(shown("syncDownloadsStuck"));
    EXPECT_EQ(textOf("syncDownloadsStuck"), strings.say("syncDownloadsStuck"));

    // Each check reads the service again: the downloads moved on.
    source->current.pendingSince = mainQueue.now();
    mainQueue.advance(Seconds(60));
    EXPECT_FALSE(shown("syncDownloadsStuck"));
    // Only the start time is cleared; the count of 2 stays as it was. With no start time the line
    // stays hidden, even after two more hours.
    source->current.pendingSince.reset();
    mainQueue.advance(Seconds(7200));
    EXPECT_FALSE(shown("syncDownloadsStuck"));

    // Without pending downloads there is no line and no check.
    publish();
    EXPECT_EQ(find("syncDownloadsStuck"), nullptr);
    // An empty queue shows that the repeating check was cancelled with the line and does not post
    // itself again.
    EXPECT_EQ(mainQueue.waiting(), 0u);
}

TEST_F(SyncRowsWidgetTest, StuckAtBuildShowsAtOnceAndTheCheckEndsWithTheRows)
{
    source->current.record = folder();
    source->current.pendingDownloads = 1;
    source->current.pendingSince = mainQueue.now();
    // The clock moves before the rows exist, so they are built at exactly one hour, which already
    // counts as stuck.
    mainQueue.advance(Seconds(3600));
    make();
    EXPECT_TRUE(shown("syncDownloadsStuck"));
    EXPECT_EQ(mainQueue.waiting(), 1u);
    rows.reset();
    // The pending check has to go with the rows; left in the queue, it would run for rows that no
    // longer exist.
    EXPECT_EQ(mainQueue.waiting(), 0u);
}

// The rows over a real service: they follow what it publishes.
class SyncRowsServiceTest : public SyncRowsWidgetTest {
protected:
    // The device is declared last because it is built from the members above it. All of these are
    // destroyed before the base's rows would be, so the rows depend on TearDown, which drops them
    // while the service is still there.
    FakeVolumes volumes;
    HeldReads held;
    SyncReads reads{held.cloud()};
    Dialogs dialogs;
    TempDir chosen;
    ServiceDevice a{"Mac A", mainQueue, volumes, reads, dialogs};
};

TEST_F(SyncRowsServiceTest, FollowTheServiceFromJoiningToAFinishedRound)
{
    // over() returns a plain pointer, which the fixture takes over. make() is not used here
    // because it builds over the fake source.
    rows.reset(SyncRows::over(*a.service, strings, mainQueue, 1.0));
    rows->show();
    EXPECT_NE(find("syncTurnOnButton"), nullptr);

    const SecretBytes key = newGroupKey();
    auto group = SyncEngine::create(chosen.path(), key, a.device.clock.now());
    ASSERT_OK(group);
    // Joining makes the service publish a record, and the rows must leave the off layout without
    // being told. The deletions are sent by hand because publish() is not involved.
    a.join(chosen.path(), *group, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find("syncTurnOnButton"), nullptr);
    EXPECT_EQ(textOf("syncFolderTitle"), QString::fromStdString(chosen.path().filename().string()) + " › pelk Sync");

    click("syncNowButton");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The round has started within the click but cannot finish until the queue runs, so the
    // syncing state can be observed.
    EXPECT_EQ(textOf("syncState"), "Syncing…");
    EXPECT_FALSE(find("syncNowButton")->isEnabled());
    // The queue is run until the service leaves the syncing state. If that does not happen, the
    // test stops here.
    ASSERT_TRUE(drainUntil(mainQueue, [&] { return a.service->state().kind != Kind::syncing; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the start is compared, as the time depends on the clock. The trailing space still
    // matters: it rules out a bare Synced with no time.
    EXPECT_TRUE(textOf("syncState").startsWith("Synced ")) << textOf("syncState").toStdString();
    // No other device has joined, so the count includes this computer.
    EXPECT_EQ(textOf("syncDetails"), "1 computer");
    EXPECT_TRUE(find("syncNowButton")->isEnabled());
}

// For review: every line of the on layout and the off layout, light and
// dark, at 1.0 and 1.3.
TEST_F(SyncRowsWidgetTest, Screenshots)
{
    // The facts are picked to bring out as many lines as possible at once: a failure, a problem,
    // devices and downloads.
    source->current.state = State::failedDescribed(QStringLiteral("The sync folder could not be read."));
    source->current.deviceCount = 2;
    source->current.deviceNames = {{Uuid::random(), QStringLiteral("Mac A")},
                                   {Uuid::random(), QStringLiteral("Mac B")}};
    source->current.pendingDownloads = 3;
    source->current.pendingSince = mainQueue.now();
    source->current.problems = {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere)};
    source->current.hasEvents = true;
    // An hour passes before anything is built, so the stuck line is visible in each picture.
    mainQueue.advance(Seconds(3600));
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            // A new window for each round also deletes the two rows of the round before.
            QWidget window;
            window.setPalette(qtPalette(dark ? Palette::dark() : Palette::light()));
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(int(20 * scale), int(16 * scale), int(20 * scale), int(16 * scale));
            layout->setSpacing(int(24 * scale));
            // Both rows share one source. The first is built without a record and the second with
            // one, and nothing is published in between, so the first keeps its off layout.
            source->current.record.reset();
            layout->addWidget(new SyncRows(source, strings, mainQueue, scale, &window));
            source->current.record = folder();
            layout->addWidget(new SyncRows(source, strings, mainQueue, scale, &window));
            layout->addStretch(1);
            window.resize(int(460 * scale), window.sizeHint().height());
            window.show();
            saveScreenshot(grab(window), QStringLiteral("sync-rows-%1-%2").arg(dark ? "dark" : "light").arg(scale));
        }
    }
}

} // namespace

} // namespace syncRowsWidgetTest
