/*
 * Checks how a snapshot becomes a staging folder that can be committed as a drawer. Most tests use
 * HandMade, whose own unpack step copies a finished database and writes refs.json, so that the
 * database, the references and the blob files can be made to disagree one at a time. Blob files
 * that cannot be copied are listed in the staged result, while contradictory references or a
 * cancellation fail the whole call and must leave no folder behind. The last test takes a real
 * backup and follows it through staging, commit and reopening.
 */
#include "core/Backup/DatabaseCopy.h"
#include "core/Backup/SnapshotStaging.h"
#include "core/Model/BackupError.h"
#include "core/Platform/Crypto.h"
#include "core/Restore/VaultRestore.h"
#include "tests/core/Backup/BackupJobsFixture.h"

#include <atomic>

namespace snapshotStagingTest {

using namespace pelk;
namespace fs = std::filesystem;
using Reason = UnavailableAttachment::Reason;

namespace {

// Uses the backup code's own hex encoder, so the text in refs.json is spelled the way the staging
// compares it.
std::string hexDigest(const Bytes& bytes)
{
    const Digest digest = Crypto::sha256(bytes).value();
    return BackupFiles::hex(digest);
}

// A snapshot made by hand: the drawer's database with chosen blob digests,
// blob files of chosen sizes in a backup folder, and references written
// freely, unsealed by an unpacking step of the test's own.
struct HandMade {
    // Declared first because folder and database are initialised from its temporary directory;
    // members are built in the order they are declared.
    test::LiveDrawer drawer;
    BackupFolder folder{drawer.tmp / "disk", Uuid::random()};
    // ids[i] and contents[i] describe the same attachment, in the order of creation and not sorted
    // by id.
    std::vector<Uuid> ids;
    std::vector<Bytes> contents;
    // Written once at the end of the constructor, then copied afresh into the staging folder by
    // each unpack call.
    fs::path database = drawer.tmp / "copy.sqlite";

    explicit HandMade(const std::vector<std::size_t>& sizes)
    {
        EXPECT_OK(folder.prepare());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Uuid id = drawer.addAttachment("attachment", "file" + std::to_string(i) + ".txt");
            Bytes content = test::patternBytes(sizes[i], static_cast<std::uint8_t>(i + 1));
            const Digest digest = Crypto::sha256(content).value();
            // The digest in the database, the one in refs.json and the bytes of the blob file all
            // come from the same content. A test that wants a contradiction must change just one
            // of the three.
            EXPECT_OK(drawer.repository->recordBlobDigest(ByteView(digest.data(), digest.size()), id));
            test::writeFile(folder.blobURL(id), std::string(content.begin(), content.end()));
            ids.push_back(id);
            // Moved only here, after the digest and the blob file have been taken from it.
            contents.push_back(std::move(content));
        }
        // The copy comes after the loop, so it holds the rows and digests of all the attachments.
        // Anything added to the drawer later would be absent from it.
        auto passphrase = Vault::databasePassphrase(*drawer.opened->rootKey());
        EXPECT_OK(copyDatabase(drawer.connections, drawer.directory(), *passphrase, database));
    }

    // References that agree with the database and the blob files. Tests alter the returned value
    // before handing it to stage.
    SnapshotRefs refs() const
    {
        SnapshotRefs made;
        for (std::size_t i = 0; i < ids.size(); ++i)
            made.blobs.push_back({.id = ids[i],
                                  .size = static_cast<std::int64_t>(contents[i].size()),
                                  .digest = hexDigest(contents[i])});
        return made;
    }

    // Just a path: the fixture writes no file there, and its unpack step ignores the argument that
    // carries it.
    fs::path snapshot() const { return folder.snapshots() / "20240101T000000Z-X.pelksnap"; }

    // The returned function holds its own copy of refs but only a pointer to this object, so the
    // HandMade must outlive it.
    SnapshotStaging::Unpack unpack(const SnapshotRefs& refs) const
    {
        return [this, refs](const fs::path&, const fs::path& directory) -> Result<VaultArchive::Restored> {
            fs::copy_file(database, directory / "vault.sqlite");
            test::writeFile(directory / "refs.json", refs.encoded());
            VaultArchive::Restored restored;
            restored.rootKey = *drawer.opened->rootKey();
            // Milliseconds since 1970: this is 2024-01-01 00:00:00 UTC, the moment in the
            // snapshot's file name. The first test expects it back from created().
            restored.manifest.createdAt = 1'704'067'200'000;
            return restored;
        };
    }

