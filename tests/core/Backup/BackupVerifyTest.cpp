/*
 * Runs verify on a backup folder and checks both the report it returns and the ledger it leaves on
 * disk. A cycle covers the stored blobs and snapshots and may take several calls, limited by a
 * byte budget; the ledger carries the start of the cycle and the state of each entry from one call
 * to the next. A damaged blob is replaced from the drawer if the drawer's copy is still good.
 * Several tests move the clock on after the backup, so a new cycle's times can be told from the
 * backup's.
 */
#include "core/Backup/BackupJobs.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/BackupError.h"
#include "tests/core/Backup/BackupJobsFixture.h"

#include <algorithm>

namespace backupVerifyTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// The size stays the same, so only reading the content can reveal the damage. The file must not be
// empty, because back() needs a last byte.
void flipLastByte(const fs::path& path)
{
    Bytes bytes = test::readBytes(path);
    bytes.back() ^= 0x01;
    test::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Searches the whole list, so the tests don't depend on the order in which blobs were hashed.
bool contains(const std::vector<Uuid>& ids, const Uuid& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

TEST(BackupVerifyTest, EmptyFolderCompletesACycleAtOnce)
{
    test::BackupBench bench;
    // Makes the folder, so listing succeeds and finds nothing. Without it this would be the
    // failing case of the next test.
    ASSERT_OK(bench.folder.prepare());
    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1024);
    ASSERT_OK(report);
    EXPECT_TRUE(report->completedRound);
    EXPECT_EQ(report->remainingBytes, 0);
    const VerificationLedger ledger = bench.ledger();
    // No cycle is left open. It started and ended within one call while the clock stood still, so
    // both times below equal now.
    EXPECT_FALSE(ledger.cycleStartedAt);
    EXPECT_EQ(ledger.lastFullCycleAt, bench.clock.now().toMillis());
    EXPECT_EQ(ledger.lastCycleStartedAt, bench.clock.now().toMillis());
}

TEST(BackupVerifyTest, UnlistableFolderFailsAndRecordsNoFullCycle)
{
    test::BackupBench bench; // the folder was never made: nothing can be listed
    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1024);
    ASSERT_FALSE(report.ok());
    const VerificationLedger ledger = bench.ledger();
    EXPECT_FALSE(ledger.lastFullCycleAt);
    // The start is recorded although listing failed, but no full cycle is. Otherwise a folder that
    // can't be listed would look like an empty one that was fully checked.
    EXPECT_EQ(ledger.cycleStartedAt, bench.clock.now().toMillis());
}

TEST(BackupVerifyTest, BudgetTakesAtLeastOneEntryAndCountsTheRest)
{
    test::BackupBench bench;
    bench.drawer.addAttachment(std::string(5000, 'a'), "a");
    bench.drawer.addAttachment(std::string(6000, 'b'), "b");
    ASSERT_OK(bench.backUp());
    const std::int64_t all = bench.jobs->unverifiedBytesNow();
    EXPECT_GT(all, 11000); // both blobs and the snapshot, between cycles

    bench.clock.advance(60);
    // Even a budget of 0 takes one entry; without that rule an entry larger than the budget would
    // never have its turn. The sum below allows for either a blob or the snapshot to come first.
    auto first = bench.jobs->verify(bench.drawer.source(), {bench.key}, 0);
    ASSERT_OK(first);
    EXPECT_FALSE(first->completedRound);
    EXPECT_EQ(first->hashed.size() + first->snapshotsRead.size(), 1u);
    EXPECT_EQ(first->remainingBytes, bench.jobs->unverifiedBytes());

    auto rest = bench.jobs->verify(bench.drawer.source(), {bench.key}, all);
    ASSERT_OK(rest);
    EXPECT_TRUE(rest->completedRound);
    // Added over both calls there are two blobs and one snapshot, so the second call neither
    // repeated the first entry nor skipped another.
    EXPECT_EQ(first->hashed.size() + rest->hashed.size(), 2u);
    EXPECT_EQ(first->snapshotsRead.size() + rest->snapshotsRead.size(), 1u);
    EXPECT_EQ(bench.jobs->unverifiedBytes(), all); // a new cycle counts everything again
}

