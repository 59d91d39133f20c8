/*
 * Takes decrypted copies and stored blobs through their lives, using a store over temporary
 * folders. A lease decrypts one blob into a folder of its own and lasts until it is released,
 * purged or its store ends. A hold postpones the deletions that forget asks for, and
 * reconciliation compares the blob folder with a set of known ids. Content goes in through the
 * fixture's keepText, which also records it in the keyring. A work taken from beginWork must be
 * finished by the test that took it, and the admission count then returns to zero.
 */
#include "core/Attachments/AttachmentLease.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Model/BackupError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/SystemError.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"

#include <thread>
#include <unistd.h>

namespace attachmentLeaseTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The tests and the store share one process, so getpid() gives the same number here as in the
// folder name the store makes.
std::filesystem::path scratchRoot(const AttachmentStoreFixture& f)
{
    return f.temporaryRoot / ("pelk-" + std::to_string(::getpid()));
}

} // namespace

// MARK: leases

TEST(AttachmentLeaseTest, LeasesAreSeparateCompleteCopiesUnderThePrivateTemporaryRoot)
{
    AttachmentStoreFixture f;
    // One full chunk of 1048576 bytes and a short one of 4000, so the copy has to join a whole
    // chunk and a partial last one.
    const std::string text = patterned(1048576 + 4000);
    auto kept = f.keepText(text, "Report.pdf");
    ASSERT_OK(kept);

    auto first = f.store->lease(kept->attachment, AttachmentPurpose::preview);
    auto second = f.store->lease(kept->attachment, AttachmentPurpose::dragOut);
    ASSERT_OK(first);
    ASSERT_OK(second);
    const auto a = (*first)->url();
    const auto b = (*second)->url();
    EXPECT_EQ((*first)->purpose(), AttachmentPurpose::preview);
    EXPECT_EQ((*second)->purpose(), AttachmentPurpose::dragOut);
    EXPECT_EQ(a.filename(), "Report.pdf");
    EXPECT_EQ(b.filename(), "Report.pdf");
    EXPECT_NE(a.parent_path(), b.parent_path());
    EXPECT_EQ(readFile(a), text);
    EXPECT_EQ(modeOf(a), 0600u);

    // temporary root / pelk-<pid> / store folder / lease folder / name, the
    // folders all private.
    EXPECT_EQ(a.parent_path().parent_path(), f.store->materialized());
    EXPECT_EQ(f.store->materialized().parent_path(), scratchRoot(f));
    for (const auto& folder : {a.parent_path(), f.store->materialized(), scratchRoot(f)}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(modeOf(folder), 0700u);
    }
    EXPECT_EQ(f.admissions(), 0) << "a lease outlives its own work";

    (*first)->release();
    // Release takes away the lease's whole folder, not just the file in it, and leaves the other
    // lease of the same attachment readable.
    EXPECT_FALSE(entryExists(a.parent_path()));
    EXPECT_EQ(readFile(b), text);
    (*first)->release(); // a second release does nothing
    EXPECT_EQ(readFile(b), text);

    // Dropping the holder's reference is not enough: the store keeps it
    // until released or purged.
    second->reset();
    EXPECT_TRUE(entryExists(b));
    f.store->purgePlaintext();
    EXPECT_FALSE(entryExists(b));
}

