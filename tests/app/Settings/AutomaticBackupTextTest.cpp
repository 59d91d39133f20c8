/*
 * Checks how AutomaticBackupRows puts a BackupSummary into words, through static functions that
 * need no widget, service or queue. Each test fills in a summary, passes it on with the texts and,
 * where time matters, an explicit "now", and compares the result with what Strings gives for the
 * expected keys. State picks a single text by precedence, while details and warnings return lists
 * whose order is part of the check. Dates are built from local wall-clock time, so the expected
 * hours hold in whatever time zone the tests run.
 */
#include "app/Settings/AutomaticBackupRows.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <pwd.h>
#include <unistd.h>

namespace automaticBackupTextTest {

using namespace pelk;

namespace {

using Status = BackupScheduler::Status;
using Connection = OffsiteBackup::Connection;

class AutomaticBackupTextTest : public ::testing::Test {
protected:
    // Constant, so no test can change the language for the comparisons. The test that switches
    // languages makes its own Strings.
    const Strings strings{AppLanguage::english};
};

// Turns local wall-clock time into an instant by way of milliseconds since the epoch. A fixed
// instant would not do, as the texts show local time and "09:05" would differ from zone to zone.
Date localDate(int year, int month, int day, int hour, int minute)
{
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
    return Date::fromMillis(at.toMSecsSinceEpoch());
}

// The plain starting point: a backup at 09:05 and nothing else set, which reads as done. A case
// then changes only the facts its rule is about.
BackupSummary backedUp()
{
    BackupSummary s;
    s.lastBackupAt = localDate(2026, 3, 10, 9, 5);
    return s;
}

// Most cases set one fact. Those that set several show which rule wins, for example a disconnected
// destination over a failed status, so moving a rule in state() shows up here.
TEST_F(AutomaticBackupTextTest, StateTakesTheFirstRuleThatHolds)
{
    struct Case {
        const char* name;
        std::function<void(BackupSummary&)> set;
        const char* key;
    };
    const std::vector<Case> cases{
        {"disconnected beats a failure",
         [](BackupSummary& s) {
             s.connection = Connection::disconnected;
             s.status = Status::failed({"other", "x"});
         },
         "offsiteDisconnected"},
        {"invalid", [](BackupSummary& s) { s.connection = Connection::invalid; }, "offsiteStateNotFound"},
        {"failed status beats running facts",
         [](BackupSummary& s) {
             s.status = Status::failed({"other", "disk full"});
             s.firstBackup = true;
         },
         "backupStateFailed"},
        {"unresponsive", [](BackupSummary& s) { s.status = Status::unresponsive(); }, "backupStateUnresponsive"},
        {"first backup running",
         [](BackupSummary& s) {
             // The old failure is still recorded while the next backup runs, and the running state
             // hides it. With the same failure and no status, a case further down expects the
             // failed state.
             s.status = Status::running();
             s.firstBackup = true;
             s.backupFailure = BackupFailureKind{"other", "old"};
         },
         "backupStateFirst"},
        {"running",
         [](BackupSummary& s) {
             s.status = Status::running();
             s.backupFailure = BackupFailureKind{"other", "old"};
         },
         "backupStatusRunning"},
        {"a failure text with no status",
         [](BackupSummary& s) {
             s.backupFailure = BackupFailureKind{"other", "old"};
             s.changingPassword = true;
         },
         "backupStateFailed"},
        {"changing password here", [](BackupSummary& s) { s.changingPassword = true; }, "backupStateChangingPassword"},
        {"changing password offsite",
         [](BackupSummary& s) {
             // A name marks the destination as an offsite one. The same password change then reads
             // as pending instead of as changing.
             s.changingPassword = true;
             s.name = "Disk";
         },
         "offsiteStatePending"},
        {"never", [](BackupSummary& s) { s.lastBackupAt.reset(); }, "backupStateNever"},
        {"backed up", [](BackupSummary& s) { s.status = Status::backedUp(Date{}, true); }, "backupStateDone"},
        {"idle", [](BackupSummary& s) { s.status = Status::idle(); }, "backupStateDone"},
        {"no status", [](BackupSummary&) {}, "backupStateDone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh summary for each case, so facts set by one do not leak into the next.
        BackupSummary s = backedUp();
        c.set(s);
        EXPECT_EQ(AutomaticBackupRows::state(strings, s), strings.say(c.key));
    }
}

TEST_F(AutomaticBackupTextTest, WhenWritesTheTimeAloneOnlyForTheSameCalendarDay)
{
    const Date now = localDate(2026, 3, 10, 10, 0);
    EXPECT_EQ(AutomaticBackupRows::when(localDate(2026, 3, 10, 9, 5), now), "09:05");
    // Midnight belongs to the day it begins: ten hours before `now` it is still written as a time
    // alone, while one minute earlier gets its date.
    EXPECT_EQ(AutomaticBackupRows::when(localDate(2026, 3, 10, 0, 0), now), "00:00");
    // Less than a day ago, but yesterday.
    EXPECT_EQ(AutomaticBackupRows::when(localDate(2026, 3, 9, 23, 59), now), "2026-03-09 23:59");
    EXPECT_EQ(AutomaticBackupRows::when(localDate(2025, 12, 31, 8, 0), now), "2025-12-31 08:00");
}

TEST_F(AutomaticBackupTextTest, DetailsListTheFactsInOrder)
{
    const Date now = localDate(2026, 3, 10, 10, 0);
    // The last backup is on the same day as `now`, so its line has only the time. No full
    // verification is set, so the checked line comes without a date.
    BackupSummary s = backedUp();
    s.status = Status::running();
    s.firstBackup = true;
    s.copiedBytes = 2'000'000;
    s.totalSize = 5'000'000;
    s.cloudOnlyFiles = 4;
    EXPECT_EQ(AutomaticBackupRows::details(strings, s, now),
              (QStringList{strings.say("offsiteDetailCopied", strings.byteCount(2'000'000)),
                           strings.say("backupDetailLast", "09:05"),
                           strings.say("backupDetailSize", strings.byteCount(5'000'000)),
                           strings.say("backupDetailChecked"), strings.say("offsiteDetailCloudOnly", 4)}));

    // firstBackup and copiedBytes stay set, so it is the status that removes the copied line. A
    // count of zero and an unknown size drop their lines too, and the verification two days
    // earlier is written with its date.
    s.status = Status::idle(); // the copied bytes only while the first backup runs
    s.cloudOnlyFiles = 0;
    s.totalSize.reset();
    s.lastFullVerification = localDate(2026, 3, 8, 7, 30);
    EXPECT_EQ(AutomaticBackupRows::details(strings, s, now),
              (QStringList{strings.say("backupDetailLast", "09:05"),
                           strings.say("backupDetailChecked.2", "2026-03-08 07:30")}));
}

// The rows' counts are written as the language writes numbers.
TEST_F(AutomaticBackupTextTest, CountsAreGroupedByThousands)
{
    BackupSummary s;
    s.cloudOnlyFiles = 12'345;
    s.cloudDownloadFailures = 1'500;
    s.unrepairable = 2'000;
    // With no backup recorded, the lines about the last backup and the check are left out and the
    // cloud count stands alone. The expected texts are written out, since building them with say()
    // would group the digits the same way on both sides and hide a mistake.
    EXPECT_EQ(AutomaticBackupRows::details(strings, s, localDate(2026, 3, 10, 10, 0)),
              QStringList{QStringLiteral("12,345 files only in the cloud")});
    EXPECT_EQ(AutomaticBackupRows::warnings(strings, s),
              (QStringList{QStringLiteral("1,500 files could not be downloaded from the cloud."),
                           QStringLiteral("2,000 stored files cannot be repaired.")}));
}

TEST_F(AutomaticBackupTextTest, TheUncheckedLineNeedsStrictlyMoreThanAWeek)
{
    // The one line this test looks for. The other facts in the list vary from case to case, hence
    // contains() below rather than a comparison of whole lists.
    const QString unchecked = strings.say("backupDetailUnchecked", strings.byteCount(1000));
    const Date verified = localDate(2026, 3, 1, 12, 0);
    struct Case {
        const char* name;
        std::optional<Date> lastFullVerification;
        std::optional<std::int64_t> unverifiedBytes;
        // Counted from `verified`. A week is 7 x 86,400 = 604,800 seconds, so 604,800 must not
        // show the line and 604,801 must.
        double secondsAfter;
        bool shown;
    };
    const std::vector<Case> cases{
        {"exactly a week after the verification", verified, 1000, 604'800, false},
        {"a second more", verified, 1000, 604'801, true},
        {"nothing unverified", verified, 0, 700'000, false},
        {"unverified unknown", verified, std::nullopt, 700'000, false},
        {"measured from the backup without a verification", std::nullopt, 1000, 604'801, true},
        {"a week after the backup exactly", std::nullopt, 1000, 604'800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupSummary s;
        // The backup and the verification share one instant, so the limit falls at the same second
        // whichever of them the age is measured from. The backup is used only when there is no
        // verification.
        s.lastBackupAt = verified;
        s.lastFullVerification = c.lastFullVerification;
        s.unverifiedBytes = c.unverifiedBytes;
        const QStringList facts = AutomaticBackupRows::details(strings, s, verified.addingSeconds(c.secondsAfter));
        EXPECT_EQ(facts.contains(unchecked), c.shown) << facts.join(" | ").toStdString();
    }

    // Without a backup, neither checked nor unchecked, even after a
    // verification.
    BackupSummary none;
    none.lastFullVerification = verified;
    none.unverifiedBytes = 1000;
    // Ten million seconds are more than 115 days, far past the week, so only the missing backup
    // can be what keeps the list empty.
    EXPECT_TRUE(AutomaticBackupRows::details(strings, none, verified.addingSeconds(1e7)).isEmpty());
}

TEST_F(AutomaticBackupTextTest, WarningsCountAndNameWhatNeedsTheUser)
{
    BackupSummary s;
    EXPECT_TRUE(AutomaticBackupRows::warnings(strings, s).isEmpty());

    s.name = "Disk";
    s.connection = Connection::invalid;
    s.cloudDownloadFailures = 1;
    s.unreadableSnapshots = 3;
    s.missing = 2;
    s.damaged = 1;
    s.unrepairable = 5;
    s.status = Status::failed({"other", "status text"});
    s.backupFailure = BackupFailureKind{"other", "failure text"};
    // The two failure texts give one line, and the recorded backup failure wins over the status.
    // Degraded adds missing and damaged files, 2 + 1 = 3. The clean-up line counts the unreadable
    // snapshots left after the download failures, 3 - 1 = 2.
    EXPECT_EQ(AutomaticBackupRows::warnings(strings, s),
              (QStringList{strings.say("offsiteNotFound", "Disk"), strings.say("offsiteDownloadFailed", 1),
                           strings.say("backupStatusFailed", "failure text"), strings.say("backupDegraded", 3),
                           strings.say("backupUnrepairable", 5), strings.say("backupCleanupPaused", 2)}));

    BackupSummary quiet;
    // Two unreadable snapshots less two download failures leave zero, so there is no clean-up
    // line, though the download failures still have theirs.
    quiet.unreadableSnapshots = 2;
    quiet.cloudDownloadFailures = 2;
    quiet.status = Status::failed({"other", "status text"});
    EXPECT_EQ(AutomaticBackupRows::warnings(strings, quiet),
              (QStringList{strings.say("offsiteDownloadFailed", 2), strings.say("backupStatusFailed", "status text")}))
        << "equal counts give no clean-up line; the status text stands in for a missing failure";

    BackupSummary stuck;
    stuck.status = Status::unresponsive();
    stuck.connection = Connection::invalid; // no name: nothing to name
    EXPECT_EQ(AutomaticBackupRows::warnings(strings, stuck), QStringList{strings.say("backupStatusUnresponsive")});
}

// A failure is worded as the row is made, in the language of that moment,
// whether the last backup failed or a verification or key change did.
TEST_F(AutomaticBackupTextTest, AFailureReadsInTheLanguageChosenSinceItHappened)
{
    // The kind selects the translated sentence, and the English system message beside it does not
    // appear in the result. A failure of kind "other", as in the tests above, shows its own text
    // instead.
    const BackupFailureKind full{"diskFull", "No space left on device (write /b)"};
    BackupSummary backup;
    backup.backupFailure = full;
    BackupSummary verify;
    verify.status = Status::failed(full);
    // One object switched from language to language, with the same two summaries throughout: the
    // words must come from the moment of the call and not be stored with the failure.
    Strings now{AppLanguage::english};
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        now.setLanguage(language);
        const QStringList expected{now.say("backupStatusFailed", now.say("fileProblem.full"))};
        EXPECT_EQ(AutomaticBackupRows::warnings(now, backup), expected);
        EXPECT_EQ(AutomaticBackupRows::warnings(now, verify), expected);
    }
}

TEST_F(AutomaticBackupTextTest, DisplayPathShortensOnlyWhatLiesInsideTheHome)
{
    const std::filesystem::path home = "/Users/me";
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Users/me/Documents/Backups", home), "~/Documents/Backups");
    // The path is normalised before it is compared: a trailing slash disappears here, and a/..
    // cancels out in the next check.
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Users/me/Documents/Backups/", home), "~/Documents/Backups");
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Users/me/a/../Backups", home), "~/Backups");
    // Compared by whole path components: /Users/me2 begins with the same characters as the home
    // but lies outside it. The home itself, checked next, is not shortened either.
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Users/me2/x", home), "/Users/me2/x");
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Users/me", home), "/Users/me");
    EXPECT_EQ(AutomaticBackupRows::displayPath("/Volumes/Disk", home), "/Volumes/Disk");

    // The real home comes from the user database, whatever HOME says.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry && entry->pw_dir);
    // Copied at once, because getpwuid() returns storage that a later call may overwrite, and
    // displayPath() without a home argument looks the home up for itself.
    const std::filesystem::path real = entry->pw_dir;
    if (real != "/") {
        EXPECT_EQ(AutomaticBackupRows::displayPath(real / "Backups"), "~/Backups");
    }
}

} // namespace

} // namespace automaticBackupTextTest
