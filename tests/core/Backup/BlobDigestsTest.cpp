/*
 * Exercises the run that takes each attachment without a stored digest, verifies its sealed blob
 * and stores the digest that comes out. The run knows only a store, which lists pending ids and
 * takes digests, and a verifier, which returns a digest or an error. Most tests pair an in-memory
 * store with real sealed files or a scripted verifier; the last one goes through a repository on
 * an encrypted database. Together they fix which verifier errors become entries in the report,
 * which end the run, and what stays stored when it ends early.
 */
#include "core/Attachments/BlobReader.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Backup/BlobDigests.h"
#include "core/Backup/DatabaseCopyError.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/BackupError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"
#include "core/Repository/CardRepository.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <map>
#include <optional>

namespace blobDigestsTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Attachments with their stored digests, in creation order, standing in for
// the repository's attachment table.
struct FakeStore {
    // Kept beside the map because the map sorts by id, and random ids say nothing about creation
    // order.
    std::vector<Uuid> order;
    // An entry holding nullopt is an attachment that exists but still awaits its digest.
    std::map<Uuid, std::optional<Bytes>> digests;
    // While set, storing a digest fails with this error and the map stays unchanged.
    std::optional<Error> writeFailure;

    Uuid add()
    {
        const Uuid id = Uuid::random();
        order.push_back(id);
        digests[id] = std::nullopt;
        return id;
    }

    // Both callbacks capture this, so the FakeStore must outlive the returned store and stay where
    // it is.
    BlobDigests::Store store()
    {
        return {[this]() -> Result<std::vector<Uuid>> {
                    std::vector<Uuid> pending;
                    // Computed afresh on each call, so a second run sees what the first one
                    // stored.
                    for (const Uuid& id : order)
                        if (!digests[id])
                            pending.push_back(id);
                    return pending;
                },
                [this](ByteView digest, const Uuid& id) -> Status {
                    if (writeFailure)
                        return *writeFailure;
                    // The digest arrives as a view; its bytes are copied so that the map doesn't
                    // depend on the caller's buffer.
                    digests[id] = Bytes(digest.begin(), digest.end());
                    return success();
                }};
    }
};

// Sealed blobs in a folder, verified as the backup verifies them.
struct Blobs {
    test::TempDir tmp;
    SecretBytes key = Crypto::randomKey().value();

    fs::path path(const Uuid& id) const { return tmp / id.upper(); }

    void write(const Uuid& id, std::string_view text)
    {
        auto writer = BlobWriter::create(path(id), key.view());
        ASSERT_OK(writer);
        ASSERT_OK(writer->append(asBytes(text)));
        ASSERT_OK(writer->finish());
    }

    // The returned function captures this, so the Blobs object must outlive it.
    BlobDigests::Verify verify() const
    {
        return [this](const Uuid& id) -> Result<Bytes> {
            // The sink accepts and drops the plaintext, since only the digest is wanted. A read
            // error is passed up unchanged, which lets the run tell a missing file from a damaged
            // one.
            PELK_TRY_ASSIGN(auto read,
                            BlobReader::read(path(id), key.view(), std::nullopt, [](ByteView) { return success(); }));
            return Bytes(read.digest.begin(), read.digest.end());
        };
    }
};

// Flips one bit and keeps the length, so the damage shows only in the content. The file must not
// be empty, as back() needs a last character.
void flipLastByte(const fs::path& path)
{
    std::string text = test::readFile(path);
    text.back() = static_cast<char>(text.back() ^ 0x01);
    test::writeFile(path, text);
}

} // namespace

// One intact, one absent and one damaged blob go through the same run, which must succeed and sort
// them into three lists.
TEST(BlobDigestsTest, MissingAndDamagedBlobsAreReportedNotFatal)
{
    FakeStore db;
    Blobs blobs;
    const Uuid good = db.add();
    const Uuid absent = db.add();
    const Uuid corrupt = db.add();
    blobs.write(good, "first");
    blobs.write(corrupt, "third");
    flipLastByte(blobs.path(corrupt));

    auto report = BlobDigests::record(db.store(), blobs.verify());
    ASSERT_OK(report);
    EXPECT_EQ(report->recorded, std::vector<Uuid>{good});
    EXPECT_EQ(report->missing, std::vector<Uuid>{absent});
    EXPECT_EQ(report->damaged, std::vector<Uuid>{corrupt});
    // The digest covers the sealed file as it lies on disk, not the plaintext "first".
    const Digest expected = Crypto::sha256(asBytes(test::readFile(blobs.path(good)))).value();
    EXPECT_EQ(db.digests[good], Bytes(expected.begin(), expected.end()));
    // Neither gets a digest, and that alone keeps both pending for the next run.
    EXPECT_FALSE(db.digests[absent]);
    EXPECT_FALSE(db.digests[corrupt]);

    // The next run tries only those still without a digest.
    blobs.write(absent, "second");
    auto again = BlobDigests::record(db.store(), blobs.verify());
    ASSERT_OK(again);
    // The good blob is not listed again because it already has a digest; the damaged one is tried
    // and reported once more.
    EXPECT_EQ(again->recorded, std::vector<Uuid>{absent});
    EXPECT_EQ(again->damaged, std::vector<Uuid>{corrupt});
}