TEST(AttachmentLeaseTest, LeasedNamesAreMadeSafe)
{
    AttachmentStoreFixture f;
    // A slash becomes an underscore so the name cannot add a path level. The long name is 296 + 4
    // = 300 bytes; the stem is cut to 251 so that it and ".pdf" fill exactly 255.
    const struct {
        std::string stored;
        std::string leased;
    } cases[] = {
        {"a/b.txt", "a_b.txt"},
        {std::string(296, 'r') + ".pdf", std::string(251, 'r') + ".pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leased);
        // Stored names are checked at intake; a row may still hold anything.
        auto kept = f.keepText("body", "x.txt");
        ASSERT_OK(kept);
        // The lease takes its file name from the value passed in, so changing this copy is enough.
        // The id still leads to the kept blob and its key.
        StashAttachment attachment = kept->attachment;
        attachment.fileName = c.stored;
        auto lease = f.store->lease(attachment, AttachmentPurpose::openInApp);
        ASSERT_OK(lease);
        EXPECT_EQ((*lease)->url().filename().string(), c.leased);
        EXPECT_EQ(readFile((*lease)->url()), "body");
    }
}

TEST(AttachmentLeaseTest, LeaseReportsRunningTotalsAndNeedsAPlaintextWork)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText(patterned(2 * 1048576 + 100));
    ASSERT_OK(kept);

    auto intake = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(intake);
    // The kind of the work decides: an intake work is not accepted for a plaintext copy. The
    // refusal has the form of a cancellation, and it comes before any folder is made.
    auto refused = f.store->lease(kept->attachment, AttachmentPurpose::dragOut, **intake, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isCancellation(refused.error()));
    (*intake)->finish();
    EXPECT_FALSE(entryExists(f.store->materialized())) << "nothing written";

    auto work = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(work);
    std::vector<std::int64_t> totals;
    auto lease = f.store->lease(kept->attachment, AttachmentPurpose::dragOut, **work,
                                [&](std::int64_t n) { totals.push_back(n); });
    ASSERT_OK(lease);
    // The callback gets the sum so far after each chunk, not the size of the chunk: 1048576, then
    // 2097152, then 2097252 once the last 100 bytes are written.
    EXPECT_EQ(totals, (std::vector<std::int64_t>{1048576, 2 * 1048576, 2 * 1048576 + 100}));
    (*work)->finish();
    EXPECT_TRUE(entryExists((*lease)->url())) << "the finished work no longer owns the lease";
}

