/*
 * Checks the bytes BlobWriter puts on disk and how it behaves when the input, the target or the
 * disk stands in the way. create makes a new file and writes the header, append gathers plaintext
 * into 1 MiB records, and finish seals the last one with the final flag. Because that flag is part
 * of what a record authenticates, a full chunk can't be sealed until more plaintext or finish
 * arrives. Once finish has succeeded or a write has failed, the writer refuses further calls,
 * while plaintext beyond the limit is refused without spoiling the blob.
 */
#include "core/Attachments/BlobReader.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/FileSizeLimit.h"
#include "tests/doubles/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>

namespace blobWriterTest {

using namespace pelk;

namespace {

using test::readBytes;

constexpr std::size_t MiB = 1048576;

// Stops at the first error and returns it; the writer is then destroyed unfinished.
Status writeBlob(const std::filesystem::path& path, ByteView key, const std::vector<ByteView>& pieces)
{
    PELK_TRY_ASSIGN(BlobWriter writer, BlobWriter::create(path, key));
    for (ByteView piece : pieces)
        PELK_TRY(writer.append(piece));
    return writer.finish();
}

} // namespace

TEST(BlobWriterTest, HeaderIsTheFixedSixteenBytes)
{
    // The header's digest goes into the additional data of each record, so changing one byte here
    // would make stored blobs fail to open.
    EXPECT_EQ(hexEncode(BlobWriter::header), "50454c4b424c42320002001000000000");
}

// Each record is checked here with the chunk rule alone, independent of the
// reader: nonce from the index, additional data = SHA-256(header) ‖ index ‖
// final flag, only the last record final.
TEST(BlobWriterTest, RecordsFollowTheChunkLayoutForEveryLength)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    const Digest prefix = Crypto::sha256(BlobWriter::header).value();
    // Exact multiples end in a full final record with no empty one after it, while empty plaintext
    // still gets one empty record. For 2 MiB + 7 the file is 16 + 2097159 + 3 * 16 = 2097223
    // bytes.
    struct Case {
        std::size_t plaintext;
        std::vector<std::size_t> records; // plaintext bytes per record
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {15, {15}},
        {MiB, {MiB}},
        {MiB + 1, {MiB, 1}},
        {2 * MiB, {MiB, MiB}},
        {2 * MiB + 7, {MiB, MiB, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plaintext);
        const Bytes plain = test::patternBytes(c.plaintext);
        const auto path = dir / ("blob-" + std::to_string(c.plaintext));
        ASSERT_OK(writeBlob(path, key, {plain}));

        const Bytes file = readBytes(path);
        ASSERT_EQ(file.size(), 16 + c.plaintext + 16 * c.records.size());
        EXPECT_TRUE(std::equal(BlobWriter::header.begin(), BlobWriter::header.end(), file.begin()));
        std::size_t offset = 16, plainOffset = 0;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const bool final = i + 1 == c.records.size();
            const ByteView record(file.data() + offset, c.records[i] + 16);
            // Opening succeeds only with the index and final flag the record was sealed with, so a
            // wrong flag or a shifted index fails here even when the plaintext matches.
            auto opened = ChunkedAEAD::open(record, key, ChunkedAEAD::nonce(i), ChunkedAEAD::aad(prefix, i, final));
            ASSERT_OK(opened);
            EXPECT_TRUE(
                std::equal(opened->begin(), opened->end(), plain.begin() + static_cast<std::ptrdiff_t>(plainOffset)));
            offset += record.size();
            plainOffset += c.records[i];
        }
        EXPECT_EQ(plainOffset, c.plaintext);
    }
}