    // Runs the real staging with only the unpacking replaced. The second argument, where the last
    // test passes a registry, is null here.
    Result<std::shared_ptr<StagedRestore>> stage(const SnapshotRefs& refs,
                                                 const SnapshotStaging::IsCancelled& cancel = {},
                                                 const SnapshotStaging::Progress& progress = {})
    {
        return SnapshotStaging::prepareRestoreFromSnapshot(*drawer.vault, nullptr, snapshot(), cancel, progress,
                                                           unpack(refs));
    }

    // Staging folders left beside the drawer.
    int leftovers() const
    {
        int count = 0;
        // rfind with start position 0 can match only at the very beginning of the name, so this is
        // a prefix test.
        for (const auto& entry : fs::directory_iterator(drawer.tmp.path()))
            if (entry.path().filename().string().rfind("vuzi-vozerer-", 0) == 0)
                ++count;
        return count;
    }
};

} // namespace

TEST(SnapshotStagingTest, ProgressBeforeEachBlobAndEveryBlobCopied)
{
    // The sizes add up to 60, the total that each progress call must carry.
    HandMade made({10, 20, 30});
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    auto staged =
        made.stage(made.refs(), {}, [&](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); });
    ASSERT_OK(staged);
    // refs.json lists blobs by id, so the sizes come in the ids' order.
    std::vector<std::pair<std::string, std::int64_t>> order;
    for (std::size_t i = 0; i < made.ids.size(); ++i)
        order.emplace_back(made.ids[i].upper(), static_cast<std::int64_t>(made.contents[i].size()));
    std::sort(order.begin(), order.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;
    std::int64_t done = 0;
    // The pair is recorded before the size is added, so the calls start at 0 and never reach the
    // total. Sizes met in the order 20, 10, 30 would give (0, 60), (20, 60), (30, 60).
    for (const auto& [id, size] : order) {
        expected.emplace_back(done, 60);
        done += size;
    }
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE((*staged)->unavailable().empty());
    EXPECT_EQ((*staged)->cardCount(), 3);
    EXPECT_EQ((*staged)->created().toMillis(), 1'704'067'200'000);
    for (std::size_t i = 0; i < made.ids.size(); ++i)
        EXPECT_EQ(test::readBytes((*staged)->directory() / "attachments" / made.ids[i].upper()), made.contents[i]);
    // The unpack step wrote refs.json into this very folder; staging has to take it away again
    // after reading it.
    EXPECT_FALSE(fs::exists((*staged)->directory() / "refs.json"));
    (*staged)->discard();
    EXPECT_EQ(made.leftovers(), 0);
}

TEST(SnapshotStagingTest, BadBlobCopiesAreListedAndLeaveNoFile)
{
    // Only the blob file is spoiled. The database and refs.json still agree, which is why staging
    // succeeds and merely lists the attachment.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        Reason reason;
    };
    const Case cases[] = {
        {"one byte short", [](const fs::path& blob) { fs::resize_file(blob, fs::file_size(blob) - 1); },
         Reason::damaged},
        {"one byte changed",
         [](const fs::path& blob) {
             Bytes bytes = test::readBytes(blob);
             // The blob has 10 bytes, so index 3 exists. Flipping one bit keeps the size right,
             // and only the digest can show the change.
             bytes[3] ^= 0x20;
             test::writeFile(blob, std::string(bytes.begin(), bytes.end()));
         },
         Reason::damaged},
        {"missing", [](const fs::path& blob) { fs::remove(blob); }, Reason::missing},
        {"a folder in its place",
         [](const fs::path& blob) {
             // Something does exist under the blob's name, so the reason is damaged and not
             // missing.
             fs::remove(blob);
             fs::create_directory(blob);
         },
         Reason::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spoiling is permanent, so each case builds its own snapshot.
        HandMade made({10, 20});
        c.spoil(made.folder.blobURL(made.ids[0]));
        auto staged = made.stage(made.refs());
        ASSERT_OK(staged);
        // A fatal check, since front() on an empty list below would be undefined.
        ASSERT_EQ((*staged)->unavailable().size(), 1u);
        EXPECT_EQ((*staged)->unavailable().front(),
                  (UnavailableAttachment{.id = made.ids[0], .fileName = "file0.txt", .reason = c.reason}));
        EXPECT_FALSE(fs::exists((*staged)->directory() / "attachments" / made.ids[0].upper()));
        EXPECT_TRUE(fs::exists((*staged)->directory() / "attachments" / made.ids[1].upper()));
        (*staged)->discard();
    }
}