TEST(AttachmentLeaseTest, FailedLeasesLeaveNoCopy)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText(patterned(3 * 1048576));
    ASSERT_OK(kept);
    // A folder that cannot be opened sets ec and ends the loop at once, so a store folder that is
    // absent and one that is empty both count as 0.
    const auto leaseFolders = [&] {
        std::size_t count = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(f.store->materialized(), ec), end; !ec && it != end;
             it.increment(ec))
            ++count;
        return count;
    };

    // A plaintext purge while copying: cancelled at the next chunk, while an
    // intake admitted before it goes on and publishes.
    auto intake = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(intake);
    // Prepared before the purge and published after it, which shows that the purge stops plaintext
    // works and leaves an intake's finished preparation usable.
    auto prepared = f.store->prepare(f.pendingFile("in.txt", "incoming"), "t", **intake, {});
    ASSERT_OK(prepared);
    auto work = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(work);
    // The callback runs in the middle of the copy, so the purge comes at a fixed point, after the
    // first of three chunks, without a second thread. The store must therefore report progress
    // where a call back into it cannot deadlock.
    auto purged = f.store->lease(kept->attachment, AttachmentPurpose::preview, **work,
                                 [&](std::int64_t) { f.store->purgePlaintext(); });
    ASSERT_FALSE(purged.ok());
    EXPECT_TRUE(isCancellation(purged.error()));
    EXPECT_FALSE(entryExists(f.store->materialized()));
    EXPECT_TRUE((*work)->isCancelled());
    EXPECT_FALSE((*intake)->isCancelled());
    EXPECT_OK(f.store->publish(*prepared));
    (*intake)->finish();
    (*work)->finish();

    // Cancelled by its caller.
    work = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(work);
    // Here the work is cancelled on its own, with no purge. The failed lease has to clear its
    // half-written folder itself, which is why the folders are counted afterwards.
    auto cancelled =
        f.store->lease(kept->attachment, AttachmentPurpose::preview, **work, [&](std::int64_t) { (*work)->cancel(); });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error()));
    EXPECT_EQ(leaseFolders(), 0u);
    (*work)->finish();

    // A missing blob, and one of the wrong size.
    StashAttachment wrongSize = kept->attachment;
    // One byte more than was stored. The size in the record is compared with the blob, so a
    // mismatch fails as invalid and does not hand out a file of another length.
    wrongSize.byteSize += 1;
    auto sized = f.store->lease(wrongSize, AttachmentPurpose::preview);
    ASSERT_FALSE(sized.ok());
    EXPECT_TRUE(sized.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    std::filesystem::remove(f.blobRoot() / kept->attachment.id.upper());
    auto missing = f.store->lease(kept->attachment, AttachmentPurpose::preview);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
    EXPECT_EQ(leaseFolders(), 0u);

    // A closed store.
    auto early = f.store->beginWork(AttachmentWork::Kind::plaintext);
    // Admitted before the close and used after it. Closing cancels this work, so its lease ends as
    // a cancellation, while a lease asked for without a work of its own reports that the store is
    // closed.
    ASSERT_OK(early);
    f.store->close();
    auto closed = f.store->lease(kept->attachment, AttachmentPurpose::preview);
    ASSERT_FALSE(closed.ok());
    EXPECT_TRUE(closed.error().is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
    auto afterClose = f.store->lease(kept->attachment, AttachmentPurpose::preview, **early, {});
    ASSERT_FALSE(afterClose.ok());
    EXPECT_TRUE(isCancellation(afterClose.error()));
    EXPECT_EQ(leaseFolders(), 0u);
    (*early)->finish();
    EXPECT_EQ(f.admissions(), 0);
}

TEST(AttachmentLeaseTest, CopiesAreMadeOnlyInsideAPrivateTemporaryRoot)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("secret text");
    ASSERT_OK(kept);

    // A root open to others, a link in the root's place, a scratch folder
    // planted as a link: each refused before any plaintext is written.
    const auto elsewhere = f.temp / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::function<void()> setups[] = {
        [&] {
            // The mode is set separately because the one create_directories gives depends on the
            // umask.
            std::filesystem::create_directories(f.temporaryRoot);
            ::chmod(f.temporaryRoot.c_str(), 0755);
        },
        [&] { std::filesystem::create_directory_symlink(elsewhere, f.temporaryRoot); },
        [&] {
            std::filesystem::create_directories(f.temporaryRoot);
            std::filesystem::create_directory_symlink(elsewhere, scratchRoot(f));
        },
    };
    for (std::size_t i = 0; i < std::size(setups); ++i) {
        SCOPED_TRACE(i);
        // Each setup builds its own root, so the last one has to go first. remove_all deletes a
        // link without following it, which keeps the elsewhere folder in place for the next round.
        std::filesystem::remove_all(f.temporaryRoot);
        setups[i]();
        auto lease = f.store->lease(kept->attachment, AttachmentPurpose::clipboard);
        ASSERT_FALSE(lease.ok());
        // Both links point to this folder, so a file in it would mean the store had written
        // through one of them.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    }

    // A root that is missing is made private.
    std::filesystem::remove_all(f.temporaryRoot);
    auto lease = f.store->lease(kept->attachment, AttachmentPurpose::clipboard);
    ASSERT_OK(lease);
    EXPECT_EQ(modeOf(f.temporaryRoot), 0700u);
    EXPECT_EQ(readFile((*lease)->url()), "secret text");
}

TEST(AttachmentLeaseTest, ReleaseRunsOnceAcrossThreads)
{
    std::atomic<int> runs{0};
    // Built by hand with a counter in place of the store's clean-up, so each run of the callback
    // can be seen.
    auto lease =
        std::make_shared<AttachmentLease>("/nowhere/x", AttachmentPurpose::preview, [&](AttachmentLease&) { ++runs; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { lease->release(); });
    // The threads use the lease variable itself by reference, so they must all have ended before
    // it is reset below.
    for (auto& t : threads)
        t.join();
    // Destroying a lease that was already released must not run the callback again: eight releases
    // and one destruction still count as 1.
    lease.reset();
    EXPECT_EQ(runs.load(), 1);

    // The last reference releases an unreleased lease.
    auto dropped =
        std::make_shared<AttachmentLease>("/nowhere/y", AttachmentPurpose::preview, [&](AttachmentLease&) { ++runs; });
    dropped.reset();
    EXPECT_EQ(runs.load(), 2);
}

TEST(AttachmentLeaseTest, LeasesOutlivingTheirStoreReleaseWithoutEffect)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("abc");
    ASSERT_OK(kept);
    auto lease = f.store->lease(kept->attachment, AttachmentPurpose::preview);
    ASSERT_OK(lease);
    const auto url = (*lease)->url();
    // The lease is still held here. The store has to end without waiting for it, and the release
    // that follows must not reach into the store that is gone.
    f.store.reset();
    EXPECT_FALSE(entryExists(url)) << "the store's end purges its plaintext";
    (*lease)->release();
}

TEST(AttachmentLeaseTest, CopyCreationFailureIsCannotWriteWithItsCause)
{
    // The same error shape as the blob writer's: the archive's cannotWrite
    // naming the file, the POSIX error kept as the cause.
    AttachmentStoreFixture f;
    writeFile(f.temp / "taken", "x");
    // An existing file is refused with EEXIST and not overwritten. The description gives only the
    // last part of the path, "taken".
    auto writer = BlobWriter::create(f.temp / "taken", Crypto::randomKey().value());
    ASSERT_FALSE(writer.ok());
    EXPECT_TRUE(writer.error().is<VaultArchiveError>(VaultArchiveError::Code::cannotWrite));
    EXPECT_EQ(writer.error().description(), "cannot write taken");
    EXPECT_EQ(posixCode(writer.error()), EEXIST);
    auto missingFolder = BlobWriter::create(f.temp / "no" / "blob", Crypto::randomKey().value());
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_TRUE(isNoSuchFile(missingFolder.error()));
}

// MARK: holds

TEST(AttachmentLeaseTest, HoldsDeferDeletionsUntilNoHoldCoversThem)
{
    AttachmentStoreFixture f;
    auto a = f.keepText("a");
    auto b = f.keepText("b");
    auto c = f.keepText("c");
    ASSERT_OK(a);
    ASSERT_OK(b);
    ASSERT_OK(c);
    const Uuid ia = a->attachment.id, ib = b->attachment.id, ic = c->attachment.id;
    // Looks for the upper-case form of the id, which is the name the store gives a blob.
    const auto present = [&](const Uuid& id) { return entryExists(f.blobRoot() / id.upper()); };

    // Both holds begin by covering every id, and a forgotten blob goes as soon as neither covers
    // it. After the two narrow calls the first hold covers a and the second covers b, so c is
    // deleted at once. Releasing the second then deletes b, and dropping the first deletes a.
    auto first = f.store->holdAll();
    auto second = f.store->holdAll();
    EXPECT_NE(first->token(), second->token());
    f.store->forget(ia);
    f.store->forget(ib);
    f.store->forget(ic);
    EXPECT_TRUE(present(ia) && present(ib) && present(ic));

    first->narrow({ia});
    EXPECT_TRUE(present(ia) && present(ib)) << "the second hold still covers everything";
    second->narrow({ib});
    EXPECT_TRUE(present(ia));
    EXPECT_TRUE(present(ib));
    EXPECT_FALSE(present(ic)) << "no hold covers it any more";

    second->release();
    EXPECT_FALSE(present(ib));
    EXPECT_TRUE(present(ia));
    second->release(); // released twice: nothing
    first.reset();     // the last reference releases
    EXPECT_FALSE(present(ia));
}

TEST(AttachmentLeaseTest, ClosingDropsDeferredDeletionsForTheNextReconciliation)
{
    AttachmentStoreFixture f;
    auto a = f.keepText("a");
    ASSERT_OK(a);
    auto hold = f.store->holdAll();
    f.store->forget(a->attachment.id);
    // The deletion is still waiting when the store closes. The close drops it, so the release
    // afterwards has nothing to carry out and the blob stays on disk.
    f.store->close();
    hold->release();
    const auto blob = f.blobRoot() / a->attachment.id.upper();
    EXPECT_TRUE(entryExists(blob));

    // A second store over the same drawer finds the blob that was left. With no known ids passed
    // in, it counts as an orphan and is removed.
    auto next = f.makeStore();
    const auto result = next->reconcile({});
    EXPECT_EQ(result.orphanedBlobs, std::vector<Uuid>{a->attachment.id});
    EXPECT_FALSE(entryExists(blob));
}

// MARK: reconciliation

TEST(AttachmentLeaseTest, ReconciliationRemovesOrphansAndRecordsMissingBlobs)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("kept");
    auto orphan = f.keepText("orphan");
    ASSERT_OK(kept);
    ASSERT_OK(orphan);
    const Uuid absent = Uuid::random();
    // The partial name carries the pid of this running process. Like notes.txt, whose name is not
    // an id, it stays in place and is counted neither as orphaned nor as missing.
    const std::string partial = ".partial-" + std::to_string(::getpid()) + "-" + Uuid::random().upper();
    writeFile(f.blobRoot() / partial, "x");
    writeFile(f.blobRoot() / "notes.txt", "x");

    const auto result = f.store->reconcile({kept->attachment.id, absent});
    EXPECT_EQ(result.orphanedBlobs, std::vector<Uuid>{orphan->attachment.id});
    EXPECT_EQ(result.missingBlobs, std::vector<Uuid>{absent});
    EXPECT_FALSE(result.isClean());
    EXPECT_EQ(result.summary(), "1 orphaned blob(s) removed, 1 attachment(s) with no file");
    EXPECT_TRUE(f.store->isMissing(absent));
    EXPECT_FALSE(f.store->isMissing(kept->attachment.id));
    std::vector<std::string> expected = {partial, kept->attachment.id.upper(), "notes.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.blobNames(), expected);

    // Forgetting takes an id off the missing list.
    f.store->forget(absent);
    EXPECT_FALSE(f.store->isMissing(absent));

    // An empty set removes every blob and misses nothing.
    const auto emptied = f.store->reconcile({});
    EXPECT_EQ(emptied.orphanedBlobs, std::vector<Uuid>{kept->attachment.id});
    EXPECT_TRUE(emptied.missingBlobs.empty());
    // The two names left are the partial file and notes.txt; even an empty set of known ids does
    // not remove them.
    EXPECT_EQ(f.blobNames().size(), 2u);

    const AttachmentReconciliation clean;
    EXPECT_TRUE(clean.isClean());
    EXPECT_EQ(clean.summary(), "0 orphaned blob(s) removed, 0 attachment(s) with no file");
}

TEST(AttachmentLeaseTest, ABlobUnderALowerCaseNameIsRenamedOrRemovedByThatName)
{
    AttachmentStoreFixture f;
    auto known = f.keepText("known body");
    auto stray = f.keepText("stray body");
    ASSERT_OK(known);
    ASSERT_OK(stray);
    const Uuid id = known->attachment.id;
    const Uuid strayID = stray->attachment.id;
    // The lower-case name still parses to the same id, but it is not the name the store reads
    // from, so on a case-sensitive volume the blob could not be opened until it is renamed.
    std::filesystem::rename(f.blobRoot() / id.upper(), f.blobRoot() / id.lower());
    std::filesystem::rename(f.blobRoot() / strayID.upper(), f.blobRoot() / strayID.lower());

    // Known: given its proper name, so it reads again and is not missing.
    const auto result = f.store->reconcile({id});
    EXPECT_TRUE(result.missingBlobs.empty());
    EXPECT_FALSE(f.store->isMissing(id));
    EXPECT_EQ(f.blobNames(), std::vector<std::string>{id.upper()});
    auto data = f.store->decryptedData(known->attachment);
    ASSERT_OK(data);
    EXPECT_EQ(asText(*data), "known body");

    // Unknown: removed by the name it was listed under.
    EXPECT_EQ(result.orphanedBlobs, std::vector<Uuid>{strayID});

    // When the proper name cannot be given, the blob counts as missing: it
    // could not be read. (The blob folder is read-only here.)
    std::filesystem::rename(f.blobRoot() / id.upper(), f.blobRoot() / id.lower());
    ::chmod(f.blobRoot().c_str(), 0500);
    // Root is not bound by the folder's mode, so the rename would succeed there and the id would
    // not be missing. The two expectations are therefore checked for other users only.
    const bool enforced = ::geteuid() != 0;
    const auto missing = f.store->refreshMissing({id});
    ::chmod(f.blobRoot().c_str(), 0700);
    if (enforced) {
        EXPECT_EQ(missing, std::vector<Uuid>{id});
        EXPECT_TRUE(f.store->isMissing(id));
    }
    // The refresh renames once it can, and removes nothing.
    EXPECT_TRUE(f.store->refreshMissing({}).empty());
    // With the folder writable again the same call succeeds: the id is no longer reported, and the
    // blob is back under its upper-case name.
    EXPECT_TRUE(f.store->refreshMissing({id}).empty());
    EXPECT_EQ(f.blobNames(), std::vector<std::string>{id.upper()});
}

TEST(AttachmentLeaseTest, AnUnlistableBlobFolderCountsAsEmpty)
{
    AttachmentStoreFixture f;
    auto kept = f.keepText("x");
    ASSERT_OK(kept);
    std::filesystem::remove_all(f.blobRoot());
    // A plain file in the folder's place makes the listing fail for root as well, which a change
    // of mode would not. Nothing can be called an orphan then, and both ids are recorded as
    // missing.
    writeFile(f.blobRoot(), "not a folder");
    const Uuid other = Uuid::random();
    const auto result = f.store->reconcile({kept->attachment.id, other});
    EXPECT_TRUE(result.orphanedBlobs.empty());
    EXPECT_EQ(result.missingBlobs.size(), 2u);
    EXPECT_TRUE(f.store->isMissing(other));
}

} // namespace attachmentLeaseTest
