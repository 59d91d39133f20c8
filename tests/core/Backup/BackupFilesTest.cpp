/*
 * Checks the file primitives under a backup: reading a source in one-MiB chunks while hashing it,
 * copying it on request, and flushing copies to disk. A stream call asks whether to cancel once
 * per chunk, reports each chunk written, and returns size and digest. The tests pin down what
 * callers build on: an existing target is replaced, a cancelled copy stays behind unfinished, and
 * a failed source can be told from a failed target. Flushing can happen inside the call or be left
 * to the caller, who then passes the copies to synchronize.
 */
#include "core/Backup/BackupFiles.h"
#include "core/Model/BackupError.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace backupFilesTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t mib = 1048576;

// Hashes the whole content in one go, as an independent measure for the digests that stream()
// builds up chunk by chunk.
std::string hexDigest(ByteView bytes) { return BackupFiles::hex(Crypto::sha256(bytes).value()); }

} // namespace

TEST(BackupFilesTest, HexIsLowerCaseTwoDigitsPerByte)
{
    // 0x00 and 0x0f would lose a digit if leading zeros were dropped, and 0xa0 and 0xff would show
    // upper-case letters.
    const Bytes bytes = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(BackupFiles::hex(bytes), "000fa0ff");
    EXPECT_EQ(hexDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(BackupFilesTest, IdentityDescribesTheLinkNotItsTarget)
{
    TempDir tmp;
    writeFile(tmp / "file", std::string(1234, 'x'));
    // 1,700,000,000 s and 987,654,321 ns: milliseconds truncate.
    const struct timespec times[2] = {{1700000000, 987654321}, {1700000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "file").c_str(), times, 0), 0);
    const auto identity = BackupFiles::identity(tmp / "file");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->size, 1234);
    EXPECT_EQ(identity->modified, 1700000000987);

    // The link's text is relative and four bytes long. A size of 1234 here would mean that the
    // link had been followed.
    fs::create_symlink("file", tmp / "link");
    const auto link = BackupFiles::identity(tmp / "link");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->size, 4); // the link's own text, "file"
    EXPECT_FALSE(BackupFiles::identity(tmp / "missing"));
}

TEST(BackupFilesTest, EmptySourceGivesTheEmptyDigestAndAnEmptyCopy)
{
    TempDir tmp;
    writeFile(tmp / "empty", "");
    // Both counters have to stay at 0: with no bytes there is no chunk, and so neither a
    // cancellation check nor a write report.
    int cancelChecks = 0, writes = 0;
    const auto streamed = BackupFiles::stream(
        tmp / "empty", tmp / "copy", [&] { return ++cancelChecks, false; }, [&](std::int64_t) { ++writes; });
    ASSERT_OK(streamed);
    EXPECT_EQ(streamed->size, 0);
    EXPECT_EQ(BackupFiles::hex(streamed->digest), hexDigest({}));
    EXPECT_EQ(readBytes(tmp / "copy").size(), 0u);
    EXPECT_EQ(cancelChecks, 0);
    EXPECT_EQ(writes, 0);
}

