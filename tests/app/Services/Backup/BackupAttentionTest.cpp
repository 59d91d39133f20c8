/*
 * Checks how the state of the backup folders becomes at most one notice for the user. A table
 * feeds single summaries to assess() with a fixed time, so ages come out exact and each row shows
 * which rule wins. Further tests cover the choice among several folders, the wording of a notice,
 * and whether a notice should be announced given the one before it. Nothing here touches a clock,
 * disk or queue: each result follows from the arguments alone.
 */
#include "app/Services/Backup/BackupAttention.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace pelk::backupAttentionTest {
namespace {

using Kind = BackupAttention::Kind;
using Connection = OffsiteBackup::Connection;

constexpr double day = 86400;
const Date now{1'700'000'000.0};
// Default limits. The rows below rest on three days for this computer and 14 days for an offsite
// folder.
const BackupPolicy policy;

Date ago(double seconds) { return now.addingSeconds(-seconds); }

// Starts healthy, with a backup half a day old, which counts as 0 full days. `change` runs last,
// so a row can overwrite or clear anything set here.
BackupSummary thisComputer(std::function<void(BackupSummary&)> change)
{
    BackupSummary s;
    s.lastBackupAt = ago(day / 2);
    change(s);
    return s;
}

// Differs from thisComputer() only in having a name, so the name is what makes assess() apply the
// offsite rules.
BackupSummary offsite(std::function<void(BackupSummary&)> change)
{
    BackupSummary s;
    s.name = "Disk \u203A B";
    s.lastBackupAt = ago(day / 2);
    change(s);
    return s;
}

// Many rows set two problems at once: the expected kind shows which rule comes first, and the
// other problem is not reported.
TEST(BackupAttentionTest, OneSummaryByTheRulesInOrder)
{
    const std::optional<std::string> disk = "Disk \u203A B";
    const struct {
        const char* name;
        BackupSummary summary;
        std::optional<BackupAttention> expected;
    } cases[] = {
        {"nothing wrong", thisComputer([](auto&) {}), std::nullopt},
        {"password before failure", thisComputer([](auto& s) {
             s.needsPassword = true;
             s.backupFailure = BackupFailureKind{"other", "x"};
         }),
         BackupAttention{Kind::needsPassword, false, 0, std::nullopt}},
        {"recorded failure", thisComputer([](auto& s) {
             s.backupFailure = BackupFailureKind{"other", "x"};
         }),
         BackupAttention{Kind::failed, false, 0, std::nullopt}},
        {"failed status", thisComputer([](auto& s) {
             // A failed status alone is enough; no recorded failure is needed.
             s.status = BackupScheduler::Status::failed({"other", "y"});
         }),
         BackupAttention{Kind::failed, false, 0, std::nullopt}},
        {"unresponsive", thisComputer([](auto& s) { s.status = BackupScheduler::Status::unresponsive(); }),
         BackupAttention{Kind::unresponsive, false, 0, std::nullopt}},
        {"running does not count", thisComputer([](auto& s) { s.status = BackupScheduler::Status::running(); }),
         std::nullopt},
        {"unrepairable before degraded", thisComputer([](auto& s) {
             s.unrepairable = 1;
             s.missing = 2;
         }),
         BackupAttention{Kind::unrepairable, false, 0, std::nullopt}},
        {"degraded before clean-up", thisComputer([](auto& s) {
             s.damaged = 1;
             s.unreadableSnapshots = 1;
         }),
         BackupAttention{Kind::degraded, false, 0, std::nullopt}},
        {"clean-up paused", thisComputer([](auto& s) { s.unreadableSnapshots = 1; }),
         BackupAttention{Kind::cleanupPaused, false, 0, std::nullopt}},
        {"failed three days on escalates", thisComputer([](auto& s) {
             s.backupFailure = BackupFailureKind{"other", "x"};
             // Exactly 259,200 seconds, or 3 full days: the limit itself already escalates.
             s.lastBackupAt = ago(3 * day);
         }),
         BackupAttention{Kind::failed, true, 3, std::nullopt}},
        {"failed a second short of three days", thisComputer([](auto& s) {
             s.backupFailure = BackupFailureKind{"other", "x"};
             // 259,199 seconds are just under 3 days. The count is cut to 2, not rounded to 3, and
             // nothing escalates.
             s.lastBackupAt = ago(3 * day - 1);
         }),
         BackupAttention{Kind::failed, false, 2, std::nullopt}},
        {"degraded never escalates", thisComputer([](auto& s) {
             s.missing = 1;
             // The age is still counted, but damage does not become more urgent with time as a
             // failure does.
             s.lastBackupAt = ago(30 * day);
         }),
         BackupAttention{Kind::degraded, false, 30, std::nullopt}},
        {"failed without any backup", thisComputer([](auto& s) {
             s.backupFailure = BackupFailureKind{"other", "x"};
             // With neither a last backup nor an added date there is nothing to count from, so the
             // age is 0 and the failure does not escalate.
             s.lastBackupAt.reset();
         }),
         BackupAttention{Kind::failed, false, 0, std::nullopt}},
        // A backup dated in the future (the clock ran ahead) is no negative age.
        {"last backup in the future", thisComputer([](auto& s) {
             s.backupFailure = BackupFailureKind{"other", "x"};
             s.lastBackupAt = now.addingSeconds(5 * day);
         }),
         BackupAttention{Kind::failed, false, 0, std::nullopt}},
        {"offsite invalid before everything", offsite([](auto& s) {
             // A folder that can no longer be found outranks even a missing password.
             s.connection = Connection::invalid;
             s.needsPassword = true;
         }),
         BackupAttention{Kind::invalidBookmark, false, 0, disk}},
        {"offsite 13.9 days", offsite([](auto& s) {
             // Cut to 13 full days, so the 14-day limit is not reached and the failure itself is
             // shown. It is not escalated either: the three-day limit does not apply to offsite
             // folders.
             s.lastBackupAt = ago(13.9 * day);
             s.backupFailure = BackupFailureKind{"other", "x"};
         }),
         BackupAttention{Kind::failed, false, 13, disk}},
        {"offsite 14 days overdue", offsite([](auto& s) {
             // At exactly 14 days being overdue outranks the recorded failure and is escalated.
             s.lastBackupAt = ago(14 * day);
             s.backupFailure = BackupFailureKind{"other", "x"};
         }),
         BackupAttention{Kind::offsiteOverdue, true, 14, disk}},
        {"offsite overdue since added", offsite([](auto& s) {
             s.lastBackupAt.reset();
             // Without any backup the age counts from the day the folder was added, here 20 days.
             s.addedAt = ago(20 * day);
         }),
         BackupAttention{Kind::offsiteOverdue, true, 20, disk}},
        {"offsite without dates is never overdue", offsite([](auto& s) { s.lastBackupAt.reset(); }), std::nullopt},
        {"offsite disconnected", offsite([](auto& s) {
             // While the folder is away its failure is not reported; only being overdue still is,
             // as the next row shows.
             s.connection = Connection::disconnected;
             s.backupFailure = BackupFailureKind{"other", "x"};
         }),
         std::nullopt},
        {"offsite disconnected and overdue", offsite([](auto& s) {
             s.connection = Connection::disconnected;
             s.lastBackupAt = ago(15 * day);
         }),
         BackupAttention{Kind::offsiteOverdue, true, 15, disk}},
        {"offsite added in the future", offsite([](auto& s) {
             s.lastBackupAt.reset();
             // One day ahead of now must not turn into a negative or huge age.
             s.addedAt = now.addingSeconds(day);
         }),
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupAttention::assess(c.summary, now, policy), c.expected);
    }
}

// The offsite folder comes first in the list and has the higher-ranked kind, yet this computer's
// problem is chosen: whose problem it is counts before its kind and before list order.
TEST(BackupAttentionTest, ThisComputersProblemHidesTheOffsiteFolders)
{
    const std::vector<BackupSummary> summaries{offsite([](auto& s) {
                                                   s.backupFailure = BackupFailureKind{"other", "x"};
                                               }),
                                               thisComputer([](auto& s) { s.missing = 1; })};
    const auto attention = BackupAttention::assess(summaries, now, policy);
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->kind, Kind::degraded);
    EXPECT_FALSE(attention->destinationName);
    // With this computer healthy, the same offsite failure comes through.
    const auto offsiteOnly =
        BackupAttention::assess(std::vector{summaries[0], thisComputer([](auto&) {})}, now, policy);
    ASSERT_TRUE(offsiteOnly);
    EXPECT_EQ(offsiteOnly->kind, Kind::failed);
    EXPECT_FALSE(BackupAttention::assess(std::vector<BackupSummary>{}, now, policy));
}

TEST(BackupAttentionTest, MessagesUseTheirKeys)
{
    const Strings strings{AppLanguage::english};
    const QString name = "Disk \u203A B";
    const std::optional<std::string> named = name.toStdString();
    // Sets the fields directly, so combinations that assess() would not produce can be worded too.
    const auto check = [&strings](Kind kind, bool escalated, int days, const std::optional<std::string>& destination,
                                  const QString& expected) {
        SCOPED_TRACE(expected.toStdString());
        BackupAttention attention;
        attention.kind = kind;
        attention.isEscalated = escalated;
        attention.days = days;
        attention.destinationName = destination;
        EXPECT_EQ(attention.message(strings), expected);
        // The expected text comes from the same string table, so two empty strings would match;
        // this rules that out.
        EXPECT_FALSE(expected.isEmpty());
    };
    const std::optional<std::string> none;
    check(Kind::failed, true, 4, none, strings.say("backupAttentionDays", Strings::Count{4}));
    // Same 4 days, but not escalated: the count is left out of the text.
    check(Kind::failed, false, 4, none, strings.say("backupAttentionFailed"));
    check(Kind::unresponsive, false, 0, none, strings.say("backupStatusUnresponsive"));
    check(Kind::needsPassword, false, 0, none, strings.say("backupAttentionNeedsPassword"));
    check(Kind::unrepairable, false, 0, none, strings.say("backupAttentionUnrepairable"));
    check(Kind::degraded, false, 0, none, strings.say("backupAttentionDegraded"));
    check(Kind::cleanupPaused, false, 0, none, strings.say("backupAttentionCleanupPaused"));
    // An escalated failure of a named folder is worded like an overdue one; only without a name
    // does it use the plain day count.
    check(Kind::failed, true, 15, named, strings.say("offsiteOverdue", Strings::Count{15}, name));
    check(Kind::offsiteOverdue, true, 14, named, strings.say("offsiteOverdue", Strings::Count{14}, name));
    check(Kind::invalidBookmark, false, 0, named, strings.say("offsiteNotFound", name));
    // Other problems of a named folder reuse this computer's text, set inside a message that adds
    // the folder's name.
    check(Kind::degraded, false, 0, named,
          strings.say("backupDestinationMessage", name, strings.say("backupAttentionDegraded")));
    // Written out in full, unlike the checks above, to pin the real English text, with "14 days"
    // here and the singular "1 day" below.
    EXPECT_EQ(BackupAttention({Kind::offsiteOverdue, true, 14, named}).message(strings),
              "Disk \u203A B hasn’t been backed up for 14 days");
    EXPECT_EQ(BackupAttention({Kind::failed, true, 1, std::nullopt}).message(strings), "No backup for 1 day");
}

// The first argument is the notice now, the second the one before it. Any difference in kind,
// days, name or escalation is announced; an unchanged notice is repeated only while escalated.
TEST(BackupAttentionTest, AnnouncedOncePerChangeAndAlwaysWhenEscalated)
{
    const BackupAttention failed{Kind::failed, false, 1, std::nullopt};
    const BackupAttention escalated{Kind::failed, true, 4, std::nullopt};
    BackupAttention older = failed;
    older.days = 2;
    BackupAttention named = failed;
    named.destinationName = "B";
    // A problem that went away is not announced.
    EXPECT_FALSE(BackupAttention::shouldAnnounce(std::nullopt, failed));
    EXPECT_TRUE(BackupAttention::shouldAnnounce(failed, std::nullopt));
    EXPECT_FALSE(BackupAttention::shouldAnnounce(failed, failed));
    // Only the day count moved, from 1 to 2, and that is already a change.
    EXPECT_TRUE(BackupAttention::shouldAnnounce(older, failed));
    EXPECT_TRUE(BackupAttention::shouldAnnounce(named, failed));
    EXPECT_TRUE(BackupAttention::shouldAnnounce(BackupAttention{Kind::degraded, false, 1, std::nullopt}, failed));
    EXPECT_TRUE(BackupAttention::shouldAnnounce(escalated, escalated));
    BackupAttention calmedDown = escalated;
    calmedDown.isEscalated = false;
    // No longer escalated, so this is announced only because it differs from the one before.
    EXPECT_TRUE(BackupAttention::shouldAnnounce(calmedDown, escalated));
}

} // namespace
} // namespace pelk::backupAttentionTest
