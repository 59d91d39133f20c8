/*
 * Runs whole backup jobs on a live drawer and compares the outcome, the files on disk and the
 * ledger. A job records digests, copies the database, closes its connection, copies blobs one by
 * one through a hidden partial and a rename, then moves the snapshot into place and records the
 * last backup. Tests step in at these points through hooks, or change files between runs. The
 * order carries the main rule: an interrupted job may leave finished blobs behind, but a snapshot
 * appears only after the blobs it needs.
 */
#include "core/Backup/BackupIndex.h"
#include "core/Backup/BackupJobs.h"
#include "core/Backup/JobConnection.h"
#include "core/Database/Database.h"
#include "core/Model/BackupError.h"
#include "core/Platform/SystemError.h"
#include "tests/core/Backup/BackupJobsFixture.h"

#include <atomic>

namespace backupJobsTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Gives ids the form of blob file names, so that a whole listing can be compared at once and an
// extra or hidden file fails the test.
std::set<std::string> upper(std::initializer_list<Uuid> ids)
{
    std::set<std::string> names;
    for (const Uuid& id : ids)
        names.insert(id.upper());
    return names;
}

// The check for an empty name comes first, because front() on an empty string is undefined.
bool hasPartial(const std::set<std::string>& names)
{
    for (const std::string& name : names)
        if (!name.empty() && name.front() == '.')
            return true;
    return false;
}

} // namespace

TEST(BackupJobsTest, FirstBackupCopiesEveryBlobAndTheSecondCopiesNothing)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("first attachment", "a.txt");
    const Uuid b = bench.drawer.addAttachment("second attachment", "b.txt");

    auto first = bench.backUp();
    ASSERT_OK(first);
    // Compared as sets, because the order in which blobs are copied is not part of what is tested.
    EXPECT_EQ(std::set<Uuid>(first->copied.begin(), first->copied.end()), (std::set<Uuid>{a, b}));
    EXPECT_TRUE(first->repaired.empty() && first->reread.empty() && !first->isDegraded());
    ASSERT_TRUE(first->cleanup);
    EXPECT_TRUE(first->cleanup->deletedSnapshots.empty());
    EXPECT_EQ(bench.blobNames(), upper({a, b}));
    EXPECT_EQ(test::readBytes(bench.folder.blobURL(a)), test::readBytes(bench.drawer.blob(a)));
    EXPECT_EQ(first->snapshot.parent_path(), bench.folder.snapshots());
    // The clock stands at 1,700,000,000 seconds and the identity counts milliseconds, hence the
    // three extra zeros.
    EXPECT_EQ(first->identity.createdAt, 1'700'000'000'000);

    // Opens the snapshot with the key and reads its references back, so the check does not rest on
    // the outcome's own account.
    const SnapshotRefs refs = bench.refsOf(first->snapshot);
    ASSERT_EQ(refs.blobs.size(), 2u);
    EXPECT_TRUE(refs.missing.empty() && refs.damaged.empty());

    VerificationLedger ledger = bench.ledger();
    ASSERT_TRUE(ledger.lastBackup);
    EXPECT_EQ(ledger.lastBackup->snapshot, first->snapshot.filename().string());
    EXPECT_EQ(ledger.blobs.count(a.upper()), 1u);
    EXPECT_TRUE(ledger.snapshots.at(first->snapshot.filename().string()).readable);
    EXPECT_EQ(bench.drawer.admitted(), 1); // the drawer's own connection only

    // Moves the time on, so the second snapshot gets a time stamp of its own in its name.
    bench.clock.advance(3600);
    auto second = bench.backUp();
    ASSERT_OK(second);
    EXPECT_TRUE(second->copied.empty());
    EXPECT_TRUE(second->reread.empty());
    EXPECT_TRUE(second->repaired.empty());
    // Although nothing was copied, the second snapshot lists the same blobs as the first:
    // snapshots share blob files rather than own them.
    EXPECT_EQ(bench.refsOf(second->snapshot).blobs, refs.blobs);
    EXPECT_EQ(bench.snapshotNames().size(), 2u);
    EXPECT_EQ(bench.destination->copiedBytes(), 0);
}

