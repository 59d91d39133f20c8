/*
 * Turns a BackupSummary into the text of a backup row. state() settles on a single answer, while
 * details() and warnings() test their conditions one after another and may return several lines or
 * none, so one problem can show both as the state and as a warning. Nothing is kept between calls,
 * and the current time comes in as an argument.
 */
#include "app/Settings/AutomaticBackupRows.h"

#include "app/Design/Strings.h"
#include "app/Services/Backup/BackupFailureText.h"
#include "core/Platform/FileTree.h"

#include <QDateTime>
#include <QTimeZone>

#include <pwd.h>
#include <unistd.h>

namespace pelk {

namespace {

using Kind = BackupScheduler::Status::Kind;
using Connection = OffsiteBackup::Connection;

// False for every kind while there is no status. A true answer therefore also means s.status may
// be dereferenced, which warnings() relies on.
bool is(const BackupSummary& s, Kind kind) { return s.status && s.status->kind == kind; }

QDateTime local(Date date) { return QDateTime::fromMSecsSinceEpoch(date.toMillis(), QTimeZone::systemTimeZone()); }

std::optional<std::filesystem::path> userHome()
{
    // The entry lives in storage that a later getpwuid call may overwrite, so the folder is copied
    // into a path before returning.
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir)
        return std::nullopt;
    return std::filesystem::path(entry->pw_dir);
}

} // namespace

QString AutomaticBackupRows::state(const Strings& strings, const BackupSummary& s)
{
    // The first match wins, so the order is the priority: a lost connection hides a failed job. A
    // running job comes before a recorded backupFailure, so a new attempt reads as running while
    // warnings() still lists the earlier failure.
    const char* key = "backupStateDone";
    if (s.connection == Connection::disconnected)
        key = "offsiteDisconnected";
    else if (s.connection == Connection::invalid)
        key = "offsiteStateNotFound";
    else if (is(s, Kind::failed))
        key = "backupStateFailed";
    else if (is(s, Kind::unresponsive))
        key = "backupStateUnresponsive";
    else if (is(s, Kind::running))
        key = s.firstBackup ? "backupStateFirst" : "backupStatusRunning";
    else if (s.backupFailure)
        key = "backupStateFailed";
    else if (s.changingPassword)
        key = s.name ? "offsiteStatePending" : "backupStateChangingPassword";
    else if (!s.lastBackupAt)
        key = "backupStateNever";
    return strings.say(key);
}

QString AutomaticBackupRows::when(Date date, Date now)
{
    const QDateTime at = local(date);
    // Written the same in every language, as the rows' other facts.
    const bool today = at.date() == local(now).date();
    return at.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

QStringList AutomaticBackupRows::details(const Strings& strings, const BackupSummary& s, Date now)
{
    QStringList facts;
    if (is(s, Kind::running) && s.firstBackup)
        facts << strings.say("offsiteDetailCopied", strings.byteCount(s.copiedBytes));
    if (s.lastBackupAt)
        facts << strings.say("backupDetailLast", when(*s.lastBackupAt, now));
    if (s.totalSize)
        facts << strings.say("backupDetailSize", strings.byteCount(*s.totalSize));
    if (s.lastBackupAt) {
        if (s.lastFullVerification)
            facts << strings.say("backupDetailChecked.2", when(*s.lastFullVerification, now));
        else
            facts << strings.say("backupDetailChecked");
        // Without a full verification the wait counts from the last backup, which the enclosing
        // test guarantees is set. The line appears only after more than 604,800 seconds, seven
        // days; exactly seven days adds nothing.
        const Date since = s.lastFullVerification.value_or(*s.lastBackupAt);
        if (s.unverifiedBytes && *s.unverifiedBytes > 0 && now.secondsSince(since) > 604'800)
            facts << strings.say("backupDetailUnchecked", strings.byteCount(*s.unverifiedBytes));
    }
    if (s.cloudOnlyFiles > 0)
        facts << strings.say("offsiteDetailCloudOnly", s.cloudOnlyFiles);
    return facts;
}

QStringList AutomaticBackupRows::warnings(const Strings& strings, const BackupSummary& s)
{
    QStringList lines;
    if (s.connection == Connection::invalid && s.name)
        lines << strings.say("offsiteNotFound", *s.name);
    if (s.cloudDownloadFailures > 0)
        lines << strings.say("offsiteDownloadFailed", s.cloudDownloadFailures);
    // Worded now: a language chosen since the failure is the one it reads in.
    if (s.backupFailure)
        lines << strings.say("backupStatusFailed", backupFailureText(strings, *s.backupFailure));
    else if (is(s, Kind::failed))
        lines << strings.say("backupStatusFailed", backupFailureText(strings, s.status->failure));
    if (is(s, Kind::unresponsive))
        lines << strings.say("backupStatusUnresponsive");
    if (s.missing + s.damaged > 0)
        lines << strings.say("backupDegraded", s.missing + s.damaged);
    if (s.unrepairable > 0)
        lines << strings.say("backupUnrepairable", s.unrepairable);
    // Failed downloads have their own line above, so they are taken off here: 5 unreadable
    // snapshots with 2 failed downloads report 3. The comparison keeps the difference above zero.
    if (s.unreadableSnapshots > s.cloudDownloadFailures)
        lines << strings.say("backupCleanupPaused", s.unreadableSnapshots - s.cloudDownloadFailures);
    return lines;
}

QString AutomaticBackupRows::displayPath(const std::filesystem::path& folder,
                                         const std::optional<std::filesystem::path>& home)
{
    const QString path = QString::fromStdString(FileTree::standardized(folder).string());
    const std::optional<std::filesystem::path> user = home ? home : userHome();
    if (!user)
        return path;
    const QString root = QString::fromStdString(user->string());
    // The added slash makes the match end at a folder boundary: with home /home/u, /home/u/Backups
    // becomes ~/Backups, while /home/user2 and /home/u itself stay in full.
    if (root.isEmpty() || !path.startsWith(root + u'/'))
        return path;
    return u'~' + path.mid(root.size());
}

} // namespace pelk
