/*
 * Checks the wording of the sync rows through static functions that take plain values, so no
 * widget is built. Times are made in the computer's own time zone and passed with an explicit now,
 * which keeps the expected texts independent of when and where the tests run. The state text draws
 * on three facts: the service's state, the time of the last sync and whether a round was held
 * back.
 */
#include "app/Settings/SyncRows.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace syncRowsTextTest {

using namespace pelk;

namespace {

using State = SyncService::State;
using Kind = State::Kind;
using Seconds = MainQueue::Seconds;

class SyncRowsTextTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};
};

// The expected texts are local clock times. Built in UTC, 09:05 would read as another hour in most
// zones.
Date localDate(int year, int month, int day, int hour, int minute)
{
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
    return Date::fromMillis(at.toMSecsSinceEpoch());
}

TEST_F(SyncRowsTextTest, StateWordFollowsTheServiceState)
{
    const Date now = localDate(2026, 3, 10, 14, 0);
    struct Case {
        State state;
        std::optional<Date> lastSyncedAt;
        QString expected;
        bool heldBack = false;
    };
    // The calendar day decides the format, not the time passed: 23:59 on 9 March is about 14 hours
    // before now, yet it gets its date. Being held back changes only the idle text; syncing and
    // failed keep their own.
    const std::vector<Case> cases{
        {State::of(Kind::off), std::nullopt, "Off"},
        {State::of(Kind::idle), std::nullopt, "Synced"},
        {State::of(Kind::idle), localDate(2026, 3, 10, 9, 5), "Synced 09:05"},
        {State::of(Kind::idle), localDate(2026, 3, 9, 23, 59), "Synced 2026-03-09 23:59"},
        {State::of(Kind::syncing), localDate(2026, 3, 10, 9, 5), "Syncing…"},
        {State::of(Kind::disconnected), std::nullopt, "Folder not connected"},
        // The failure's own text has a line of its own, not the heading.
        {State::failedDescribed("The folder is gone."), localDate(2026, 3, 10, 9, 5), "Sync failed"},
        // A round that ended before sending has not synced: the time of the
        // last one that did would claim this computer's changes went out.
        {State::of(Kind::idle), localDate(2026, 3, 10, 9, 5), "Waiting for another computer’s files", true},
        {State::of(Kind::idle), std::nullopt, "Waiting for another computer’s files", true},
        {State::of(Kind::syncing), localDate(2026, 3, 10, 9, 5), "Syncing…", true},
        {State::failedDescribed("The folder is gone."), localDate(2026, 3, 10, 9, 5), "Sync failed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        SyncRows::Facts facts;
        facts.state = c.state;
        facts.lastSyncedAt = c.lastSyncedAt;
        facts.heldBack = c.heldBack;
        EXPECT_EQ(SyncRows::state(strings, facts, now), c.expected);
    }
}

TEST_F(SyncRowsTextTest, WhenWritesTodayAsTimeAndOtherDaysInFull)
{
    // Half past midnight puts yesterday close: 23:59 is 31 minutes ago and is still written in
    // full, while 00:00 already counts as today.
    const Date now = localDate(2026, 3, 10, 0, 30);
    EXPECT_EQ(SyncRows::when(localDate(2026, 3, 10, 0, 0), now), "00:00");
    EXPECT_EQ(SyncRows::when(localDate(2026, 3, 9, 23, 59), now), "2026-03-09 23:59");
    // Same day and month a year earlier, so the year has to be compared too.
    EXPECT_EQ(SyncRows::when(localDate(2025, 3, 10, 0, 15), now), "2025-03-10 00:15");
}

// A zero count adds no entry, and a count of one takes the singular.
TEST_F(SyncRowsTextTest, DetailsListDevicesThenDownloads)
{
    struct Case {
        std::int64_t devices;
        std::int64_t downloads;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {0, 0, {}},
        {1, 0, {"1 computer"}},
        {3, 0, {"3 computers"}},
        {0, 1, {"1 file to download"}},
        {1, 1, {"1 computer", "1 file to download"}},
        {2, 40, {"2 computers", "40 files to download"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(" | ").toStdString());
        SyncRows::Facts facts;
        facts.deviceCount = c.devices;
        facts.pendingDownloads = c.downloads;
        EXPECT_EQ(SyncRows::details(strings, facts), c.expected);
    }
}

TEST_F(SyncRowsTextTest, FolderTitleNamesTheChosenFolderAndTheEngineFolder)
{
    struct Case {
        QString path;
        QString volume;
        QString expected;
    };
    // On the root volume only the chosen folder's own name is shown, without home or ada. On a
    // mounted volume the last part of the mount path comes first.
    const std::vector<Case> cases{
        {"/home/ada/Shared", "/", "Shared › pelk Sync"},
        {"/media/ada/USB/Shared", "/media/ada/USB", "USB › Shared › pelk Sync"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SyncService::Record record{Uuid(), {}, c.path, c.volume};
        EXPECT_EQ(SyncRows::folderTitle(record), c.expected);
    }
}

// The limit is inclusive. Counted from 100, the downloads are not stuck at 3,699.5 and are stuck
// at 3,700. Without a start time they are not stuck, however late it is.
TEST_F(SyncRowsTextTest, DownloadsAreStuckFromOneHour)
{
    const Seconds since(100);
    EXPECT_FALSE(SyncRows::isStuck(std::nullopt, Seconds(1e6)));
    EXPECT_FALSE(SyncRows::isStuck(since, since));
    EXPECT_FALSE(SyncRows::isStuck(since, since + Seconds(3599.5)));
    EXPECT_TRUE(SyncRows::isStuck(since, since + Seconds(3600)));
    EXPECT_TRUE(SyncRows::isStuck(since, since + Seconds(86400)));
}

} // namespace

} // namespace syncRowsTextTest