TEST(BackupJobsTest, AlteredBackupBlobIsCopiedAgain)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("to be altered");
    ASSERT_OK(bench.backUp());

    Bytes bytes = test::readBytes(bench.folder.blobURL(a));
    // Flips a single bit, so the length stays the same and comparing sizes would not find the
    // change.
    bytes.back() ^= 0x01;
    test::writeFile(bench.folder.blobURL(a), std::string(bytes.begin(), bytes.end()));

    bench.clock.advance(3600);
    auto second = bench.backUp();
    ASSERT_OK(second);
    EXPECT_EQ(second->repaired, std::vector<Uuid>{a});
    EXPECT_EQ(test::readBytes(bench.folder.blobURL(a)), test::readBytes(bench.drawer.blob(a)));
    const auto identity = BackupFiles::identity(bench.folder.blobURL(a));
    ASSERT_TRUE(identity);
    // The ledger must describe the replacement file. An entry left from the first run would carry
    // the modification time of a file that is gone.
    EXPECT_EQ(bench.ledger().blobs.at(a.upper()).modified, identity->modified);
}

TEST(BackupJobsTest, DeletedDrawerBlobIsMissingUnlessBackedUpBefore)
{
    test::BackupBench bench;
    const Uuid saved = bench.drawer.addAttachment("backed up once");
    ASSERT_OK(bench.backUp());
    const Uuid lost = bench.drawer.addAttachment("never backed up");
    // Both files vanish from the drawer, but `saved` already has a copy in the backup folder and
    // `lost` has none.
    fs::remove(bench.drawer.blob(saved));
    fs::remove(bench.drawer.blob(lost));

    bench.clock.advance(3600);
    auto second = bench.backUp();
    ASSERT_OK(second);
    // Only `lost` counts as missing; the earlier backup copy still serves the new snapshot, as the
    // references below confirm.
    EXPECT_EQ(second->missing, std::vector<Uuid>{lost});
    EXPECT_TRUE(second->isDegraded());
    const SnapshotRefs refs = bench.refsOf(second->snapshot);
    ASSERT_EQ(refs.blobs.size(), 1u);
    EXPECT_EQ(refs.blobs.front().id, saved);
    EXPECT_EQ(refs.missing, std::vector<Uuid>{lost});
    EXPECT_EQ(bench.ledger().lastBackup->missing, std::vector<Uuid>{lost});
}

TEST(BackupJobsTest, RecordedDigestThatNoLongerMatchesFailsWithoutASnapshot)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("changed under its digest");
    // Plants a digest that does not belong to the blob's content, so the file and its record
    // disagree before the job starts.
    ASSERT_OK(bench.drawer.repository->recordBlobDigest(Bytes(32, 0x11), a));

    auto failed = bench.backUp();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), BackupError::blobUnavailable(a).description());
    EXPECT_TRUE(bench.snapshotNames().empty());
    EXPECT_TRUE(bench.blobNames().empty());
    EXPECT_FALSE(bench.ledger().lastBackup);
    // The job's own connection has to be closed on the failing path as well.
    EXPECT_EQ(bench.drawer.admitted(), 1);
}

TEST(BackupJobsTest, AttachmentAddedDuringTheCopyIsRecordedOnceThenRefused)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("present from the start");
    std::vector<Uuid> added;
    // Runs before each try at copying the database. Adding on attempt 0 alone makes the first try
    // out of date and lets the next one find a settled set.
    bench.hooks.beforeDatabaseCopy = [&](int attempt) {
        if (attempt == 0)
            added.push_back(bench.drawer.addAttachment("added meanwhile"));
    };
    bench.rebuild();
    auto outcome = bench.backUp();
    ASSERT_OK(outcome);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(std::find(outcome->copied.begin(), outcome->copied.end(), added.front()), outcome->copied.end());

    // Now the set changes on every attempt, so no try can settle and the job has to give up
    // instead of looping for ever.
    bench.hooks.beforeDatabaseCopy = [&](int) { bench.drawer.addAttachment("added every time"); };
    bench.rebuild();
    bench.clock.advance(3600);
    auto refused = bench.backUp();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description(), "attachments kept changing while the backup was being made");
    // The one snapshot is from the first run; the refused run added none.
    EXPECT_EQ(bench.snapshotNames().size(), 1u);
}

