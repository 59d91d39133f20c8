/*
 * Exercises clean-up of a backup folder: which snapshots and blobs are deleted, what is reported
 * as unreadable, and what ends up in the verification ledger. Clean-up is reached in three ways:
 * as part of a backup, whose outcome carries the report, through cleanUp(), and through
 * cleanUpOnQueue() with a ledger owned by the test. A bench supplies the folder, the key and a
 * clock that the tests move by hand, so retention does not depend on real time. The rule running
 * through the cases is that nothing is deleted while any snapshot cannot be read.
 */
#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupJobs.h"
#include "core/Model/BackupError.h"
#include "tests/core/Backup/BackupJobsFixture.h"
#include "tests/doubles/ScriptedCloudFiles.h"

#include <algorithm>
#include <atomic>

namespace backupCleanupTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Three backups within one clock hour: the middle one goes at the third.
std::vector<BackupOutcome> threeInAnHour(test::BackupBench& bench)
{
    // A failed backup is recorded as a test failure but left out of the result, so callers check
    // for a size of 3 before they index. The clock moves after the last backup too: they are taken
    // at 0, 600 and 1200 seconds, and the caller continues at 1800.
    std::vector<BackupOutcome> made;
    for (int i = 0; i < 3; ++i) {
        auto outcome = bench.backUp();
        EXPECT_TRUE(outcome.ok()) << outcome.error().description();
        if (outcome)
            made.push_back(std::move(*outcome));
        bench.clock.advance(600);
    }
    return made;
}

} // namespace

// Being named by no snapshot is not enough to lose a blob: in a folder without snapshots the stray
// stays. The report is empty yet not marked as skipped, so this outcome differs from a clean-up
// blocked by an unreadable snapshot.
TEST(BackupCleanupTest, EmptyFolderDeletesNothingEvenWithBlobs)
{
    test::BackupBench bench;
    ASSERT_OK(bench.folder.prepare());
    const Uuid stray = Uuid::random();
    test::writeFile(bench.folder.blobURL(stray), "stray");
    auto report = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(report);
    EXPECT_FALSE(report->skipped());
    EXPECT_TRUE(report->deletedSnapshots.empty() && report->deletedBlobs.empty());
    EXPECT_TRUE(fs::exists(bench.folder.blobURL(stray)));
}

TEST(BackupCleanupTest, RetentionDropsASnapshotAndBlobsNoKeptSnapshotNames)
{
    test::BackupBench bench;
    const Uuid kept = bench.drawer.addAttachment("kept");
    auto made = threeInAnHour(bench);
    ASSERT_EQ(made.size(), 3u);
    // The third backup has already run its own clean-up, so the middle snapshot is gone from disk
    // and ledger before cleanUp() is called below.
    ASSERT_TRUE(made[2].cleanup);
    EXPECT_EQ(made[2].cleanup->deletedSnapshots, std::vector<std::string>{made[1].snapshot.filename().string()});
    EXPECT_FALSE(fs::exists(made[1].snapshot));
    EXPECT_EQ(bench.ledger().snapshots.count(made[1].snapshot.filename().string()), 0u);

    // Only UUID-named blobs that no kept snapshot names are removed.
    const Uuid b = Uuid::random(), c = Uuid::random();
    test::writeFile(bench.folder.blobURL(b), "b");
    test::writeFile(bench.folder.blobURL(c), "c");
    test::writeFile(bench.folder.blobs() / "notes.txt", "not a blob");
    test::writeFile(bench.folder.blobs() / ("." + b.upper() + ".partial"), "partial");
    auto report = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(report);
    // The report lists deleted blobs in order of their uppercase text. The UUIDs are random, so
    // the expected list has to be sorted the same way before comparing.
    std::vector<Uuid> expected{b, c};
    std::sort(expected.begin(), expected.end(), [](const Uuid& x, const Uuid& y) { return x.upper() < y.upper(); });
    EXPECT_EQ(report->deletedBlobs, expected);
    EXPECT_TRUE(fs::exists(bench.folder.blobURL(kept)));
    EXPECT_TRUE(fs::exists(bench.folder.blobs() / "notes.txt"));
    EXPECT_TRUE(fs::exists(bench.folder.blobs() / ("." + b.upper() + ".partial")));
}

