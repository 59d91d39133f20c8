/*
 * Turns backup summaries into at most one problem to tell the user, words it, and decides whether
 * it is worth announcing again. The list form of `assess` runs the single-summary form on each
 * summary until one yields a problem; `message` then renders that result, and `shouldAnnounce`
 * compares it with the previous one. Nothing is stored here: the caller supplies the time, the
 * policy and the last attention.
 */
#include "app/Services/Backup/BackupAttention.h"

#include "app/Design/Strings.h"

#include <algorithm>

namespace pelk {

namespace {

constexpr double day = 86400;

// Seconds since `since`; a date in the future (a clock that ran ahead)
// counts as now, never as a negative age.
double elapsedSince(Date now, std::optional<Date> since)
{
    return since ? std::max(now.secondsSince(*since), 0.0) : 0.0;
}

// Truncates, so a day counts once it is complete: 1209600 seconds gives 14, one second less gives
// 13.
int wholeDays(double seconds) { return static_cast<int>(seconds / day); }

QString genericText(const Strings& strings, const BackupAttention& attention)
{
    using Kind = BackupAttention::Kind;
    // Once escalated, the text gives only the number of days, whatever the kind.
    if (attention.isEscalated)
        return strings.say("backupAttentionDays", Strings::Count{attention.days});
    switch (attention.kind) {
    case Kind::needsPassword:
        return strings.say("backupAttentionNeedsPassword");
    case Kind::failed:
        return strings.say("backupAttentionFailed");
    case Kind::unresponsive:
        return strings.say("backupStatusUnresponsive");
    case Kind::unrepairable:
        return strings.say("backupAttentionUnrepairable");
    case Kind::degraded:
        return strings.say("backupAttentionDegraded");
    case Kind::cleanupPaused:
        return strings.say("backupAttentionCleanupPaused");
    // `message` words these two itself before it would come here.
    case Kind::offsiteOverdue:
    case Kind::invalidBookmark:
        return {};
    }
    return {};
}

} // namespace

std::optional<BackupAttention> BackupAttention::assess(const BackupSummary& summary, Date now,
                                                       const BackupPolicy& policy)
{
    if (summary.name) {
        if (summary.connection == OffsiteBackup::Connection::invalid)
            return BackupAttention{Kind::invalidBookmark, false, 0, summary.name};
        // A folder with no backup yet is timed from when it was added; with neither date the age
        // is 0, so it is not overdue.
        const double sinceReference = elapsedSince(now, summary.lastBackupAt ? summary.lastBackupAt : summary.addedAt);
        if (sinceReference >= offsiteOverdueAfter)
            return BackupAttention{Kind::offsiteOverdue, true, wholeDays(sinceReference), summary.name};
        // Being unplugged is no problem until the overdue limit above is reached, so this test
        // must follow it.
        if (summary.connection == OffsiteBackup::Connection::disconnected)
            return std::nullopt;
    }

    // The first match wins, so a failed backup hides damaged or missing data found in the same
    // summary.
    std::optional<Kind> kind;
    const auto status = summary.status ? std::optional(summary.status->kind) : std::nullopt;
    if (summary.needsPassword)
        kind = Kind::needsPassword;
    else if (summary.backupFailure || status == BackupScheduler::Status::Kind::failed)
        kind = Kind::failed;
    else if (status == BackupScheduler::Status::Kind::unresponsive)
        kind = Kind::unresponsive;
    else if (summary.unrepairable >= 1)
        kind = Kind::unrepairable;
    else if (summary.missing + summary.damaged >= 1)
        kind = Kind::degraded;
    else if (summary.unreadableSnapshots >= 1)
        kind = Kind::cleanupPaused;
    if (!kind)
        return std::nullopt;

    const double sinceBackup = elapsedSince(now, summary.lastBackupAt);
    const double threshold = summary.name ? offsiteOverdueAfter : policy.escalateAfter;
    // Only kinds that stop new backups escalate, and only when an earlier backup exists to count
    // from.
    const bool escalated =
        (*kind == Kind::failed || *kind == Kind::unresponsive) && summary.lastBackupAt && sinceBackup >= threshold;
    return BackupAttention{*kind, escalated, wholeDays(sinceBackup), summary.name};
}

std::optional<BackupAttention> BackupAttention::assess(const std::vector<BackupSummary>& summaries, Date now,
                                                       const BackupPolicy& policy)
{
    // Two passes keep the order of the list within each group while putting unnamed destinations
    // first.
    for (const bool named : {false, true})
        for (const BackupSummary& summary : summaries)
            if (summary.name.has_value() == named)
                if (auto attention = assess(summary, now, policy))
                    return attention;
    return std::nullopt;
}

QString BackupAttention::message(const Strings& strings) const
{
    if (!destinationName)
        return genericText(strings, *this);
    const QString name = QString::fromStdString(*destinationName);
    if (kind == Kind::offsiteOverdue || isEscalated)
        return strings.say("offsiteOverdue", Strings::Count{days}, name);
    if (kind == Kind::invalidBookmark)
        return strings.say("offsiteNotFound", name);
    return strings.say("backupDestinationMessage", name, genericText(strings, *this));
}

bool BackupAttention::shouldAnnounce(const std::optional<BackupAttention>& current,
                                     const std::optional<BackupAttention>& last)
{
    if (!current)
        return false;
    // An escalated problem is announced on every call, even when identical to the last.
    if (current->isEscalated)
        return true;
    if (!last)
        return true;
    // A changed day count is enough to repeat: the same failure at 2 days and then at 3 is told
    // twice.
    return !(current->kind == last->kind && !last->isEscalated && current->days == last->days
             && current->destinationName == last->destinationName);
}

} // namespace pelk