TEST(SnapshotStagingTest, InconsistentReferencesFailAndRemoveTheStaging)
{
    struct Case {
        const char* what;
        std::function<void(SnapshotRefs&, const HandMade&)> change;
        // {id} and {id1} stand for the first and second attachment, whose ids exist only once the
        // HandMade is built.
        std::string description;
    };
    const std::string different = "the database and refs.json name different attachments";
    // The negative size fails the whole staging, unlike a blob file of the wrong length, which is
    // only listed as damaged.
    const Case cases[] = {
        {"an id both copied and missing",
         [](SnapshotRefs& refs, const HandMade& m) { refs.missing.push_back(m.ids[0]); }, different},
        {"an attachment refs.json does not name", [](SnapshotRefs& refs, const HandMade&) { refs.blobs.pop_back(); },
         different},
        {"another digest", [](SnapshotRefs& refs, const HandMade&) { refs.blobs[0].digest = std::string(64, 'a'); },
         "attachment {id} has another digest in the database"},
        {"a negative size", [](SnapshotRefs& refs, const HandMade&) { refs.blobs[1].size = -1; },
         "attachment {id1} could not be copied to the backup intact"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandMade made({10, 20});
        SnapshotRefs refs = made.refs();
        c.change(refs, made);
        auto staged = made.stage(refs);
        ASSERT_FALSE(staged.ok());
        std::string expected = c.description;
        // "{id}" is not found inside "{id1}", because the closing brace stands elsewhere; the two
        // searches cannot disturb each other. The counts 4 and 5 are the lengths of the
        // placeholders.
        if (auto at = expected.find("{id}"); at != std::string::npos)
            expected.replace(at, 4, made.ids[0].upper());
        if (auto at = expected.find("{id1}"); at != std::string::npos)
            expected.replace(at, 5, made.ids[1].upper());
        EXPECT_NE(staged.error().description().find(expected), std::string::npos) << staged.error().description();
        EXPECT_EQ(made.leftovers(), 0);
    }
}

TEST(SnapshotStagingTest, CancellingMidBlobRemovesTheStaging)
{
    // A single blob of 3,145,733 bytes.
    HandMade made({3 * 1024 * 1024 + 5});
    int polls = 0;
    // Answers no twice and yes from the third poll on, also if it is asked again after the first
    // yes.
    auto staged = made.stage(made.refs(), [&] { return ++polls >= 3; });
    ASSERT_FALSE(staged.ok());
    EXPECT_TRUE(isCancellation(staged.error())) << staged.error().description();
    EXPECT_GE(polls, 3);
    EXPECT_EQ(made.leftovers(), 0);
}

TEST(SnapshotStagingTest, BackupStagedCommittedAndReopenedHoldsTheSameCards)
{
    test::BackupBench bench;
    const std::string content = "restored through a snapshot";
    const Uuid a = bench.drawer.addAttachment(content, "a.txt");
    auto outcome = bench.backUp();
    ASSERT_OK(outcome);
    auto before = bench.drawer.repository->loadCards();
    ASSERT_OK(before);

    std::atomic<int> progressCalls = 0;
    auto staged =
        SnapshotStaging::prepareRestoreFromSnapshot(*bench.drawer.vault, &bench.registry, outcome->snapshot, bench.key,
                                                    {}, [&](std::int64_t, std::int64_t) { ++progressCalls; });
    ASSERT_OK(staged);
    // One attachment means one blob, and progress is reported once before each blob.
    EXPECT_EQ(progressCalls.load(), 1);
    EXPECT_TRUE((*staged)->unavailable().empty());
    EXPECT_EQ((*staged)->cardCount(), 1);

    // The store and the repository are let go before the database is shut, so the commit replaces
    // a drawer that nothing here still uses.
    bench.drawer.store.reset();
    bench.drawer.repository.reset();
    ASSERT_OK(bench.drawer.opened->shut());
    ASSERT_OK(VaultRestore(*bench.drawer.vault).commit(*staged));

    auto reopened = bench.drawer.vault->open();
    ASSERT_OK(reopened);
    bench.drawer.opened.emplace(std::move(*reopened));
    auto repository = test::makeRepository(bench.drawer.opened->queue());
    ASSERT_OK(repository);
    bench.drawer.repository = *repository;
    auto after = (*repository)->loadCards();
    ASSERT_OK(after);
    EXPECT_EQ(*after, *before);
    // The store is built anew with the key of the reopened drawer. Decrypting the file below
    // therefore shows that the restored key and the restored blob belong together.
    bench.drawer.store =
        VaultAttachmentStore::make(bench.drawer.directory(), bench.drawer.connections,
                                   bench.drawer.opened->attachmentKey().value(), *repository, bench.drawer.tmp / "tmp");
    auto data = bench.drawer.store->decryptedData(after->front().attachments.front());
    ASSERT_OK(data);
    EXPECT_EQ(asText(*data), content);
    EXPECT_EQ(after->front().attachments.front().id, a);
}

} // namespace snapshotStagingTest
