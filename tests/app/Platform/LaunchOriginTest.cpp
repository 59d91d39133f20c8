/*
 * Checks how a launch is classed as atLogin or byHand, and how the facts behind that are
 * collected. LaunchOrigin::gather fills a LaunchFacts from the program's arguments, from logind
 * and from the process's own start time; LaunchOrigin::current then decides from those facts and a
 * clock, and logs one line. The decision is tested with facts made by hand and needs no bus. The
 * gathering runs against a logind double on a private system bus, and those tests skip when there
 * is no dbus-daemon.
 */
#include "app/Platform/LaunchOrigin.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/app/FakeLogindProcess.h"
#include "tests/doubles/app/PrivateBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace launchOriginTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// In seconds since 1970. The table's other times are offsets from this moment.
constexpr double sessionStart = 1'700'000'000.0;

} // namespace

TEST(LaunchOriginTest, ALaunchSoonAfterTheSessionBeganOrByTheAutostartEntryIsAtLogin)
{
    struct Case {
        const char* name;
        bool flag;
        std::optional<double> sessionStartedAt;
        // Empty leaves facts.ownStart unset, and the clock's now then takes its place in the
        // decision.
        std::optional<double> ownStartAfter; // seconds after the session began
        // Rows with a known own start mostly put the clock far off, at 5000 s. In "179 s after" a
        // decision made from the clock would come out as byHand and log 5000s.
        double clockAfter;                   // the clock's now, likewise
        LaunchOrigin::Value origin;
        const char* line;
    };
    // The flag alone is enough for atLogin. Without it the process must have started less than 180
    // s after the session: 179 is atLogin, 180 is byHand, and -30 is below the limit too. An
    // unknown session start without the flag counts as byHand.
    const Case cases[] = {
        {"179 s after", false, sessionStart, 179, 5000, LaunchOrigin::atLogin,
         "launch atLogin: login flag false, since session start 179s"},
        {"180 s after", false, sessionStart, 180, 5000, LaunchOrigin::byHand,
         "launch byHand: login flag false, since session start 180s"},
        {"hours after, by the entry", true, sessionStart, 7200, 7200, LaunchOrigin::atLogin,
         "launch atLogin: login flag true, since session start 7200s"},
        {"the session began after the process", false, sessionStart, -30, 5000, LaunchOrigin::atLogin,
         "launch atLogin: login flag false, since session start -30s"},
        {"no session start", false, std::nullopt, 10, 10, LaunchOrigin::byHand,
         "launch byHand: login flag false, since session start unknown"},
        {"no session start, by the entry", true, std::nullopt, 10, 10, LaunchOrigin::atLogin,
         "launch atLogin: login flag true, since session start unknown"},
        {"own start unknown, now 179 s after", false, sessionStart, std::nullopt, 179, LaunchOrigin::atLogin,
         "launch atLogin: login flag false, since session start 179s"},
        {"own start unknown, now 180 s after", false, sessionStart, std::nullopt, 180, LaunchOrigin::byHand,
         "launch byHand: login flag false, since session start 180s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ManualClock clock(Date{sessionStart + c.clockAfter});
        LaunchFacts facts;
        facts.loginFlag = c.flag;
        if (c.sessionStartedAt)
            facts.sessionStart = Date{*c.sessionStartedAt};
        if (c.ownStartAfter)
            facts.ownStart = Date{sessionStart + *c.ownStartAfter};

        // The log line arrives as a string_view, so it is copied into a string that can outlive
        // the callback.
        std::vector<std::string> logged;
        const LaunchOrigin origin =
            LaunchOrigin::current(facts, clock, [&](std::string_view line) { logged.emplace_back(line); });
        EXPECT_EQ(origin, c.origin);
        // Comparing the whole vector also checks that exactly one line was logged.
        EXPECT_EQ(logged, std::vector<std::string>{c.line});
    }
}

TEST(LaunchOriginTest, TheOriginsWordsAreTheLogs)
{
    // The same words follow "launch" in the log lines above, so renaming one changes the log as
    // well.
    EXPECT_STREQ(LaunchOrigin(LaunchOrigin::atLogin).word(), "atLogin");
    EXPECT_STREQ(LaunchOrigin(LaunchOrigin::byHand).word(), "byHand");
}

TEST(LaunchOriginTest, ThisProcessKnowsWhenItStarted)
{
    const auto started = LaunchOrigin::processStartTime();
    ASSERT_TRUE(started.has_value());
    // The kernel counts from a boot time in whole seconds.
    const double age = SystemClock::shared().now().secondsSince(*started);
    // Rounding can put the start slightly after now, which makes a small negative age acceptable.
    EXPECT_GT(age, -2.0);
    // A loose bound that catches gross errors, such as a start counted from boot instead of from
    // 1970.
    EXPECT_LT(age, 3600.0);
}

TEST(LaunchOriginGatherTest, TheLoginFlagIsTheAutostartArgumentAndTheSessionStartComesFromLogind)
{
    PrivateBus systemBus;
    if (!systemBus.available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const QString program = QStringLiteral("/usr/bin/pelk");
    struct Case {
        const char* name;
        QStringList logindOptions;
        QStringList arguments;
        bool flag;
        std::optional<double> sessionStart;
    };
    // The double takes its timestamp in microseconds: 1700000000250000 becomes 1'700'000'000.25 s
    // and 5000000 becomes 5.0 s. "--autostarts" shows that the flag needs the whole argument, not
    // just its beginning. When the process has no session, the user's display session supplies the
    // start.
    const Case cases[] = {
        {"by the autostart entry",
         {QStringLiteral("--timestamp"), QStringLiteral("1700000000250000")},
         {program, QStringLiteral("--autostart")},
         true,
         1'700'000'000.25},
        {"by hand",
         {QStringLiteral("--timestamp"), QStringLiteral("1700000000250000")},
         {program},
         false,
         1'700'000'000.25},
        {"another argument", {}, {program, QStringLiteral("--autostarts")}, false, std::nullopt},
        {"a session of unknown start", {}, {program}, false, std::nullopt},
        {"the display session",
         {QStringLiteral("--no-session-by-pid"), QStringLiteral("--timestamp"), QStringLiteral("5000000")},
         {program},
         false,
         5.0},
        {"no session",
         {QStringLiteral("--no-session-by-pid"), QStringLiteral("--no-display"), QStringLiteral("--timestamp"),
          QStringLiteral("5000000")},
         {program},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLogindProcess logind(QStringLiteral(PELK_FAKE_LOGIND), systemBus.address(), c.logindOptions);
        // An early gather would find no logind and report the session start as unknown.
        ASSERT_TRUE(logind.ready());
        const LaunchFacts facts = LaunchOrigin::gather(c.arguments, systemBus.connect());
        EXPECT_EQ(facts.loginFlag, c.flag);
        // This has to stop the test on a mismatch, as the optional is dereferenced below.
        ASSERT_EQ(facts.sessionStart.has_value(), c.sessionStart.has_value());
        if (c.sessionStart) {
            EXPECT_DOUBLE_EQ(facts.sessionStart->secondsSince1970, *c.sessionStart);
        }
        // The own start does not depend on logind, so it is there even in the rows without a
        // session.
        EXPECT_TRUE(facts.ownStart.has_value());
    }
}

TEST(LaunchOriginGatherTest, WithoutLogindTheSessionStartIsUnknown)
{
    PrivateBus systemBus;
    if (!systemBus.available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const LaunchFacts facts = LaunchOrigin::gather({QStringLiteral("pelk")}, systemBus.connect());
    EXPECT_FALSE(facts.sessionStart.has_value());
}

} // namespace launchOriginTest