TEST(BackupCleanupTest, OneUnreadableSnapshotBlocksEveryDeletion)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("x");
    ASSERT_OK(bench.backUp());
    bench.clock.advance(600);
    ASSERT_OK(bench.backUp());
    // The name has the form of a snapshot name while the content is no archive, so the file counts
    // as an unreadable snapshot instead of being passed over.
    const std::string garbage = "20231114T221400Z-" + Uuid::random().upper() + ".pelksnap";
    test::writeFile(bench.folder.snapshots() / garbage, "not an archive");
    bench.clock.advance(600);
    auto third = bench.backUp();
    ASSERT_OK(third);
    ASSERT_TRUE(third->cleanup);
    EXPECT_TRUE(third->cleanup->skipped());
    EXPECT_EQ(third->cleanup->unreadable.size(), 1u);
    EXPECT_EQ(third->cleanup->unreadable.count(garbage), 1u);
    EXPECT_TRUE(third->cleanup->deletedSnapshots.empty());
    // Three real snapshots plus the garbage file. Without the garbage, the third backup would have
    // dropped the middle one, as in the retention test.
    EXPECT_EQ(bench.snapshotNames().size(), 4u);
    const VerificationLedger ledger = bench.ledger();
    // The ledger is brought up to date even though deletion was skipped: it holds the failure for
    // the garbage and still marks the new snapshot as readable.
    EXPECT_FALSE(ledger.snapshots.at(garbage).readable);
    EXPECT_TRUE(ledger.snapshots.at(garbage).failure);
    EXPECT_TRUE(ledger.snapshots.at(third->snapshot.filename().string()).readable);
}

TEST(BackupCleanupTest, WithoutKeysEverySnapshotIsUnreadable)
{
    test::BackupBench bench;
    auto made = threeInAnHour(bench);
    ASSERT_EQ(made.size(), 3u);
    auto report = bench.jobs->cleanUp({});
    ASSERT_OK(report);
    // Two rather than three, because the clean-up inside the third backup had the key and already
    // removed the middle snapshot.
    EXPECT_EQ(report->unreadable.size(), 2u);
    for (const auto& [name, failure] : report->unreadable)
        EXPECT_EQ(failure, VaultArchiveError::otherGeneration(1).description());
    EXPECT_TRUE(report->deletedSnapshots.empty());
}

TEST(BackupCleanupTest, CancellingBetweenBlobRemovalsKeepsTheFirstRemoval)
{
    test::BackupBench bench;
    ASSERT_OK(bench.backUp());
    const Uuid b = Uuid::random(), c = Uuid::random();
    test::writeFile(bench.folder.blobURL(b), "b");
    test::writeFile(bench.folder.blobURL(c), "c");
    VerificationLedger ledger;
    // Both blobs get a ledger entry up front, so that the test can see an entry disappear together
    // with its file.
    ledger.blobs[b.upper()] = {};
    ledger.blobs[c.upper()] = {};
    std::atomic<bool> cancel = false;
    // Cancellation is raised from inside the clean-up, right after a blob is removed. That places
    // it between the two removals without relying on timing.
    bench.hooks.checkpoint = [&](BackupJobHooks::Point point) {
        if (point == BackupJobHooks::Point::blobRemoved)
            cancel = true;
    };
    bench.rebuild();
    auto report = bench.destination->serially([&] {
        return bench.jobs->cleanUpOnQueue({bench.key}, ledger, bench.clock.now(), [&] { return cancel.load(); });
    });
    ASSERT_FALSE(report.ok());
    EXPECT_TRUE(isCancellation(report.error()));
    // The two booleans add up to the number of files left. Which blob goes first depends on the
    // random UUIDs, so only the count is fixed.
    EXPECT_EQ(fs::exists(bench.folder.blobURL(b)) + fs::exists(bench.folder.blobURL(c)), 1);
    EXPECT_EQ(ledger.blobs.size(), 1u);
    // The remaining ledger entry must belong to the remaining file; a cancelled clean-up may not
    // leave the two out of step.
    EXPECT_TRUE(fs::exists(bench.folder.blobURL(ledger.blobs.count(b.upper()) ? b : c)));
}