// The verifier returns a fixed error here, so no blob files are needed and the outcome depends on
// the error alone.
TEST(BlobDigestsTest, OtherFailuresEndTheRun)
{
    struct Case {
        const char* name;
        Error error;
        // True when the run must carry on and succeed, false when this error must end it.
        bool reported;
    };
    // ENOENT and EACCES come from the same failing call and differ only in the code: the first
    // means the blob is missing, the second says nothing about the blob and ends the run.
    const Case cases[] = {
        {"blob format", ChunkedBlobError::invalid(), true},
        {"authentication", CryptoError(CryptoError::Code::authenticationFailure), true},
        {"no such file", posixError(ENOENT, "open", "x"), true},
        {"permission", posixError(EACCES, "open", "x"), false},
        {"cancelled read", BackupError::cancelled(), false},
        {"missing key", GenericError("no content key"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStore db;
        db.add();
        auto report = BlobDigests::record(db.store(), [&](const Uuid&) -> Result<Bytes> { return c.error; });
        EXPECT_EQ(report.ok(), c.reported);
        if (!report.ok()) {
            // The caller must get the verifier's own error text, not a general one.
            EXPECT_EQ(report.error().description(), c.error.description());
        }
    }
}

TEST(BlobDigestsTest, StoreFailurePropagatesAndCancellationKeepsWhatWasStored)
{
    {
        FakeStore db;
        Blobs blobs;
        const Uuid id = db.add();
        blobs.write(id, "x");
        // The blob is intact, so verification succeeds and the store's write is the only step that
        // can fail.
        db.writeFailure = GenericError("database is locked");
        auto report = BlobDigests::record(db.store(), blobs.verify());
        ASSERT_FALSE(report.ok());
        EXPECT_EQ(report.error().description(), "database is locked");
    }
    {
        FakeStore db;
        Blobs blobs;
        const Uuid first = db.add();
        const Uuid second = db.add();
        blobs.write(first, "a");
        blobs.write(second, "b");
        int polls = 0;
        // The first poll gives 1 > 1, false, and the second 2 > 1, true, so the run stops after
        // the first attachment and before the second.
        auto report = BlobDigests::record(db.store(), blobs.verify(), [&] { return ++polls > 1; });
        ASSERT_FALSE(report.ok());
        EXPECT_TRUE(report.error().is<DatabaseCopyError>(DatabaseCopyError::Code::cancelled));
        // Each digest is stored as soon as it is proven, so cancelling loses no finished work.
        EXPECT_TRUE(db.digests[first]);
        EXPECT_FALSE(db.digests[second]);
    }
}

TEST(BlobDigestsTest, RecordsThroughTheRepositoryOldestFirst)
{
    Blobs blobs;
    auto queue =
        DatabaseQueue::open(blobs.tmp / "vault.sqlite", DatabaseConfiguration::drawer(Crypto::randomKey().value()));
    ASSERT_OK(queue);
    auto repository = pelk::test::makeRepository(*queue);
    ASSERT_OK(repository);
    const Uuid card = Uuid::random();
    const Uuid good = Uuid::random(), absent = Uuid::random(), corrupt = Uuid::random();
    ASSERT_OK((*queue)->write([&](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO card (id, title, position, createdAt, updatedAt) VALUES (?, 'c', 0, 0, 0)",
                            card.upper()));
        // Inserted newest first: the run must go by creation time.
        std::int64_t createdAt = 3;
        // The times count down with the loop: corrupt gets 3, absent 2 and good 1. Oldest first is
        // therefore good, absent, corrupt, the reverse of insertion order.
        for (const Uuid& id : {corrupt, absent, good})
            PELK_TRY(
                db.execute("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey,"
                           " position, createdAt, updatedAt) VALUES (?, ?, '', 'f', 'public.data', 1, x'00', 0, ?, 0)",
                           id.upper(), card.upper(), createdAt--));
        return success();
    }));
    blobs.write(good, "first");
    blobs.write(corrupt, "third");
    flipLastByte(blobs.path(corrupt));

    std::vector<Uuid> verified;
    auto verify = blobs.verify();
    // The wrapper notes the order of the calls, which the report can't show because it splits the
    // ids into separate lists.
    auto report = BlobDigests::record(**repository, [&](const Uuid& id) {
        verified.push_back(id);
        return verify(id);
    });
    ASSERT_OK(report);
    EXPECT_EQ(verified, (std::vector<Uuid>{good, absent, corrupt}));
    EXPECT_EQ(report->recorded, std::vector<Uuid>{good});
    EXPECT_EQ(report->missing, std::vector<Uuid>{absent});
    EXPECT_EQ(report->damaged, std::vector<Uuid>{corrupt});

    auto stored = (*repository)->attachmentDigests();
    ASSERT_OK(stored);
    const Digest expected = Crypto::sha256(asBytes(test::readFile(blobs.path(good)))).value();
    // at() throws for an unknown key, so these checks also need the two attachments without a
    // digest to be listed, with an empty value.
    EXPECT_EQ(stored->at(good), Bytes(expected.begin(), expected.end()));
    EXPECT_FALSE(stored->at(absent));
    EXPECT_FALSE(stored->at(corrupt));
    // The repository was made from the queue, so it is dropped before the queue is closed.
    repository->reset();
    ASSERT_OK((*queue)->close());
}

} // namespace blobDigestsTest
