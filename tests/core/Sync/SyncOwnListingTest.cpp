/*
 * Checks how the files found in a device's own folder are judged against the record that device
 * keeps of its writes. A listing maps log numbers and snapshot numbers to digests, and the record
 * says which of them were written, pruned, pending or allocated. One table test bends a matching
 * pair of listing and record a little per case and compares the verdict's kind, reason and stale
 * files. A second test covers a record that has no current snapshot.
 */
#include "core/Sync/SyncOwnListing.h"

#include "tests/core/Sync/SyncTestSupport.h"

#include <gtest/gtest.h>

namespace syncOwnListingTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Eight equal bytes, so two different values of n never give the same digest. Snapshots use 0x11
// and 0x22 to keep them apart from the digests of logs 1 and 2.
Bytes digest(std::uint8_t n) { return Bytes(8, n); }

using Files = std::map<std::int64_t, std::optional<Bytes>>;
using Verdict = SyncOwnListing::Verdict;

// lastSeq 5 with log 6 pending; logs 3 to 5 recorded above prunedThrough 2;
// snapshot 2 current, 3 pending, 3 allocated.
SyncWriterRecord busy()
{
    SyncWriterRecord r(groupA, deviceA);
    r.lastSeq = 5;
    r.prunedThrough = 2;
    r.logDigests = {{3, digest(3)}, {4, digest(4)}, {5, digest(5)}};
    r.pendingLog = 6;
    r.pendingLogDigest = digest(6);
    r.snapshot = 2;
    r.snapshotDigest = digest(0x22);
    r.pendingSnapshot = 3;
    r.lastAllocatedSnapshotId = 3;
    return r;
}

// Log 1 lies below prunedThrough 2 and so is the stale one. Log 2 is left out on purpose: it is
// pruned too, and its absence must not count as missing.
Files busyLogs() { return {{1, digest(1)}, {3, digest(3)}, {4, digest(4)}, {5, digest(5)}}; }
// Snapshot 1 is older than the current snapshot 2, which makes it stale.
Files busySnapshots() { return {{1, digest(0x11)}, {2, digest(0x22)}}; }

} // namespace

TEST(SyncOwnListingTest, ClassifiesByTheFirstFinding)
{
    const auto with = [](Files logs, Files snapshots) { return SyncOwnListing{std::move(logs), std::move(snapshots)}; };
    // The map is taken by value, so calls nest without touching the base:
    // changed(without(busyLogs(), 3), 7, digest(7)) drops log 3 and adds log 7. A nullopt digest
    // stands for a file that is listed but not downloaded.
    const auto changed = [](Files files, std::int64_t n, std::optional<Bytes> d) {
        files[n] = std::move(d);
        return files;
    };
    const auto without = [](Files files, std::int64_t n) {
        files.erase(n);
        return files;
    };
    SyncWriterRecord noDigest = busy();
    noDigest.snapshotDigest.reset();

    struct Case {
        const char* name;
        SyncOwnListing listing;
        SyncWriterRecord record;
        Verdict expected;
    };
    // With last write 5 and pending log 6, log 7 is foreign while 6 is accepted, even with
    // digest(9) where the record holds digest(6): a pending log's content is not compared.
    // Snapshot 4 is foreign because only 3 were allocated. Foreign findings come before missing
    // ones, and among several logs past the end the smallest is named, 7 rather than 9.
    const Case cases[] = {
        {"new record, empty folder", {}, SyncWriterRecord(groupA, deviceA), Verdict::consistent({}, {})},
        {"everything in place", with(busyLogs(), busySnapshots()), busy(), Verdict::consistent({1}, {1})},
        {"the pending log is expected", with(changed(busyLogs(), 6, digest(9)), busySnapshots()), busy(),
         Verdict::consistent({1}, {1})},
        {"a log past the last write", with(changed(busyLogs(), 7, digest(7)), busySnapshots()), busy(),
         Verdict::foreign("log 7 is past this device's last write 5")},
        {"the smallest log past it is named",
         with(changed(changed(busyLogs(), 9, std::nullopt), 7, std::nullopt), busySnapshots()), busy(),
         Verdict::foreign("log 7 is past this device's last write 5")},
        {"foreign wins over missing", with(changed(without(busyLogs(), 3), 7, digest(7)), busySnapshots()), busy(),
         Verdict::foreign("log 7 is past this device's last write 5")},
        {"a snapshot never allocated", with(busyLogs(), changed(busySnapshots(), 4, digest(4))), busy(),
         Verdict::foreign("snapshot 4 was never allocated here")},
        {"a log with other content", with(changed(busyLogs(), 4, digest(0x44)), busySnapshots()), busy(),
         Verdict::foreign("log 4 is not the one this device wrote")},
        {"the snapshot with other content", with(busyLogs(), changed(busySnapshots(), 2, digest(0))), busy(),
         Verdict::foreign("snapshot 2 is not the one this device wrote")},
        {"a snapshot the record has no digest of", with(busyLogs(), busySnapshots()), noDigest,
         Verdict::foreign("snapshot 2 is not the one this device wrote")},
        {"a recorded log is gone", with(without(busyLogs(), 3), busySnapshots()), busy(), Verdict::missing("log 3")},
        {"gone before not downloaded", with(changed(without(busyLogs(), 3), 4, std::nullopt), busySnapshots()), busy(),
         Verdict::missing("log 3")},
        {"a log not downloaded", with(changed(busyLogs(), 4, std::nullopt), busySnapshots()), busy(),
         Verdict::missing("log 4 is not downloaded")},
        {"the snapshot is gone", with(busyLogs(), without(busySnapshots(), 2)), busy(), Verdict::missing("snapshot 2")},
        {"the snapshot is not downloaded", with(busyLogs(), changed(busySnapshots(), 2, std::nullopt)), busy(),
         Verdict::missing("snapshot 2 is not downloaded")},
        {"the pending snapshot is not stale", with(busyLogs(), changed(busySnapshots(), 3, std::nullopt)), busy(),
         Verdict::consistent({1}, {1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = c.listing.classify(c.record);
        // Compared field by field, so a failure shows which part of the verdict differs.
        EXPECT_EQ(verdict.kind, c.expected.kind);
        EXPECT_EQ(verdict.reason, c.expected.reason);
        EXPECT_EQ(verdict.staleLogs, c.expected.staleLogs);
        EXPECT_EQ(verdict.staleSnapshots, c.expected.staleSnapshots);
    }
}

TEST(SyncOwnListingTest, WithoutASnapshotEveryAllocatedOneButThePendingIsStale)
{
    // Nothing is current here, so of the listed snapshots 1 to 4 only the pending 3 is kept.
    // Snapshot 2 is stale although it is not downloaded, since no digest is needed to judge it.
    SyncWriterRecord record(groupA, deviceA);
    record.lastAllocatedSnapshotId = 4;
    record.pendingSnapshot = 3;
    const SyncOwnListing listing{{}, {{1, digest(1)}, {2, std::nullopt}, {3, digest(3)}, {4, digest(4)}}};
    EXPECT_EQ(listing.classify(record), Verdict::consistent({}, {1, 2, 4}));
}

} // namespace syncOwnListingTest
