/*
 * Reads sealed blobs back through BlobReader::read and checks what is delivered, which error is
 * reported and how early. The helpers write a blob with BlobWriter, damage or replace the file,
 * and gather the delivered chunks in a Collected. A blob is a 16-byte header followed by records
 * of at most 1 MiB of plaintext, with a 16-byte tag on each. The reader first judges the opened
 * file's type, size and layout, then opens one record after another and hands on the plaintext as
 * it goes. A failure late in the file thus comes after earlier chunks were delivered, so a caller
 * can rely on the plaintext only once the read has succeeded.
 */
#include "core/Attachments/BlobReader.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Model/BackupError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "tests/doubles/TestSupport.h"

#include <atomic>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace blobReaderTest {

using namespace pelk;

namespace {

using test::readBytes;

constexpr std::size_t MiB = 1048576;
// A full record on disk is 1048592 bytes: 1 MiB of ciphertext and its tag.
constexpr std::size_t record = MiB + 16;

void putBytes(const std::filesystem::path& path, ByteView bytes)
{
    std::filesystem::remove(path);
    test::writeFile(path, asText(bytes));
}

// The path must be free, as BlobWriter::create refuses an existing entry. A failed assertion
// returns from this helper alone; the calling test runs on.
void writeBlob(const std::filesystem::path& path, ByteView key, ByteView plain)
{
    auto writer = BlobWriter::create(path, key);
    ASSERT_OK(writer);
    ASSERT_OK(writer->append(plain));
    ASSERT_OK(writer->finish());
}

// Collects what a read delivered.
struct Collected {
    std::vector<Bytes> chunks;
    // The returned handler points to this object, so the object must stay in place until the read
    // has ended. Chunks are copied so that nothing depends on the view after the call.
    BlobReader::ChunkHandler handler()
    {
        return [this](ByteView chunk) {
            chunks.emplace_back(chunk.begin(), chunk.end());
            return success();
        };
    }
    Bytes joined() const
    {
        Bytes out;
        for (const Bytes& c : chunks)
            out.insert(out.end(), c.begin(), c.end());
        return out;
    }
};

bool isInvalid(const Error& e) { return e.is<ChunkedBlobError>(ChunkedBlobError::Code::invalid); }
bool isAuthFailure(const Error& e) { return e.is<CryptoError>(CryptoError::Code::authenticationFailure); }

} // namespace

TEST(BlobReaderTest, RoundTripsAndDigestsTheSealedFile)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    // The sizes sit around the chunk boundaries: nothing, a partial chunk, exactly one, one and a
    // byte, exactly two.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, MiB, MiB + 1, 2 * MiB}) {
        SCOPED_TRACE(size);
        const auto path = dir / std::to_string(size);
        const Bytes plain = test::patternBytes(size);
        writeBlob(path, key, plain);

        Collected got;
        auto result = BlobReader::read(path, key, static_cast<std::int64_t>(size), got.handler());
        ASSERT_OK(result);
        EXPECT_EQ(result->size, static_cast<std::int64_t>(size));
        EXPECT_TRUE(got.joined() == plain);
        // Rounded up to whole chunks: MiB + 1 bytes give (1048577 + 1048575) / 1048576 = 2. An
        // empty blob still holds one record, so the handler is called once with an empty chunk.
        EXPECT_EQ(got.chunks.size(), size == 0 ? 1 : (size + MiB - 1) / MiB);
        // The digest covers the file as stored, header and tags included, and not the plaintext.
        EXPECT_EQ(result->digest, Crypto::sha256(readBytes(path)).value());

        // Skipping the digest changes nothing else: same plaintext, same checks.
        Collected plainOnly;
        auto skipped =
            BlobReader::read(path, key, static_cast<std::int64_t>(size), {}, plainOnly.handler(), BlobDigest::skip);
        ASSERT_OK(skipped);
        EXPECT_TRUE(plainOnly.joined() == plain);
        EXPECT_EQ(skipped->digest, Digest{});
        EXPECT_FALSE(BlobReader::read(path, Crypto::randomKey().value(), {}, {}, {}, BlobDigest::skip).ok());
    }
}

