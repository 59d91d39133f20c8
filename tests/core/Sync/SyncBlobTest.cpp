/*
 * Checks how an attachment's blob moves between drawers through the shared folder, and the copy
 * routine that gives up on oversized or stalled files. Most tests drive single stages of a round
 * through SyncEngineSteps: A's log goes out, the relay carries it, B reads it, and only then is B
 * asked to download. Blobs are found by their digest, so the tests build paths from a digest and
 * damage, remove or swap what lies there. The copy tests at the end need no engine and work on a
 * SyncReads in a temporary folder.
 */
#include "tests/core/Sync/SyncEngineFixture.h"

#include <sys/stat.h>
#include <thread>

namespace pelk::test::syncBlobTest {
namespace {

class SyncBlobTest : public SyncEngineFixture {
public:
    // A card with a real sealed attachment on A, sent and delivered to B.
    std::pair<Uuid, Bytes> shareAttachment()
    {
        const auto [card, attachment] = a.addCardWithAttachment("with file", asBytes(std::string(3000, 'p')));
        SyncRoundReport report;
        sendAll(*engineA, report);
        EXPECT_GT(report.sent, 0);
        relay.deliverAll("a", "b");
        // Applies A's registers only: B now knows of the attachment, but its blob is left for the
        // test to download.
        readAll(*engineB);
        auto digest = a.attachments->verifiedBlobDigest(attachment);
        EXPECT_OK(digest);
        return {attachment, Bytes(digest->begin(), digest->end())};
    }
    // Compared before and after a download, to tell whether it touched the drawer.
    std::int64_t revisionOfB() { return *b.repository->revision(); }
};

TEST_F(SyncBlobTest, UploadedBlobReachesTheOtherDrawer)
{
    const auto [attachment, digest] = shareAttachment();
    const auto uploaded = SyncEngineSteps(*engineA).blobURL(a.writer->stored()->deviceId, digest);
    EXPECT_TRUE(std::filesystem::exists(uploaded));
    EXPECT_FALSE(b.attachments->sealedBlob(attachment));

    // Taken once A's log is already applied, so the single step up further down is the download's
    // own.
    const std::int64_t before = revisionOfB();
    SyncRoundReport report;
    ASSERT_OK(SyncEngineSteps(*engineB).download(report, {}));
    EXPECT_EQ(report.downloaded, 1);
    EXPECT_EQ(report.downloadsPending, 0);
    EXPECT_TRUE(b.attachments->sealedBlob(attachment));
    EXPECT_EQ(revisionOfB(), before + 1);

    // Held already: nothing counted, the revision left alone.
    SyncRoundReport again;
    ASSERT_OK(SyncEngineSteps(*engineB).download(again, {}));
    // Comparing with a fresh report catches a change in any field, not just the two download
    // counts.
    EXPECT_EQ(again, SyncRoundReport{});
    EXPECT_EQ(revisionOfB(), before + 1);
}

TEST_F(SyncBlobTest, DamagedCopyIsPassedOverForAGoodOne)
{
    const auto [attachment, digest] = shareAttachment();
    SyncEngineSteps steps(*engineB);
    // A device folder listed before A's holds a damaged copy.
    const Uuid first = uuid("00000000-0000-4000-8000-000000000001");
    const auto damaged = steps.blobURL(first, digest);
    writeText(damaged, "not the blob");
    SyncRoundReport report;
    ASSERT_OK(steps.download(report, {}));
    // The attachment counts once, from A's folder; the failed try at the damaged copy leaves
    // nothing pending.
    EXPECT_EQ(report.downloaded, 1);
    EXPECT_EQ(report.downloadsPending, 0);
    EXPECT_TRUE(std::filesystem::exists(damaged)) << "another device's folder is never touched";
}

TEST_F(SyncBlobTest, MissingBlobCountsPending)
{
    const auto [attachment, digest] = shareAttachment();
    const auto record = *a.writer->stored();
    // Only B's replica loses the file. The registers are already applied, so B still knows what it
    // lacks.
    std::filesystem::remove(SyncEngineSteps(*engineB).blobURL(record.deviceId, digest));
    const std::int64_t before = revisionOfB();
    SyncRoundReport report;
    ASSERT_OK(SyncEngineSteps(*engineB).download(report, {}));
    EXPECT_EQ(report.downloaded, 0);
    EXPECT_EQ(report.downloadsPending, 1);
    EXPECT_EQ(revisionOfB(), before);
}

TEST_F(SyncBlobTest, UploadChecksTheDrawerBlob)
{
    const auto [card, attachment] = a.addCardWithAttachment("file", asBytes(std::string(100, 'q')));
    (void)card;
    SyncEngineSteps steps(*engineA);
    const auto record = begin(*engineA);
    // 32 bytes, the size of a digest, but not the digest of the blob in A's drawer.
    const Bytes wrong(32, 0x77);
    auto uploaded = steps.ensureUploaded(attachment, wrong, record.deviceId);
    // A mismatch is an answer, not an error: the call succeeds and holds false.
    ASSERT_OK(uploaded);
    EXPECT_FALSE(*uploaded);
    const auto folder = steps.blobURL(record.deviceId, wrong).parent_path();
    // is_empty throws for a missing path, so this also shows that the folder was made here, unlike
    // in the next case.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no partial file is left";

    // No local blob: false, no folder made.
    const Bytes other(32, 0x55);
    uploaded = steps.ensureUploaded(Uuid::random(), other, record.deviceId);
    ASSERT_OK(uploaded);
    EXPECT_FALSE(*uploaded);
    EXPECT_FALSE(std::filesystem::exists(steps.blobURL(record.deviceId, other).parent_path()));

    // A file already there is trusted without reading the drawer's blob.
    writeText(steps.blobURL(record.deviceId, other), "whatever");
    uploaded = steps.ensureUploaded(Uuid::random(), other, record.deviceId);
    ASSERT_OK(uploaded);
    EXPECT_TRUE(*uploaded);
}

TEST_F(SyncBlobTest, AttachmentWaitsUntilItsBlobIsUploaded)
{
    a.addCard("plain");
    const auto [card, attachment] = a.addCardWithAttachment("with file", asBytes(std::string(500, 'w')));
    (void)card;
    const auto sealed = a.attachments->sealedBlob(attachment);
    ASSERT_TRUE(sealed);
    // Kept so that the very same bytes, and so the same digest, can be put back later.
    const std::string bytes = readText(*sealed);
    std::filesystem::remove(*sealed);

    SyncRoundReport report;
    const auto record = sendAll(*engineA, report);
    EXPECT_GT(report.sent, 0);
    auto unsent = a.database->unsentCount();
    ASSERT_OK(unsent);
    EXPECT_GT(*unsent, 0) << "the attachment's registers wait for its blob";
    relay.deliverAll("a", "b");
    readAll(*engineB);
    // The card itself does not wait: its title reaches B while the attachment's registers stay
    // unsent.
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"plain", "with file"}));

    // The blob is back: the next log carries the attachment with it.
    writeText(*sealed, bytes);
    SyncRoundReport next;
    sendAll(*engineA, next);
    EXPECT_GT(next.sent, 0);
    EXPECT_EQ(*a.database->unsentCount(), 0);
    // One more log was enough for everything held back.
    EXPECT_EQ(a.writer->stored()->lastSeq, record.lastSeq + 1);
}

