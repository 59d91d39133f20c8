/*
 * Compares a device's own folder with its writer record and returns one verdict. The checks run by
 * gravity: files this device cannot have written, then files that are absent or unreadable, and
 * only when both groups pass are the stale numbers collected. Each check returns at its first
 * finding, so a later one may rely on what the earlier ones established.
 */
#include "core/Sync/SyncOwnListing.h"

namespace pelk {

SyncOwnListing::Verdict SyncOwnListing::Verdict::consistent(std::vector<std::int64_t> logs,
                                                            std::vector<std::int64_t> snapshots)
{
    return {Kind::consistent, std::move(logs), std::move(snapshots), {}};
}

SyncOwnListing::Verdict SyncOwnListing::classify(const SyncWriterRecord& record) const
{
    const auto number = [](std::int64_t n) { return std::to_string(n); };

    // A log written but not yet committed is expected in the folder.
    for (const auto& [seq, digest] : logs) {
        // With lastSeq 7 and pendingLog 8, log 8 passes and log 9 is foreign.
        if (seq > record.lastSeq && seq != record.pendingLog)
            return Verdict::foreign("log " + number(seq) + " is past this device's last write "
                                    + number(record.lastSeq));
    }
    for (const auto& [id, digest] : snapshots) {
        if (id > record.lastAllocatedSnapshotId)
            return Verdict::foreign("snapshot " + number(id) + " was never allocated here");
    }
    for (const auto& [seq, digest] : record.logDigests) {
        const auto listed = logs.find(seq);
        // A log without a digest cannot be compared, so it is left to the checks for missing
        // files.
        if (listed != logs.end() && listed->second && *listed->second != digest)
            return Verdict::foreign("log " + number(seq) + " is not the one this device wrote");
    }
    // A record without a snapshot has a number below 1 here; `current` is then the end, and both
    // snapshot checks are skipped.
    const auto current = record.snapshot >= 1 ? snapshots.find(record.snapshot) : snapshots.end();
    if (current != snapshots.end() && current->second && record.snapshotDigest != current->second)
        return Verdict::foreign("snapshot " + number(record.snapshot) + " is not the one this device wrote");

    for (const auto& [seq, digest] : record.logDigests) {
        if (logs.count(seq) == 0)
            return Verdict::missing("log " + number(seq));
    }
    for (const auto& [seq, digest] : record.logDigests) {
        // The loop above has found every recorded number in `logs`, so at() cannot throw.
        if (!logs.at(seq))
            return Verdict::missing("log " + number(seq) + " is not downloaded");
    }
    if (record.snapshot >= 1) {
        if (current == snapshots.end())
            return Verdict::missing("snapshot " + number(record.snapshot));
        if (!current->second)
            return Verdict::missing("snapshot " + number(record.snapshot) + " is not downloaded");
    }

    std::vector<std::int64_t> staleLogs;
    for (const auto& [seq, digest] : logs) {
        // The bound is inclusive: with prunedThrough 4, log 4 is stale and log 5 stays.
        if (seq <= record.prunedThrough)
            staleLogs.push_back(seq);
    }
    std::vector<std::int64_t> staleSnapshots;
    for (const auto& [id, digest] : snapshots) {
        // The current and the pending snapshot are spared; every other id is listed, even one
        // above the current.
        if (id != record.snapshot && id != record.pendingSnapshot)
            staleSnapshots.push_back(id);
    }
    return Verdict::consistent(std::move(staleLogs), std::move(staleSnapshots));
}

} // namespace pelk