TEST(BackupJobsTest, CancellingInTheBlobLoopKeepsCopiedBlobsAndNoSnapshot)
{
    test::BackupBench bench;
    const Uuid a = bench.drawer.addAttachment("one");
    const Uuid b = bench.drawer.addAttachment("two");
    std::atomic<bool> cancel = false;
    bench.hooks.checkpoint = [&](BackupJobHooks::Point point) {
        // The flag goes up once the first blob has its final name, so the job sees it before the
        // second is finished.
        if (point == BackupJobHooks::Point::blobRenamed)
            cancel = true;
    };
    bench.rebuild();
    auto cancelled = bench.backUp([&] { return cancel.load(); });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error())) << cancelled.error().description();
    EXPECT_TRUE(bench.snapshotNames().empty());
    const std::set<std::string> blobs = bench.blobNames();
    ASSERT_EQ(blobs.size(), 1u);
    // Either blob may come first, so both answers are accepted.
    EXPECT_TRUE(blobs == upper({a}) || blobs == upper({b}));
    // The ledger is written even though the job was cancelled, so the finished copy is on record
    // for the next run.
    EXPECT_EQ(bench.ledger().blobs.count(*blobs.begin()), 1u);
    EXPECT_EQ(bench.drawer.admitted(), 1);
}

TEST(BackupJobsTest, CancellingAfterTheSnapshotKeepsItButRecordsNoLastBackup)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("one");
    std::atomic<bool> cancel = false;
    bench.hooks.checkpoint = [&](BackupJobHooks::Point point) {
        // The snapshot is already in place here, so cancelling can no longer take it back; only
        // the steps after it are skipped.
        if (point == BackupJobHooks::Point::snapshotMoved)
            cancel = true;
    };
    bench.rebuild();
    auto cancelled = bench.backUp([&] { return cancel.load(); });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error()));
    const std::set<std::string> snapshots = bench.snapshotNames();
    ASSERT_EQ(snapshots.size(), 1u);
    const VerificationLedger ledger = bench.ledger();
    EXPECT_EQ(ledger.snapshots.count(*snapshots.begin()), 1u);
    // The snapshot has its own entry, but the run did not finish and so must not count as the last
    // backup.
    EXPECT_FALSE(ledger.lastBackup);
}

TEST(BackupJobsTest, UnavailableDestinationChangesNothing)
{
    test::BackupBench bench;
    bench.destination->setAvailability([] { return false; });
    auto failed = bench.backUp();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), "backup destination is disconnected");
    // Availability is checked before anything is written: neither the folder nor the ledger file
    // comes into being.
    EXPECT_FALSE(fs::exists(bench.folder.directory()));
    EXPECT_FALSE(fs::exists(bench.destination->ledgerURL()));
}

TEST(BackupJobsTest, TheHighestOlderGenerationIsTheOneReplaced)
{
    test::BackupBench bench;
    bench.key = test::backupKey(5);
    ASSERT_OK(bench.backUp());
    bench.clock.advance(3600);
    const auto newer = test::backupKey(6, 0x60);
    // The older keys are generations 3, 5 and 5 again with other bytes. The highest one below 6 is
    // chosen whatever its place in the list, so the index must say from 5 to 6, not from 3. The
    // first 5 has the same bytes as the key of the run above.
    auto outcome = bench.jobs->backUp(bench.drawer.source(), newer,
                                      {test::backupKey(3, 0x30), test::backupKey(5), test::backupKey(5, 0x70)},
                                      VaultArchive::SnapshotReason::beforeJoin);
    ASSERT_OK(outcome);
    EXPECT_EQ(outcome->identity.reason, std::optional<std::string>("before-join"));
    auto index = BackupIndex::load(bench.folder.index());
    ASSERT_OK(index);
    ASSERT_TRUE(*index && (*index)->rewrapping);
    EXPECT_EQ((*index)->rewrapping->from, 5);
    EXPECT_EQ((*index)->rewrapping->to, 6);
    EXPECT_EQ((*index)->currentGeneration, 6);
}

TEST(BackupJobsTest, DrawerWithoutAttachmentsGivesEmptyReferences)
{
    test::BackupBench bench;
    auto outcome = bench.backUp();
    ASSERT_OK(outcome);
    const SnapshotRefs refs = bench.refsOf(outcome->snapshot);
    // No attachments is an ordinary case: the scan succeeds with three empty lists.
    EXPECT_TRUE(refs.blobs.empty() && refs.missing.empty() && refs.damaged.empty());
    EXPECT_FALSE(hasPartial(bench.snapshotNames()));
}

