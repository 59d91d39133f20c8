/*
 * Tests backup thinning in two layers: where calendar hours, days, weeks and months begin in
 * Berlin, and which snapshots BackupRetention::keep leaves. keep chooses a band by a snapshot's
 * age and uses the calendar to group the snapshots within it, so the second table rests on what
 * the first one checks. Both tables build a calendar for each case, because the first day of the
 * week varies. Instants are given in UTC, which makes the results independent of the machine's own
 * time zone.
 */
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupRetention.h"

#include <gtest/gtest.h>

#include <ctime>

namespace backupRetentionTest {

using namespace pelk;
using Component = BackupCalendar::Component;

namespace {

// 2024-03-31 is a Sunday; Berlin springs forward at 01:00 UTC that day and
// falls back at 01:00 UTC on 2024-10-27.
Date utc(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    // The braces zero the fields that aren't set below. tm counts years from 1900 and months from
    // 0, so March 2024 becomes 124 and 2.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC; mktime would apply the local zone and shift each expected
    // value.
    return Date{static_cast<double>(timegm(&tm))};
}

// The pointer is null if the zone is unknown. The EXPECT here doesn't stop the caller, so callers
// assert again before they use it.
std::unique_ptr<IcuBackupCalendar> berlin(int firstWeekday)
{
    auto calendar = IcuBackupCalendar::make("Europe/Berlin", firstWeekday);
    EXPECT_TRUE(calendar);
    return calendar;
}

// ICU numbers the days of the week from 1 for Sunday.
constexpr int sunday = 1;
constexpr int monday = 2;

} // namespace

TEST(BackupCalendarTest, BerlinIntervalsAcrossDaylightSavingChanges)
{
    struct Case {
        const char* what;
        int firstWeekday;
        Component component;
        Date instant;
        Date start;
    };
    // Berlin midnight is 23:00 UTC of the day before in winter and 22:00 in summer. Noon on 31
    // March is already summer time, but that day began in winter time, so its start is 30 March
    // 23:00; applying noon's offset would give 22:00. In the autumn night 00:30 and 01:30 UTC both
    // read 02:30 locally, yet they belong to two separate hours.
    const Case cases[] = {
        {"day of the spring change starts at CET midnight", sunday, Component::day, utc(2024, 3, 31, 12),
         utc(2024, 3, 30, 23)},
        {"the day after starts at CEST midnight", sunday, Component::day, utc(2024, 4, 1, 10), utc(2024, 3, 31, 22)},
        {"first 02:30 of the fall-back night", sunday, Component::hour, utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 0)},
        {"second 02:30 of the fall-back night", sunday, Component::hour, utc(2024, 10, 27, 1, 30),
         utc(2024, 10, 27, 1)},
        {"week from Sunday", sunday, Component::weekOfYear, utc(2024, 4, 2, 12), utc(2024, 3, 30, 23)},
        {"week from Monday", monday, Component::weekOfYear, utc(2024, 3, 31, 12), utc(2024, 3, 24, 23)},
        {"week from Monday, on the Monday", monday, Component::weekOfYear, utc(2024, 4, 1, 12), utc(2024, 3, 31, 22)},
        {"month after the change", sunday, Component::month, utc(2024, 4, 15, 8), utc(2024, 3, 31, 22)},
        {"month before the change", monday, Component::month, utc(2024, 3, 15, 8), utc(2024, 2, 29, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto calendar = berlin(c.firstWeekday);
        ASSERT_TRUE(calendar);
        auto start = calendar->start(c.component, c.instant);
        ASSERT_TRUE(start);
        EXPECT_DOUBLE_EQ(start->secondsSince1970, c.start.secondsSince1970);
    }
    // An unknown zone gives null instead of falling back to another zone, which would move the
    // bucket borders unnoticed.
    EXPECT_FALSE(IcuBackupCalendar::make("Nowhere/Atlantis", sunday));
    EXPECT_TRUE(IcuBackupCalendar::user());
}

TEST(BackupRetentionTest, KeepsTheEarliestOfEachBucketAndTheNewest)
{
    // Entries come in no fixed order: the newest is first in one case and last in others, so keep
    // has to find it by time.
    struct Case {
        const char* what;
        int firstWeekday;
        Date now;
        std::vector<BackupRetention::Entry> entries;
        std::set<std::string> protectedNames;
        std::set<std::string> kept;
    };
    const Date n = utc(2024, 4, 10, 12);
    // An age equal to a limit belongs to the longer band. At 604,799 s a1 and a2 share a day
    // bucket: a1 wins by name and a2 stays because it is protected. One second older, b1 and b2
    // share a week bucket and protection no longer saves b2. In the spring case 22:30 UTC is still
    // 30 March in Berlin, while 23:30 and 00:30 UTC both fall on the 31st, so c gives way to b.
    // With equal latest instants x wins the bucket and y counts as the newest.
    const std::vector<Case> cases = {
        {"empty list", sunday, n, {}, {}, {}},
        {"one snapshot years old", sunday, n, {{"a", utc(2020, 1, 1, 0)}}, {}, {"a"}},
        {"all beyond 182 days keep only the newest",
         sunday,
         n,
         {{"a", n.addingSeconds(-15724800)}, {"b", n.addingSeconds(-20000000)}, {"c", n.addingSeconds(-16000000)}},
         {},
         {"a"}},
        {"one clock hour keeps its earliest and the newest",
         sunday,
         utc(2024, 3, 31, 10, 59),
         {{"a", utc(2024, 3, 31, 10, 9)}, {"b", utc(2024, 3, 31, 10, 10, 40)}, {"c", utc(2024, 3, 31, 10, 58, 50)}},
         {},
         {"a", "c"}},
        {"local days across the spring change",
         sunday,
         utc(2024, 4, 3, 12),
         {{"a", utc(2024, 3, 30, 22, 30)},
          {"b", utc(2024, 3, 30, 23, 30)},
          {"c", utc(2024, 3, 31, 0, 30)},
          {"d", utc(2024, 4, 3, 11, 59)}},
         {},
         {"a", "b", "d"}},
        {"weeks from Sunday",
         sunday,
         utc(2024, 4, 20, 12),
         {{"a", utc(2024, 3, 31, 10)},
          {"b", utc(2024, 4, 1, 10)},
          {"c", utc(2024, 4, 6, 10)},
          {"d", utc(2024, 4, 20, 11)}},
         {},
         {"a", "d"}},
        {"weeks from Monday",
         monday,
         utc(2024, 4, 20, 12),
         {{"a", utc(2024, 3, 31, 10)},
          {"b", utc(2024, 4, 1, 10)},
          {"c", utc(2024, 4, 6, 10)},
          {"d", utc(2024, 4, 20, 11)}},
         {},
         {"a", "b", "d"}},
        {"band edges: 86,400 s is a day, 604,800 s a week, 2,419,200 s a month",
         sunday,
         n,
         {{"day", n.addingSeconds(-86400)},
          {"week", n.addingSeconds(-604800)},
          {"month", n.addingSeconds(-2419200)},
          {"none", n.addingSeconds(-15724800)},
          {"new", n}},
         {},
         {"day", "week", "month", "new"}},
        {"protection ends at 604,800 s; equal instants go to the smaller name",
         sunday,
         n,
         {{"a1", n.addingSeconds(-604799)},
          {"a2", n.addingSeconds(-604799)},
          {"b1", n.addingSeconds(-604800)},
          {"b2", n.addingSeconds(-604800)},
          {"new", n}},
         {"a2", "b2", "unknown"},
         {"a1", "a2", "b1", "new"}},
        {"equal latest instants: the bucket's and the newest both stay",
         sunday,
         n,
         {{"y", n.addingSeconds(-60)}, {"x", n.addingSeconds(-60)}},
         {},
         {"x", "y"}},
        {"a snapshot from the future is the newest, in the hour band",
         sunday,
         n,
         {{"a", n.addingSeconds(-120)}, {"future", n.addingSeconds(7200)}},
         {},
         {"a", "future"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto calendar = berlin(c.firstWeekday);
        ASSERT_TRUE(calendar);
        // Whole sets are compared, so a snapshot kept by mistake fails the case just as a lost one
        // does. A protected name without an entry, such as "unknown", must not turn up in the
        // result.
        EXPECT_EQ(BackupRetention::keep(c.entries, c.now, c.protectedNames, *calendar), c.kept);
    }
}

} // namespace backupRetentionTest