TEST(BlobWriterTest, RecordBoundariesDoNotDependOnHowThePlaintextWasSplit)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    const Bytes plain = test::patternBytes(2 * MiB + 8);
    const ByteView all(plain);
    ASSERT_OK(writeBlob(dir / "whole", key, {all}));
    // Comparing whole files works because nothing in a blob is random once the key is fixed: the
    // nonce comes from the record index.
    const Bytes whole = readBytes(dir / "whole");

    // The cuts are piece lengths, not offsets, and what remains becomes the last piece. After 3
    // bytes and 1 MiB that is 1 MiB + 5 bytes, so the chunk boundaries fall inside pieces.
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;
    } cases[] = {
        {"3, 1 MiB, rest", {3, MiB}},
        {"exact chunks then rest", {MiB, MiB}},
        {"empty pieces between", {0, MiB, 0, 0}},
        {"small odd pieces", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteView> pieces;
        std::size_t at = 0;
        if (c.cuts.empty()) {
            // Without cuts the plaintext goes in as 264 pieces of 7919 bytes and a last one of
            // 6544, and none of them ends on a 1 MiB boundary.
            for (; at + 7919 < all.size(); at += 7919)
                pieces.push_back(all.subspan(at, 7919));
        }
        for (std::size_t cut : c.cuts) {
            pieces.push_back(all.subspan(at, cut));
            at += cut;
        }
        pieces.push_back(all.subspan(at));
        const auto path = dir / c.name;
        ASSERT_OK(writeBlob(path, key, pieces));
        EXPECT_TRUE(readBytes(path) == whole);
    }
}

TEST(BlobWriterTest, CountsBytesAndRefusesUseAfterFinish)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    auto writer = BlobWriter::create(dir / "blob", key);
    ASSERT_OK(writer);
    ASSERT_OK(writer->append({}));
    ASSERT_OK(writer->append(asBytes("abc")));
    EXPECT_EQ(writer->byteSize(), 3);
    ASSERT_OK(writer->finish());
    EXPECT_TRUE(writer->isFinished());

    for (const Status& s : {writer->append(asBytes("more")), writer->finish()}) {
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    }
    // Header, three bytes and one tag: the refused append left nothing in the file.
    EXPECT_EQ(std::filesystem::file_size(dir / "blob"), 16u + 3u + 16u);
}

// Views over untouched zero pages: only their length is looked at before
// the refusal.
TEST(BlobWriterTest, RefusesPlaintextBeyondFourGiBAndCanStillFinish)
{
    constexpr std::size_t fourGiB = 4294967296ull;
    constexpr std::size_t mapped = fourGiB + 4096;
    // Maps address space without reserving memory for it, so a view of more than 4 GiB costs next
    // to nothing.
    void* map = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    const auto* zeros = static_cast<const std::uint8_t*>(map);

    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    auto writer = BlobWriter::create(dir / "blob", key);
    ASSERT_OK(writer);
    // The limit applies to the running total. This call is over by itself at 4294967297 bytes; the
    // later one is exactly 4 GiB but follows the byte already taken.
    const Status overAtOnce = writer->append(ByteView(zeros, fourGiB + 1));
    ASSERT_OK(writer->append(asBytes("x")));
    const Status overInTotal = writer->append(ByteView(zeros, fourGiB));
    ::munmap(map, mapped);

    for (const Status& s : {overAtOnce, overInTotal}) {
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.error().is<ChunkedBlobError>(ChunkedBlobError::Code::tooLarge));
        EXPECT_EQ(s.error().description(), "each attachment is limited to 4 GiB");
    }
    // Refused plaintext isn't counted, and the blob keeps the one accepted byte.
    EXPECT_EQ(writer->byteSize(), 1);
    ASSERT_OK(writer->finish());

    std::string read;
    auto result = BlobReader::read(dir / "blob", key, 1, [&](ByteView chunk) {
        read.append(asText(chunk));
        return success();
    });
    ASSERT_OK(result);
    EXPECT_EQ(read, "x");
}