TEST_F(SyncBlobTest, CollectKeepsLiveBlobsAndOtherNames)
{
    SyncEngineSteps steps(*engineA);
    const auto record = begin(*engineA);
    const Bytes live(32, 0x01), dead(32, 0x02);
    writeText(steps.blobURL(record.deviceId, live), "l");
    writeText(steps.blobURL(record.deviceId, dead), "d");
    const auto folder = steps.blobURL(record.deviceId, dead).parent_path();
    // None of these three can be a digest in hex: the first two have the wrong length, and the
    // last has the right 64 characters but z is no hex digit. They lie beside the dead blob, whose
    // removal proves that this folder was gone through.
    writeText(folder / ".partial-X", "p");
    writeText(folder / "short", "s");
    writeText(folder / std::string(64, 'z'), "z");
    steps.collectBlobs(record.deviceId, {live});
    EXPECT_TRUE(std::filesystem::exists(steps.blobURL(record.deviceId, live)));
    EXPECT_FALSE(std::filesystem::exists(steps.blobURL(record.deviceId, dead)));
    EXPECT_TRUE(std::filesystem::exists(folder / ".partial-X"));
    EXPECT_TRUE(std::filesystem::exists(folder / "short"));
    EXPECT_TRUE(std::filesystem::exists(folder / std::string(64, 'z')));
}

TEST(SyncBoundedCopyTest, StopsPastTheLargestBlobAndLeavesNothing)
{
    TempDir dir;
    SyncReads reads;
    // One file exactly at the limit of 1000 bytes and one a single byte over, so the bound itself
    // is allowed.
    writeText(dir.path() / "exact", std::string(1000, 'e'));
    writeText(dir.path() / "long", std::string(1001, 'l'));
    SyncReads::CopyOptions options;
    options.maximumBytes = 1000;
    options.sliceSeconds = 0.05;
    EXPECT_TRUE(reads.boundedCopy(dir.path() / "exact", dir.path() / "copy1", dir.path() / "exact", options, {}));
    EXPECT_EQ(readText(dir.path() / "copy1"), std::string(1000, 'e'));
    EXPECT_FALSE(reads.boundedCopy(dir.path() / "long", dir.path() / "copy2", dir.path() / "long", options, {}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "copy2"));
    // Comes to 4295032848, more than 32 bits hold, hence the 64-bit operands.
    EXPECT_EQ(SyncEngine::maximumBlobBytes(), std::int64_t{16} + 4096 * (std::int64_t{1048576} + 16));
}

TEST(SyncBoundedCopyTest, StalledCopyGivesUpAndHoldsItsKeyUntilItsWorkEnds)
{
    TempDir dir;
    SyncReads reads;
    writeText(dir.path() / "source", "bytes");
    // A destination that blocks its opener: the copy makes no progress.
    const auto stuck = dir.path() / "stuck";
    // Opening a FIFO for writing blocks until someone opens it for reading, and nobody does yet.
    ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
    SyncReads::CopyOptions options;
    options.stallSeconds = 0.3;
    options.sliceSeconds = 0.05;
    const auto key = dir.path() / "key";
    EXPECT_FALSE(reads.boundedCopy(dir.path() / "source", stuck, key, options, {}));
    // The caller was let go after the stall, but the work behind it still sits in its open, so the
    // key stays taken.
    EXPECT_TRUE(reads.isCopying(key));
    // The destination is free this time; the held key alone makes the copy refuse.
    EXPECT_FALSE(reads.boundedCopy(dir.path() / "source", dir.path() / "other", key, options, {}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "other"));

    // Unblock the stuck work: it sees it was abandoned, removes its file
    // and frees the key.
    std::thread reader([&] { (void)readText(stuck); });
    // The read ends once the writing side has closed the FIFO, but the key may be freed a little
    // later, hence the polling. The 60 seconds only keep a failure from hanging the test.
    reader.join();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reads.isCopying(key) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(reads.isCopying(key));
    // Checked with no wait of its own, so the file must be removed before the key is freed.
    EXPECT_FALSE(std::filesystem::exists(stuck));
}

} // namespace
} // namespace pelk::test::syncBlobTest