TEST(BackupFilesTest, StreamsInWholeChunksAndCopiesPrivately)
{
    TempDir tmp;
    // Two and a half MiB, or 2,621,440 bytes: two chunks of 1,048,576 and a last one of 524,288.
    // That makes three cancellation checks, so the read that finds the end of the file brings no
    // fourth.
    const Bytes source = patternBytes(static_cast<std::size_t>(5 * mib / 2));
    writeFile(tmp / "source", asText(source));
    writeFile(tmp / "copy", "an old partial file, replaced");
    // The copying pass has to come first. The second one only hashes and reports no writes, and
    // the copy read after the loop must still be the one from the first pass.
    for (const bool copying : {true, false}) {
        SCOPED_TRACE(copying ? "copy" : "hash only");
        int cancelChecks = 0;
        std::vector<std::int64_t> writes;
        const auto streamed = BackupFiles::stream(
            tmp / "source", copying ? std::optional<fs::path>(tmp / "copy") : std::nullopt,
            [&] { return ++cancelChecks, false; }, [&](std::int64_t n) { writes.push_back(n); });
        ASSERT_OK(streamed);
        EXPECT_EQ(streamed->size, 5 * mib / 2);
        EXPECT_EQ(BackupFiles::hex(streamed->digest), hexDigest(source));
        EXPECT_EQ(cancelChecks, 3);
        const std::vector<std::int64_t> expected = {mib, mib, mib / 2};
        EXPECT_EQ(writes, copying ? expected : std::vector<std::int64_t>());
    }
    EXPECT_EQ(readBytes(tmp / "copy"), source);
    struct stat st { };
    ASSERT_EQ(::lstat((tmp / "copy").c_str(), &st), 0);
    // Only the owner may read or write the copy, even though the file it replaced was made by an
    // ordinary write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(BackupFilesTest, CancellationAtTheSecondChunkLeavesTheFirst)
{
    TempDir tmp;
    const Bytes source = patternBytes(static_cast<std::size_t>(3 * mib));
    writeFile(tmp / "source", asText(source));
    int checks = 0;
    // The first check lets a chunk through and the second stops the call before its chunk is
    // written, so exactly one of the three MiB is in the copy. The unfinished file is not removed;
    // that is left to the caller.
    const auto streamed = BackupFiles::stream(tmp / "source", tmp / "copy", [&] { return ++checks == 2; });
    ASSERT_FALSE(streamed.ok());
    EXPECT_TRUE(isCancellation(streamed.error()));
    EXPECT_EQ(streamed.error().description(), "the backup was cancelled");
    const Bytes copied = readBytes(tmp / "copy");
    EXPECT_EQ(copied, Bytes(source.begin(), source.begin() + mib));
}

TEST(BackupFilesTest, MissingTargetFolderIsAWriteFailureNamingThePath)
{
    TempDir tmp;
    writeFile(tmp / "source", "abc");
    const fs::path target = tmp / "no-such-folder/.blob.partial";
    const auto streamed = BackupFiles::stream(tmp / "source", target, [] { return false; });
    ASSERT_FALSE(streamed.ok());
    const auto* error = streamed.error().as<FileError>();
    ASSERT_NE(error, nullptr) << streamed.error().description();
    // A missing folder on the target side is a write failure, not "no such file". That answer is
    // kept for a missing source, as the second half shows, so a caller can tell the two apart.
    EXPECT_EQ(error->code, FileError::Code::fileWriteUnknown);
    EXPECT_EQ(error->path, target.string());

    const auto missing = BackupFiles::stream(tmp / "nothing", std::nullopt, [] { return false; });
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
}

TEST(BackupFilesTest, AFifoNamedAsABlobFailsAtOnce)
{
    TempDir tmp;
    // No writer holds the FIFO: a blocking open would wait for ever.
    ASSERT_TRUE(makeFifo(tmp / "blob"));
    const auto streamed = BackupFiles::stream(tmp / "blob", tmp / "copy", [] { return false; });
    ASSERT_FALSE(streamed.ok());
    EXPECT_TRUE(streamed.error().is<FileError>(FileError::Code::fileReadCorruptFile)) << streamed.error().description();
    // The source is turned down before the target is created, so no empty copy stays behind.
    EXPECT_FALSE(fs::exists(tmp / "copy"));
}

TEST(BackupFilesTest, ALinkPlantedAtTheTargetIsReplacedNotFollowed)
{
    TempDir tmp;
    writeFile(tmp / "source", "new");
    writeFile(tmp / "victim", "keep");
    fs::create_symlink(tmp / "victim", tmp / "copy");
    ASSERT_OK(BackupFiles::stream(tmp / "source", tmp / "copy", [] { return false; }));
    // Writing through the link would have put "new" into the victim. The link itself gives way to
    // a regular file.
    EXPECT_EQ(readFile(tmp / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(tmp / "copy"));
    EXPECT_EQ(readFile(tmp / "copy"), "new");
}

TEST(BackupFilesTest, CopiesAreExactWithOrWithoutAKernelCopyAndWhoeverFlushes)
{
    TempDir tmp;
    // A source on another file system (a RAM disk where there is one) gets
    // no kernel copy to the temporary folder: its chunks go through memory.
    fs::path otherFolder = tmp / "same";
    fs::create_directories(otherFolder);
    if (std::error_code ec; fs::is_directory("/dev/shm", ec)) {
        // The process id in the name keeps test runs at the same time out of each other's folder.
        otherFolder = fs::path("/dev/shm") / ("pelk-backup-files-" + std::to_string(::getpid()));
        fs::create_directories(otherFolder);
    }
    // Clears the other folder on every way out, including an ASSERT that returns early; /dev/shm
    // lies outside the temporary folder, which would not take it along.
    struct RemoveOther {
        fs::path path;
        ~RemoveOther()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removing{otherFolder};

    // Sizes on both sides of the chunk limit: nothing, one byte, one byte short of a chunk,
    // exactly one, one byte over, and two chunks with a remainder of 123.
    const std::int64_t sizes[] = {0, 1, mib - 1, mib, mib + 1, 2 * mib + 123};
    for (const fs::path& folder : {tmp.path(), otherFolder}) {
        for (const std::int64_t size : sizes) {
            for (const BackupFiles::Flush flush : {BackupFiles::Flush::beforeReturn, BackupFiles::Flush::byCaller}) {
                SCOPED_TRACE(folder.string() + " size " + std::to_string(size)
                             + (flush == BackupFiles::Flush::byCaller ? " flushed by the caller" : ""));
                Bytes content = patternBytes(static_cast<std::size_t>(size));
                // Mixes the low byte of the size into the last byte, so that the contents differ
                // in more than length. For size 1 that flips one bit; for exactly one MiB the low
                // byte is 0 and nothing changes. Empty content has no last byte to touch.
                if (!content.empty())
                    content.back() ^= static_cast<std::uint8_t>(size);
                writeFile(folder / "source", asText(content));
                std::int64_t written = 0;
                // The target stays the same throughout, so each call also replaces the previous
                // copy. The second folder's size 0 follows a copy of over two MiB, and leftover
                // bytes would show up in the comparison below.
                const auto streamed = BackupFiles::stream(
                    folder / "source", tmp / ".copy.partial", [] { return false; },
                    [&](std::int64_t n) { written += n; }, flush);
                ASSERT_OK(streamed);
                EXPECT_EQ(streamed->size, size);
                EXPECT_EQ(written, size);
                EXPECT_EQ(BackupFiles::hex(streamed->digest), hexDigest(content));
                EXPECT_EQ(readBytes(tmp / ".copy.partial"), content);
                if (flush == BackupFiles::Flush::byCaller)
                    EXPECT_OK(BackupFiles::synchronize({tmp / ".copy.partial"}));
            }
        }
    }
}

TEST(BackupFilesTest, SynchronizeFlushesCopiesButNeitherWhatIsGoneNorALink)
{
    TempDir tmp;
    writeFile(tmp / "a", "first");
    fs::create_directories(tmp / "blobs");
    writeFile(tmp / "blobs/b", "second");
    EXPECT_OK(BackupFiles::synchronize({}));
    EXPECT_OK(BackupFiles::synchronize({tmp / "a", tmp / "blobs/b"}));

    // One missing path fails the whole call although the other file is there, so success means
    // that every path was flushed.
    const auto gone = BackupFiles::synchronize({tmp / "a", tmp / "missing"});
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(isNoSuchFile(gone.error())) << gone.error().description();

    // The link's target could be flushed, as shown above; the link is refused because it is one.
    fs::create_symlink(tmp / "a", tmp / "link");
    EXPECT_FALSE(BackupFiles::synchronize({tmp / "link"}).ok());
}

} // namespace backupFilesTest