TEST(BackupVerifyTest, DamagedCopyIsRepairedFromTheDrawerUnlessTheDrawerIsDamagedToo)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("repairable", "a");
    const Uuid b = bench.drawer.addAttachment("lost on both sides", "b");
    ASSERT_OK(bench.backUp());
    // Blob a is damaged only in the backup and can be copied again. Blob b is damaged on both
    // sides, so no good source is left.
    flipLastByte(bench.folder.blobURL(a));
    flipLastByte(bench.folder.blobURL(b));
    flipLastByte(bench.drawer.blob(b));

    bench.clock.advance(60);
    // 1 << 30 bytes, one GiB, is far more than this test stores, so a single call covers the whole
    // cycle.
    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1 << 30);
    ASSERT_OK(report);
    EXPECT_TRUE(contains(report->hashed, a) && contains(report->hashed, b));
    EXPECT_EQ(report->repaired, std::vector<Uuid>{a});
    EXPECT_EQ(report->unrepairable, std::vector<Uuid>{b});
    EXPECT_EQ(test::readBytes(bench.folder.blobURL(a)), test::readBytes(bench.drawer.blob(a)));
    const VerificationLedger ledger = bench.ledger();
    EXPECT_EQ(ledger.blobs.at(a.upper()).state, VerificationLedger::State::ok);
    EXPECT_EQ(ledger.blobs.at(b.upper()).state, VerificationLedger::State::unrepairable);
    EXPECT_EQ(bench.blobNames().size(), 2u); // no partial left
}

TEST(BackupVerifyTest, DigestsComeFromSnapshotsWhenNothingElseKnowsThem)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("a", "a");
    const Uuid b = bench.drawer.addAttachment("b", "b");
    ASSERT_OK(bench.backUp());
    // An empty ledger and the cleared column below leave the snapshot as the only source of
    // digests. Both steps must follow the backup, since the snapshot has to hold the digests
    // first.
    ASSERT_OK(VerificationLedger{}.save(bench.destination->ledgerURL()));
    ASSERT_OK(bench.drawer.opened->queue()->write(
        [](Database& db) -> Status { return db.execute("UPDATE attachment SET blobDigest = NULL"); }));
    const Uuid stray = Uuid::random();
    test::writeFile(bench.folder.blobURL(stray), "known to nobody");

    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1 << 30);
    ASSERT_OK(report);
    EXPECT_TRUE(contains(report->hashed, a) && contains(report->hashed, b));
    EXPECT_FALSE(contains(report->hashed, stray));
    const VerificationLedger ledger = bench.ledger();
    EXPECT_EQ(ledger.blobs.at(a.upper()).state, VerificationLedger::State::ok);
    // No snapshot names this blob, so there is no digest to compare with. It is recorded as
    // unreferenced, with no digest and a modified time of 0, and isn't listed as hashed.
    EXPECT_EQ(ledger.blobs.at(stray.upper()).state, VerificationLedger::State::unreferenced);
    EXPECT_EQ(ledger.blobs.at(stray.upper()).modified, 0);
    EXPECT_FALSE(ledger.blobs.at(stray.upper()).digest);
}

TEST(BackupVerifyTest, UnreadableSnapshotIsNamedAndTheRunGoesOn)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("a", "a");
    ASSERT_OK(bench.backUp());
    // The name has the form of a snapshot name, so the file isn't passed over and fails only when
    // its content is read.
    const std::string garbage = "20000101T000000Z-" + Uuid::random().upper() + ".pelksnap";
    test::writeFile(bench.folder.snapshots() / garbage, "not an archive");
    bench.clock.advance(60);
    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1 << 30);
    ASSERT_OK(report);
    EXPECT_EQ(report->unreadable, std::vector<std::string>{garbage});
    EXPECT_EQ(report->snapshotsRead.size(), 1u);
    // The unreadable file counts as visited, so one bad snapshot can't keep the cycle from ending.
    EXPECT_TRUE(report->completedRound);
    EXPECT_FALSE(bench.ledger().snapshots.at(garbage).readable);
}

TEST(BackupVerifyTest, CancellingKeepsTheNewCycleStart)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("a", "a");
    ASSERT_OK(bench.backUp());
    bench.clock.advance(60);
    // The callback asks to stop from its first call. The cycle start must be saved before that,
    // and since the clock moved on by 60 s the value checked below can't stem from the backup.
    auto report = bench.jobs->verify(bench.drawer.source(), {bench.key}, 1 << 30, [] { return true; });
    ASSERT_FALSE(report.ok());
    EXPECT_TRUE(isCancellation(report.error()));
    EXPECT_EQ(bench.ledger().cycleStartedAt, bench.clock.now().toMillis());
}

} // namespace backupVerifyTest
