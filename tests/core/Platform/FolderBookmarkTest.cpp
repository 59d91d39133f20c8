/*
 * Checks a bookmark that records a folder by path, device and inode. make follows links and stores
 * the canonical path, encoded and decode carry the record as JSON text, and resolve looks at the
 * path again. Its answer is current for the same folder, stale for another folder at that path,
 * and empty when no folder is there. The tests change the disk or the record between make and
 * resolve to reach each outcome.
 */
#include "core/Platform/FolderBookmark.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace folderBookmarkTest {

using namespace pelk;
namespace fs = std::filesystem;

TEST(FolderBookmarkTest, RecordRoundTripsAndResolvesToTheFolder)
{
    test::TempDir dir;
    fs::create_directory(dir / "Desktop");
    auto bookmark = FolderBookmark::make(dir / "Desktop");
    ASSERT_OK(bookmark);
    const auto decoded = FolderBookmark::decode(bookmark->encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, *bookmark);
    const auto resolved = decoded->resolve();
    ASSERT_TRUE(resolved);
    // The expected path is made canonical as well, because the temporary directory may itself be
    // reached through a link.
    EXPECT_EQ(resolved->path, fs::canonical(dir / "Desktop"));
    EXPECT_EQ(resolved->standing, FolderBookmark::Standing::current);
}

TEST(FolderBookmarkTest, LinkIsFollowedAndTheTargetRecorded)
{
    test::TempDir dir;
    fs::create_directory(dir / "Documents");
    fs::create_directory_symlink(dir / "Documents", dir / "link");
    auto bookmark = FolderBookmark::make(dir / "link");
    ASSERT_OK(bookmark);
    EXPECT_EQ(bookmark->path, fs::canonical(dir / "Documents"));
}

TEST(FolderBookmarkTest, FolderReplacedAtTheSamePathIsStale)
{
    test::TempDir dir;
    fs::create_directory(dir / "Desktop");
    auto bookmark = FolderBookmark::make(dir / "Desktop");
    ASSERT_OK(bookmark);
    // Made first, so the new folder cannot reuse the old inode.
    fs::create_directory(dir / "replacement");
    fs::remove(dir / "Desktop");
    fs::rename(dir / "replacement", dir / "Desktop");
    const auto resolved = bookmark->resolve();
    ASSERT_TRUE(resolved);
    // A stale bookmark still gives its path, so a caller has to look at standing to learn that the
    // folder is a different one.
    EXPECT_EQ(resolved->path, fs::canonical(dir / "Desktop"));
    EXPECT_EQ(resolved->standing, FolderBookmark::Standing::stale);

    // The same inode on another device is another folder too.
    auto current = FolderBookmark::make(dir / "Desktop");
    ASSERT_OK(current);
    FolderBookmark otherDevice = *current;
    // Path and inode still match, so only the comparison of devices can make this one stale.
    otherDevice.device += 1;
    ASSERT_TRUE(otherDevice.resolve());
    EXPECT_EQ(otherDevice.resolve()->standing, FolderBookmark::Standing::stale);
}

TEST(FolderBookmarkTest, GoneFolderOrFileDoesNotResolve)
{
    test::TempDir dir;
    fs::create_directory(dir / "Desktop");
    auto bookmark = FolderBookmark::make(dir / "Desktop");
    ASSERT_OK(bookmark);
    fs::remove(dir / "Desktop");
    // A missing folder and, below, a file in its place both give no result. Stale is kept for a
    // path where a folder stands.
    EXPECT_FALSE(bookmark->resolve());
    test::writeFile(dir / "Desktop", "now a file");
    EXPECT_FALSE(bookmark->resolve());

    auto notFolder = FolderBookmark::make(dir / "Desktop");
    ASSERT_FALSE(notFolder.ok());
    ASSERT_TRUE(notFolder.error().is<PosixError>());
    EXPECT_EQ(notFolder.error().as<PosixError>()->code, ENOTDIR);
    EXPECT_FALSE(FolderBookmark::make(dir / "missing").ok());
}

TEST(FolderBookmarkTest, GarbageRecordsAreRefused)
{
    // The JSON objects here each break one rule: a missing inode, a relative path, a negative or
    // fractional device, or a path that is not a string.
    const char* cases[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        R"({"path":"/home/a/Desktop","device":1})",
        R"({"path":"relative/Desktop","device":1,"inode":2})",
        R"({"path":"/home/a/Desktop","device":-1,"inode":2})",
        R"({"path":"/home/a/Desktop","device":1.5,"inode":2})",
        R"({"path":7,"device":1,"inode":2})",
    };
    for (const char* record : cases) {
        SCOPED_TRACE(record);
        EXPECT_FALSE(FolderBookmark::decode(record));
    }
    // The well-formed counterpart must decode, which shows that the refusals above come from the
    // defects and not from the record's shape.
    EXPECT_TRUE(FolderBookmark::decode(R"({"path":"/home/a/Desktop","device":1,"inode":2})"));
}

} // namespace folderBookmarkTest