TEST(BackupJobsTest, BlobsAreCopiedOneAtATimeOnlyAfterTheConnectionCloses)
{
    test::BackupBench bench;
    for (const char* text : {"one", "two", "three"})
        bench.drawer.addAttachment(text);
    std::vector<std::size_t> partials;
    std::vector<std::int64_t> admitted;
    bench.hooks.checkpoint = [&](BackupJobHooks::Point point) {
        // At this point the partial is written but not yet renamed, so exactly one hidden file
        // should be there.
        if (point != BackupJobHooks::Point::blobPartialWritten)
            return;
        std::size_t hidden = 0;
        for (const std::string& name : bench.blobNames())
            hidden += name.front() == '.' ? 1 : 0;
        partials.push_back(hidden);
        admitted.push_back(bench.drawer.admitted());
    };
    bench.rebuild();
    ASSERT_OK(bench.backUp());
    // Three blobs give three readings of 1. Partials that piled up would read 1, 2, 3.
    EXPECT_EQ(partials, (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_EQ(admitted, (std::vector<std::int64_t>{1, 1, 1})); // the drawer's own connection only
}

TEST(BackupJobsTest, BlobChangedAfterItsDigestWasRecordedFailsTheJob)
{
    test::BackupBench bench;
    const Uuid kept = bench.drawer.addAttachment("stays as it was");
    const Uuid changed = bench.drawer.addAttachment("changes after its digest");
    // The digests are recorded before the database copy begins; the drawer's
    // file changes after that, before the blob is copied.
    bench.hooks.beforeDatabaseCopy = [&](int attempt) {
        // Alters the file on the first attempt only; a second flip of the same bit would restore
        // the original content.
        if (attempt != 0)
            return;
        Bytes bytes = test::readBytes(bench.drawer.blob(changed));
        // One bit in the middle changes, so the length gives nothing away and only the digest can
        // tell.
        bytes[bytes.size() / 2] ^= 0x01;
        test::writeFile(bench.drawer.blob(changed), std::string(bytes.begin(), bytes.end()));
    };
    bench.rebuild();
    auto failed = bench.backUp();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), BackupError::blobUnavailable(changed).description());
    EXPECT_TRUE(bench.snapshotNames().empty());
    // The failed copy leaves nothing: no file under its final name, no partial and, further down,
    // no ledger entry.
    EXPECT_EQ(bench.blobNames().count(changed.upper()), 0u);
    EXPECT_FALSE(hasPartial(bench.blobNames()));
    const VerificationLedger ledger = bench.ledger();
    EXPECT_EQ(ledger.blobs.count(changed.upper()), 0u);
    EXPECT_FALSE(ledger.lastBackup);
    // A blob copied before the failure is kept and vouched for.
    EXPECT_EQ(ledger.blobs.count(kept.upper()), bench.blobNames().count(kept.upper()));
}

TEST(BackupJobsTest, CopiesThatCannotBeFlushedFailTheJobAndNothingVouchesForThem)
{
    test::BackupBench bench;
    bench.drawer.addAttachment("one");
    bench.drawer.addAttachment("two");
    // The first copy vanishes once renamed into place, as if the disk had
    // lost it: the flush before the snapshot cannot reach it.
    bool removed = false;
    bench.hooks.checkpoint = [&](BackupJobHooks::Point point) {
        // Acts on the first rename only, so the second blob is copied normally and stays on disk.
        if (point != BackupJobHooks::Point::blobRenamed || removed)
            return;
        removed = true;
        for (const std::string& name : bench.blobNames())
            if (name.front() != '.')
                fs::remove(bench.folder.blobs() / name);
    };
    bench.rebuild();
    auto failed = bench.backUp();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(isNoSuchFile(failed.error())) << failed.error().description();
    EXPECT_TRUE(bench.snapshotNames().empty());
    const VerificationLedger ledger = bench.ledger();
    // Not even the blob that is still there gets an entry: the ledger takes in copies only once
    // the flush has succeeded.
    EXPECT_TRUE(ledger.blobs.empty());
    EXPECT_FALSE(ledger.lastBackup);
    EXPECT_EQ(bench.drawer.admitted(), 1);
}

} // namespace backupJobsTest