// Every malformed file is refused with the error its damage calls for; the
// number of chunks delivered before the refusal shows whether the layout was
// judged before decryption.
TEST(BlobReaderTest, RefusesDamagedTruncatedAndPaddedFiles)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "small", key, asBytes("hello"));
    writeBlob(dir / "one", key, test::patternBytes(MiB));
    writeBlob(dir / "three", key, test::patternBytes(2 * MiB + 100));
    const Bytes small = readBytes(dir / "small");
    const Bytes one = readBytes(dir / "one");
    const Bytes three = readBytes(dir / "three");

    auto with = [](Bytes b, std::size_t at, std::uint8_t value) {
        b[at] = value;
        return b;
    };
    auto cut = [](const Bytes& b, std::size_t size) {
        return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size));
    };
    auto padded = [](Bytes b, std::size_t extra) {
        b.insert(b.end(), extra, 0);
        return b;
    };
    // Record 0 starts at offset 16 and record 1 at 16 + 1048592 = 1048608. Both are full, so
    // swapping them keeps the layout valid, and only the index bound into each record gives the
    // change away.
    Bytes swapFirstTwo = three;
    std::swap_ranges(swapFirstTwo.begin() + 16, swapFirstTwo.begin() + 16 + static_cast<std::ptrdiff_t>(record),
                     swapFirstTwo.begin() + 16 + static_cast<std::ptrdiff_t>(record));

    struct Case {
        const char* name;
        Bytes file;
        bool (*expected)(const Error&);
        // Chunks handed over before the refusal. A layout error must leave this at 0; a damaged
        // record leaves the count of the intact records before it.
        std::size_t delivered;
    };
    // The layout follows from the file size. The small blob has 16 + 5 + 16 = 37 bytes, and one
    // byte more still looks like a single valid record, so its tag must catch that. After a full
    // record, a tail of 1 to 15 bytes can't hold a tag, and a tail of 16 would be an empty record,
    // which is allowed only as the sole record of an empty blob. Cutting after the first of three
    // records leaves a well-formed file, but that record was sealed as not final and fails when
    // opened as the last.
    const Case cases[] = {
        {"version 1 header", with(small, 9, 1), isInvalid, 0},
        {"non-zero reserved byte", with(small, 15, 1), isInvalid, 0},
        {"foreign magic", with(small, 0, 'X'), isInvalid, 0},
        {"other chunk size", with(small, 11, 0x20), isInvalid, 0},
        {"empty file", {}, isInvalid, 0},
        {"31 bytes", cut(small, 31), isInvalid, 0},
        {"header only", cut(small, 16), isInvalid, 0},
        {"changed ciphertext byte", with(small, 16, small[16] ^ 1), isAuthFailure, 0},
        {"changed tag byte", with(small, small.size() - 1, small.back() ^ 1), isAuthFailure, 0},
        {"full record and 1 byte", padded(one, 1), isInvalid, 0},
        {"full record and 15 bytes", padded(one, 15), isInvalid, 0},
        {"full record and an empty record", padded(one, 16), isInvalid, 0},
        {"cut after a non-final record", cut(three, 16 + record), isAuthFailure, 0},
        {"changed byte in the middle record", with(three, 16 + record + 7, three[16 + record + 7] ^ 1), isAuthFailure,
         1},
        {"cut inside the last record", cut(three, three.size() - 1), isAuthFailure, 2},
        {"last record cut below a tag", cut(three, 16 + 2 * record + 15), isInvalid, 0},
        {"records swapped", swapFirstTwo, isAuthFailure, 0},
        {"one byte added to a small blob", padded(small, 1), isAuthFailure, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "damaged";
        putBytes(path, c.file);
        Collected got;
        auto result = BlobReader::read(path, key, std::nullopt, got.handler());
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(c.expected(result.error())) << result.error().description();
        EXPECT_EQ(got.chunks.size(), c.delivered);
    }
}

