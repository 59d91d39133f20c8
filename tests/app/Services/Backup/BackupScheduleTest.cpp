/*
 * Checks, case by case, whether the schedule waits, backs up or verifies, and how many
 * verification runs it counts as left. Cases start from a clean, dirty or empty state, change only
 * the fields they are about and name the decision expected. The moment of decision is passed in
 * and the dates are set relative to it, so the system clock plays no part. Many cases stand in
 * pairs on either side of a limit, which pins down whether the limit itself counts.
 */
#include "app/Services/Backup/BackupSchedule.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::backupScheduleTest {
namespace {

// Dates are moved by seconds, so every span in the table is built from these or written in plain
// seconds.
constexpr double hour = 3600;
constexpr double day = 86400;
const Date now{1'700'000'000.0};

Date ago(double seconds) { return now.addingSeconds(-seconds); }

// Not dirty, backed up once, no verification run yet, no cycle recorded.
BackupState clean()
{
    // Equal revisions are what make the state clean: nothing has changed since the recorded
    // backup.
    BackupState s;
    s.revision = 7;
    s.recordedRevision = 7;
    s.lastSuccessAt = ago(10 * hour);
    return s;
}

// Dirty, quiet over, last success long ago.
BackupState dirty()
{
    // One revision ahead of the recorded 7. The last write, 600 seconds ago, is past the 300 of
    // quiet, and the success of ten hours ago carries over from clean().
    BackupState s = clean();
    s.revision = 8;
    s.lastWriteAt = ago(10 * 60);
    return s;
}

struct Case {
    std::string name;
    BackupState state;
    BackupDecision expected;
};

// Works on its own copy, so a case can bend one or two fields without affecting the others. The
// change may be a generic lambda, which spares the table from naming the state's type.
template <class F> BackupState with(BackupState s, F change)
{
    change(s);
    return s;
}

TEST(BackupScheduleTest, DecidesByTheRulesInOrder)
{
    // Expected where no cycle is under way or one has just begun. The counts fit one run per six
    // hours: seven days give 28, and the case with one day left gives 4.
    const BackupDecision fresh = BackupDecision::verify(28);
    const Case cases[] = {
        {"busy waits whatever else",
         with(dirty(),
              [](auto& s) {
                  // Dirty, quiet and owed would otherwise mean a backup, so only the busy flag can
                  // account for the wait.
                  s.busy = true;
                  s.owed = true;
              }),
         BackupDecision::wait()},
        {"never backed up, no write seen",
         with(BackupState{},
              [](auto& s) {
                  // No recorded revision is set here. The success a minute ago is well inside the
                  // hour of spacing, yet it doesn't hold back a first backup.
                  s.revision = 3;
                  s.lastSuccessAt = ago(60);
              }),
         BackupDecision::backUp()},
        {"never backed up, nothing at all", BackupState{}, BackupDecision::backUp()},
        {"clean and owed: the verification rules decide", with(clean(), [](auto& s) { s.owed = true; }), fresh},
        {"quiet exactly over, spacing exactly over",
         with(dirty(),
              [](auto& s) {
                  // Both limits include their own value: exactly 300 seconds of quiet and exactly
                  // 3600 of spacing are enough.
                  s.lastWriteAt = ago(300);
                  s.lastSuccessAt = ago(hour);
              }),
         BackupDecision::backUp()},
        {"quiet one second short",
         with(dirty(),
              [](auto& s) {
                  // At 299 seconds the backup is held back, but the decision isn't to wait: it
                  // falls through to the verification rules, and with no run recorded yet they ask
                  // for one.
                  s.lastWriteAt = ago(299);
                  s.lastSuccessAt = ago(hour);
              }),
         fresh},
        {"spacing one second short",
         with(dirty(),
              [](auto& s) {
                  s.lastWriteAt = ago(300);
                  s.lastSuccessAt = ago(hour - 1);
              }),
         fresh},
        {"quiet not over, no run yet: verify", with(dirty(), [](auto& s) { s.lastWriteAt = ago(10); }), fresh},
        {"owed backs up once quiet",
         with(dirty(),
              [](auto& s) {
                  // 600 seconds is far short of the hour, so being owed waives the spacing. The
                  // quiet still has to be over, as it is in dirty().
                  s.lastSuccessAt = ago(600);
                  s.owed = true;
              }),
         BackupDecision::backUp()},
        {"not owed waits for the spacing", with(dirty(), [](auto& s) { s.lastSuccessAt = ago(600); }), fresh},
        {"a write in the future is not quiet",
         with(dirty(),
              [](auto& s) {
                  // A write dated ahead makes the time since it negative, which never reaches the
                  // quiet limit. Being owed doesn't waive that.
                  s.lastWriteAt = now.addingSeconds(hour);
                  s.owed = true;
              }),
         fresh},
        {"dirty with no success yet", with(dirty(), [](auto& s) { s.lastSuccessAt.reset(); }),
         BackupDecision::backUp()},
        {"no success and clean waits", with(clean(), [](auto& s) { s.lastSuccessAt.reset(); }), BackupDecision::wait()},
        {"verification spacing exactly over", with(clean(), [](auto& s) { s.lastVerificationRunAt = ago(hour); }),
         fresh},
        {"verification spacing one second short",
         with(clean(), [](auto& s) { s.lastVerificationRunAt = ago(hour - 1); }), BackupDecision::wait()},
        {"rest after a cycle, one second short",
         with(clean(), [](auto& s) { s.lastRoundStartedAt = ago(7 * day - 1); }), BackupDecision::wait()},
        {"rest after a cycle over", with(clean(), [](auto& s) { s.lastRoundStartedAt = ago(7 * day); }), fresh},
        {"cycle just begun", with(clean(), [](auto& s) { s.roundStartedAt = now; }), fresh},
        {"one day left", with(clean(), [](auto& s) { s.roundStartedAt = ago(6 * day); }), BackupDecision::verify(4)},
        {"an hour left", with(clean(), [](auto& s) { s.roundStartedAt = ago(7 * day - hour); }),
         BackupDecision::verify(1)},
        {"just under six hours left", with(clean(), [](auto& s) { s.roundStartedAt = ago(7 * day - 6 * hour + 1); }),
         BackupDecision::verify(1)},
        {"six hours left", with(clean(), [](auto& s) { s.roundStartedAt = ago(7 * day - 6 * hour); }),
         BackupDecision::verify(1)},
        {"cycle overdue", with(clean(), [](auto& s) { s.roundStartedAt = ago(9 * day); }), BackupDecision::verify(1)},
        // A clock that ran ahead left dates in the future.
        {"success beyond one spacing ahead counts as absent",
         with(dirty(), [](auto& s) { s.lastSuccessAt = now.addingSeconds(hour + 1); }), BackupDecision::backUp()},
        {"success exactly one spacing ahead still counts",
         with(dirty(), [](auto& s) { s.lastSuccessAt = now.addingSeconds(hour); }), fresh},
        {"success slightly ahead still counts", with(dirty(), [](auto& s) { s.lastSuccessAt = now.addingSeconds(60); }),
         fresh},
        {"finished cycle beyond one cycle ahead counts as absent",
         with(clean(), [](auto& s) { s.lastRoundStartedAt = now.addingSeconds(7 * day + 1); }), fresh},
        {"finished cycle exactly one cycle ahead rests",
         with(clean(), [](auto& s) { s.lastRoundStartedAt = now.addingSeconds(7 * day); }), BackupDecision::wait()},
    };
    // The default policy is used as it stands, so the table's limits (300 seconds of quiet, an
    // hour of spacing, a cycle of seven days) have to change along with its defaults.
    const BackupPolicy policy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BackupDecision got = BackupSchedule::decide(c.state, now, policy);
        EXPECT_EQ(got.kind, c.expected.kind);
        // Compared for every kind, so a wait or a backup must also carry the same count as the one
        // its factory makes.
        EXPECT_EQ(got.runsLeft, c.expected.runsLeft);
    }
}

} // namespace
} // namespace pelk::backupScheduleTest