TEST(BlobWriterTest, CreatesOnlyNewFilesWithOwnerOnlyAccess)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();

    // With the umask at 0 the file gets the mode create asked for, so 0600 can't be the umask's
    // doing.
    const mode_t previous = ::umask(0);
    auto fresh = BlobWriter::create(dir / "fresh", key);
    ::umask(previous);
    ASSERT_OK(fresh);
    struct stat info { };
    ASSERT_EQ(::stat((dir / "fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(std::filesystem::file_size(dir / "fresh"), 16u);

    // Neither an existing file nor a link at the target is replaced or
    // followed; the link's target stays as it was.
    test::writeFile(dir / "existing", "keep me");
    test::writeFile(dir / "victim", "keep me too");
    std::filesystem::create_symlink(dir / "victim", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    // Even the dangling link gives EEXIST: creating through it would have made a file at its
    // target.
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"existing", EEXIST}, {"link", EEXIST}, {"dangling", EEXIST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = BlobWriter::create(dir / c.name, key);
        ASSERT_FALSE(writer.ok());
        EXPECT_EQ(posixCode(writer.error()), c.error);
    }
    EXPECT_EQ(test::readFile(dir / "existing"), "keep me");
    EXPECT_EQ(test::readFile(dir / "victim"), "keep me too");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

    auto missingFolder = BlobWriter::create(dir / "no-folder" / "blob", key);
    ASSERT_FALSE(missingFolder.ok());
    EXPECT_TRUE(isNoSuchFile(missingFolder.error()));

    // A 16-byte key is refused before the file is made, so a bad key leaves nothing to clean up.
    auto badKey = BlobWriter::create(dir / "short-key", Bytes(16));
    ASSERT_FALSE(badKey.ok());
    EXPECT_TRUE(badKey.error().is<CryptoError>(CryptoError::Code::incorrectKeySize));
    EXPECT_FALSE(std::filesystem::exists(dir / "short-key"));
}

TEST(BlobWriterTest, ReleasedUnfinishedWriterLeavesItsFileBehind)
{
    test::TempDir dir;
    const SecretBytes key = Crypto::randomKey().value();
    {
        auto writer = BlobWriter::create(dir / "blob", key);
        ASSERT_OK(writer);
        ASSERT_OK(writer->append(test::patternBytes(MiB + 5)));
    }
    // Header plus the one record sealed so far; the rest was never written.
    EXPECT_EQ(std::filesystem::file_size(dir / "blob"), 16u + MiB + 16u);
}

// Records are written behind the sealing: a write that fails there must still
// reach the caller, whichever record it hits, and nothing may finish after
// it. The limit cuts the file inside the first, a middle and the last record.
TEST(BlobWriterTest, AFailedWriteBehindTheSealingIsReportedAndEndsTheBlob)
{
    const SecretBytes key = Crypto::randomKey().value();
    const Bytes plain = test::patternBytes(4 * MiB + 100);
    struct Case {
        const char* name;
        std::uint64_t limit;
    };
    // After the header a full record takes 1048592 bytes. The middle limit is 2097300, which falls
    // 100 bytes into the third record, and the last is 4194434, 50 bytes into the final record of
    // 116.
    const Case cases[] = {
        {"first record", 16 + 100},
        {"middle record", 16 + 2 * (MiB + 16) + 100},
        {"last record", 16 + 4 * (MiB + 16) + 50},
    };
    for (const Case& c : cases) {
        // Small pieces spread the sealing over many appends, while one large piece puts most of it
        // into a single call. The error may surface in append or only in finish.
        for (std::size_t piece : {64 * std::size_t{1024}, plain.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            test::TempDir dir;
            auto writer = BlobWriter::create(dir / "blob", key);
            ASSERT_OK(writer);
            Status failed = success();
            {
                // The limit ends with this block, so the refusals checked below come from the
                // writer's own state and not from the limit.
                const test::FileSizeLimit limit(c.limit);
                // Stops at the first failure, since a further call would replace EFBIG by the
                // invalid error.
                for (std::size_t at = 0; at < plain.size() && failed.ok(); at += piece)
                    failed = writer->append(ByteView(plain).subspan(at, std::min(piece, plain.size() - at)));
                if (failed.ok())
                    failed = writer->finish();
            }
            ASSERT_FALSE(failed.ok());
            EXPECT_EQ(posixCode(failed.error()), EFBIG) << failed.error().description();
            EXPECT_FALSE(writer->isFinished());
            EXPECT_TRUE(writer->append(asBytes("more")).error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
            EXPECT_TRUE(writer->finish().error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
        }
    }
}

} // namespace blobWriterTest