// A wrong key proves nothing was decrypted: had a record been opened, the
// error would be the cipher's.
TEST(BlobReaderTest, JudgesSizeAndLimitBeforeDecrypting)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    const SecretBytes wrongKey = Crypto::randomKey().value();
    writeBlob(dir / "blob", key, test::patternBytes(3000));

    Collected got;
    // The file is 16 + 3000 + 16 = 3032 bytes, which means 3000 bytes of plaintext. The expected
    // 2999 differs, and that is reported ahead of the wrong key.
    auto wrongSize = BlobReader::read(dir / "blob", wrongKey, 2999, got.handler());
    ASSERT_FALSE(wrongSize.ok());
    EXPECT_TRUE(isInvalid(wrongSize.error()));

    auto wrongKeyRead = BlobReader::read(dir / "blob", wrongKey, 3000, got.handler());
    ASSERT_FALSE(wrongKeyRead.ok());
    EXPECT_TRUE(isAuthFailure(wrongKeyRead.error()));
    EXPECT_TRUE(got.chunks.empty());

    // Sparse files with a valid header: 4 GiB of plaintext is within the
    // limit (and fails only on its first record), one byte more is not.
    struct Case {
        std::int64_t plaintext;
        bool (*expected)(const Error&);
    } cases[] = {
        {4294967296ll, isAuthFailure},
        {4294967297ll, [](const Error& e) { return e.is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plaintext);
        // Rounded up: 4294967296 bytes need 4096 records, one byte more needs 4097.
        const std::int64_t records =
            (c.plaintext + static_cast<std::int64_t>(MiB) - 1) / static_cast<std::int64_t>(MiB);
        const auto path = dir / ("sparse-" + std::to_string(c.plaintext));
        putBytes(path, BlobWriter::header);
        // Extends the file to the size such a blob would have. For 4 GiB that is 16 + 4294967296 +
        // 65536 = 4295032848 bytes, a hole apart from the header, and its zeros fail
        // authentication.
        ASSERT_EQ(::truncate(path.c_str(), 16 + c.plaintext + 16 * records), 0);
        auto result = BlobReader::read(path, key, std::nullopt, got.handler());
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(c.expected(result.error())) << result.error().description();
    }
}

// Some file systems (tmpfs among them) take sizes up to the largest 64-bit
// value; the layout arithmetic must not overflow on such a size.
TEST(BlobReaderTest, LargestReportableSizeIsTooLarge)
{
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm))
        GTEST_SKIP() << "no /dev/shm";
    const auto path = shm / ("pelk-blob-" + Uuid::random().upper());
    putBytes(path, BlobWriter::header);
    const int truncated = ::truncate(path.c_str(), std::numeric_limits<off_t>::max());
    if (truncated != 0) {
        std::filesystem::remove(path);
        GTEST_SKIP() << "this file system refuses the size";
    }
    Collected got;
    auto result = BlobReader::read(path, Crypto::randomKey().value(), std::nullopt, got.handler());
    // The file lies outside a TempDir, so it is removed before the first ASSERT, which could leave
    // the test early.
    std::filesystem::remove(path);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge)) << result.error().description();
    EXPECT_TRUE(got.chunks.empty());
}

TEST(BlobReaderTest, RefusesLinksAndNonRegularFilesWithoutBlocking)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "blob", key, asBytes("secret"));
    std::filesystem::create_symlink(dir / "blob", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
    // that opened it in the plain way would hang the test. The link points to a blob that is valid
    // under this key, so its refusal is due to the link alone.
    for (const char* name : {"link", "folder", "fifo"}) {
        SCOPED_TRACE(name);
        Collected got;
        auto result = BlobReader::read(dir / name, key, std::nullopt, got.handler());
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(isInvalid(result.error())) << result.error().description();
        EXPECT_TRUE(got.chunks.empty());
    }

    auto missing = BlobReader::read(dir / "missing", key, std::nullopt, nullptr);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
}