TEST(BackupCleanupTest, CloudSnapshotsTimeOutJoinRunningReadsAndReportDamage)
{
    // Declared before the bench because the download callbacks hold a reference to it: locals are
    // destroyed in reverse order, so it outlives the bench.
    test::ScriptedCloudFiles cloud;
    // A download that blocks until its bytes arrive, like a read on a
    // cloud mount.
    const auto blocking = [&cloud](double timeout) {
        BackupDestination::Cloud made = cloud.cloud(timeout);
        made.download = [&cloud](const fs::path& url) -> Status {
            PELK_TRY(cloud.download(url));
            if (!cloud.waitUntilLocal(url, 30))
                return BackupCloudFiles::Failure::download();
            return success();
        };
        return made;
    };
    // Callers give up after 0.5 seconds while a held download blocks for up to 30, so a read goes
    // on running after the clean-up that wanted it has returned.
    test::BackupBench bench(blocking(0.5));
    auto made = threeInAnHour(bench);
    ASSERT_EQ(made.size(), 3u);
    // These are the two snapshots that retention keeps; made[1] was removed by the third backup.
    const fs::path a = made[0].snapshot, c = made[2].snapshot;

    cloud.holdDownloads(true);
    cloud.markPlaceholder(a);
    cloud.markPlaceholder(c);

    auto first = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(first);
    ASSERT_EQ(first->unreadable.size(), 2u);
    ASSERT_TRUE(first->unreadable.contains(a.filename().string()));
    EXPECT_EQ(first->unreadable.at(a.filename().string()), "cloud file could not be downloaded");
    EXPECT_TRUE(first->deletedSnapshots.empty());

    // The second read waited its turn behind the first and still runs: a
    // clean-up now joins it instead of asking again.
    auto second = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(second);
    const auto requests = cloud.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), c), 1);
    // Whether the first read of `a` had ended by then depends on the
    // machine's pace; it is asked again at most once.
    const auto askedForA = std::count(requests.begin(), requests.end(), a);
    EXPECT_GE(askedForA, 1);
    EXPECT_LE(askedForA, 2);

    // From here downloads answer: a loaded machine must not time them out,
    // so the folder is taken up again by a registry that waits longer.
    BackupDestination::Registry patient{bench.mainQueue, blocking(30)};
    // The same folder and ledger location are kept; only the cloud settings change. The bench is
    // rebuilt afterwards so that its jobs use the new destination.
    bench.destination = patient.forFolder(bench.folder, bench.destination->ledgerURL());
    bench.rebuild();
    cloud.holdDownloads(false);
    cloud.deliverAll();
    auto third = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(third);
    // The streamed message is evaluated only when the assertion fails, which is when the map has a
    // first element to read.
    ASSERT_TRUE(third->unreadable.empty()) << third->unreadable.begin()->second;
    const auto ledger = bench.ledger();
    ASSERT_TRUE(ledger.snapshots.contains(a.filename().string()));
    EXPECT_TRUE(ledger.snapshots.at(a.filename().string()).readable);

    // A placeholder whose bytes turn out damaged reads as a failed download.
    test::writeFile(c, "damaged after download");
    cloud.markPlaceholder(c);
    auto fourth = bench.jobs->cleanUp({bench.key});
    ASSERT_OK(fourth);
    ASSERT_TRUE(fourth->unreadable.contains(c.filename().string()));
    // The text is the same as for the timeout above, although these bytes did arrive, so the
    // message alone does not tell damage from a slow download.
    EXPECT_EQ(fourth->unreadable.at(c.filename().string()), "cloud file could not be downloaded");
}

} // namespace backupCleanupTest