// The path flips between a valid blob and a link to another valid blob under
// the same key; a read must never deliver the link's target.
TEST(BlobReaderTest, LinkSwappedInWhileReadingIsNeverFollowed)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "own", key, asBytes("own bytes"));
    writeBlob(dir / "elsewhere", key, asBytes("someone else's bytes"));
    const auto path = dir / "blob";
    std::filesystem::copy_file(dir / "own", path);

    std::atomic<bool> stop{false};
    // Each round builds the new entry under a spare name and renames it over the path. The rename
    // replaces the entry in one step, so the path does not go missing in between, and a not-found
    // error counts as a failure below. The spare name is cleared first because creating a link
    // fails on an existing name.
    std::thread swapper([&] {
        for (unsigned i = 0; !stop; ++i) {
            const auto next = dir / ("next-" + std::to_string(i % 2));
            std::error_code ec;
            std::filesystem::remove(next, ec);
            if (i % 2 == 0)
                std::filesystem::create_symlink(dir / "elsewhere", next, ec);
            else
                std::filesystem::create_hard_link(dir / "own", next, ec);
            std::filesystem::rename(next, path, ec);
        }
    });
    int ownReads = 0, refused = 0;
    std::string failure;
    for (int i = 0; i < 2000 && failure.empty(); ++i) {
        Collected got;
        auto result = BlobReader::read(path, key, std::nullopt, got.handler());
        // Two outcomes are allowed: the path's own bytes, or a refusal as invalid when the link
        // was there. Anything else, the other blob's text included, is kept as the failure and
        // ends the loop.
        if (result.ok() && asText(got.joined()) == "own bytes")
            ++ownReads;
        else if (!result.ok() && isInvalid(result.error()))
            ++refused;
        else
            failure = result.ok() ? std::string(asText(got.joined())) : result.error().description();
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ownReads + refused, 2000);
}

TEST(BlobReaderTest, CancellationStopsBeforeTheNextRecordAndAfterTheLast)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "blob", key, test::patternBytes(3 * MiB));

    // Cancelling during chunk 0 lets just that chunk through. Cancelling during chunk 2, the last,
    // comes after all three were delivered, and the read must still end as cancelled.
    struct Case {
        std::size_t cancelDuringChunk;
        std::size_t delivered;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelDuringChunk);
        bool cancelled = false;
        std::size_t delivered = 0;
        auto result = BlobReader::read(
            dir / "blob", key, std::nullopt, [&] { return cancelled; },
            [&](ByteView) {
                // The old count is this chunk's index: with cancelDuringChunk 1 the flag is set on
                // the second call, leaving delivered at 2.
                cancelled = delivered++ == c.cancelDuringChunk;
                return success();
            });
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(isCancellation(result.error()));
        EXPECT_EQ(delivered, c.delivered);
    }

    bool polled = false;
    auto before = BlobReader::read(
        dir / "blob", key, std::nullopt, [&] { return polled = true; }, nullptr);
    ASSERT_FALSE(before.ok());
    EXPECT_TRUE(isCancellation(before.error()));
}

TEST(BlobReaderTest, ChunkHandlerErrorEndsTheRead)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "blob", key, test::patternBytes(2 * MiB));
    int calls = 0;
    // The blob has two records, so a single call shows that the second was not handed over after
    // the error.
    auto result = BlobReader::read(dir / "blob", key, std::nullopt, [&](ByteView) -> Status {
        ++calls;
        return GenericError("disk full");
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().description(), "disk full");
    EXPECT_EQ(calls, 1);
}

// The size is taken once, from the opened file; bytes that appear after it
// belong to no record.
TEST(BlobReaderTest, FileThatGrowsDuringTheReadIsRefused)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    writeBlob(dir / "blob", key, test::patternBytes(MiB + 10));
    int calls = 0;
    auto result = BlobReader::read(dir / "blob", key, std::nullopt, [&](ByteView) {
        // The second call receives the last 10 bytes. The byte appended there comes after the
        // layout was fixed, so both records open correctly, and the read must look for further
        // data at the end to refuse it.
        if (calls++ == 1) {
            std::ofstream out(dir / "blob", std::ios::binary | std::ios::app);
            out << 'x';
        }
        return success();
    });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isInvalid(result.error()));
    EXPECT_EQ(calls, 2);
}

} // namespace blobReaderTest
