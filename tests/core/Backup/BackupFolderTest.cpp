/*
 * Checks how BackupFolder builds paths from a destination root and a writer id, makes its folders,
 * lists snapshots and blobs, sums sizes and clears unfinished files. The first two tests compare
 * computed paths and names; the rest work on a real tree in a TempDir, because modes, links and
 * missing folders decide their results. The folder tree has to exist before files are planted in
 * it, either through prepare() or made by hand, and several tests also query the folder before
 * that point. A leading dot together with a .partial suffix marks an unfinished file throughout.
 */
#include "core/Backup/BackupFolder.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace backupFolderTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// Contains letters, so the upper case expected in paths is a real check; blobId is digits only and
// reads the same in either case. Both parse results are dereferenced unchecked, so the literals
// must stay well formed.
const Uuid writer = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
const Uuid blobId = *Uuid::parse("11111111-2222-4333-8444-555555555555");

std::vector<std::string> fileNames(const std::vector<fs::path>& files)
{
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.filename().string());
    return names;
}

// Sets TZ for the scope, so formatting cannot lean on the local zone.
struct TimeZone {
    std::string old;
    // Tells an unset TZ from one set to an empty string, so that the destructor can put back
    // either state.
    bool had;
    explicit TimeZone(const char* zone)
    {
        const char* value = std::getenv("TZ");
        had = value != nullptr;
        // Copies the text, because the pointer from getenv need not stay valid once setenv changes
        // the variable.
        old = value ? value : "";
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (had)
            ::setenv("TZ", old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
};

} // namespace

TEST(BackupFolderTest, LayoutNamesTheWriterAndBlobsInUpperCase)
{
    const BackupFolder folder("/Volumes/Disk", writer);
    EXPECT_EQ(folder.directory(), fs::path("/Volumes/Disk/pelk Backups/0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"));
    EXPECT_EQ(folder.index(), folder.directory() / "backup.json");
    EXPECT_EQ(folder.snapshots(), folder.directory() / "snapshots");
    EXPECT_EQ(folder.blobURL(blobId), folder.directory() / "blobs/11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(BackupFolder::partialURL(folder.blobURL(blobId)),
              folder.directory() / "blobs/.11111111-2222-4333-8444-555555555555.partial");
}

TEST(BackupFolderTest, SnapshotNamesAreUtcWhateverTheZone)
{
    // 2 January 2024, 03:04:05.987 UTC.
    const Date created{1704164645.987};
    // Local time would show in the name: at -03:30 St. John's is still at 23:34:05 on 1 January,
    // at +14:00 Kiritimati reads 17:04:05, and at +05:30 Kolkata reads 08:34:05.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/St_Johns", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        TimeZone tz(zone);
        const std::string name = BackupFolder::snapshotName(created, blobId);
        // The fraction .987 is cut off, not rounded up: the seconds read 05, not 06.
        EXPECT_EQ(name, "20240102T030405Z-11111111-2222-4333-8444-555555555555.pelksnap");
        // 16 characters of time stamp, a dash, 36 of id and 9 of suffix make 62.
        EXPECT_EQ(name.size(), 62u);
    }
    EXPECT_EQ(BackupFolder::snapshotName(Date{0}, blobId).substr(0, 16), "19700101T000000Z");
}

TEST(BackupFolderTest, PrepareMakesPrivateFolders)
{
    TempDir tmp;
    const BackupFolder folder(tmp / "dest", writer);
    ASSERT_OK(folder.prepare());
    ASSERT_OK(folder.prepare()); // existing folders are fine
    for (const fs::path& dir : {folder.directory(), folder.snapshots(), folder.blobs()}) {
        struct stat st { };
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries. Comparing the whole
        // permission set means that a group or other bit left on fails the test too.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }

    // A regular file stands where the root folder should be, so nothing can be made beneath it and
    // the system's own code has to reach the caller.
    writeFile(tmp / "file", "x");
    const Status blocked = BackupFolder(tmp / "file", writer).prepare();
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(posixCode(blocked.error()), ENOTDIR);
}

TEST(BackupFolderTest, SnapshotListingKeepsOnlyVisiblePelksnapFilesInNameOrder)
{
    TempDir tmp;
    const BackupFolder folder(tmp.path(), writer);
    EXPECT_TRUE(folder.snapshotFiles().empty());
    // The checked form tells a folder that is not there from one without snapshots; the plain form
    // gives an empty list for both.
    const auto missing = folder.checkedSnapshotFiles();
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));

    ASSERT_OK(folder.prepare());
    // Each name left out breaks one rule: hidden, suffix in the wrong case, something after the
    // suffix, another extension. On a volume that ignores case, c.PELKSNAP reopens the c.pelksnap
    // already written and the expected list still holds.
    for (const char* name :
         {"c.pelksnap", "a.pelksnap", ".b.pelksnap", "c.PELKSNAP", "d.pelksnap.partial", "e.pelk", "B.pelksnap"})
        writeFile(folder.snapshots() / name, "");
    // Byte order, not dictionary order: B is 0x42 and sorts before a, 0x61.
    const std::vector<std::string> expected = {"B.pelksnap", "a.pelksnap", "c.pelksnap"};
    EXPECT_EQ(fileNames(folder.snapshotFiles()), expected);
    const auto checked = folder.checkedSnapshotFiles();
    ASSERT_OK(checked);
    EXPECT_EQ(fileNames(*checked), expected);
}

TEST(BackupFolderTest, BlobListingParsesIdsOfEitherCase)
{
    TempDir tmp;
    const BackupFolder folder(tmp.path(), writer);
    EXPECT_TRUE(folder.blobFiles().empty());
    ASSERT_OK(folder.prepare());
    // Made of letters, so its lower-case file name differs from the upper-case form and finding it
    // by id shows that case is ignored.
    const Uuid other = *Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    writeFile(folder.blobs() / blobId.upper(), "x");
    writeFile(folder.blobs() / other.lower(), "y");
    // Holds a valid id between dot and suffix, yet must not appear as a second path for blobId.
    writeFile(folder.blobs() / ("." + blobId.upper() + ".partial"), "");
    writeFile(folder.blobs() / "notes.txt", "");
    const auto blobs = folder.blobFiles();
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs.at(blobId), folder.blobs() / blobId.upper());
    EXPECT_EQ(blobs.at(other), folder.blobs() / other.lower());
}

TEST(BackupFolderTest, RemovePartialsTakesOnlyLeftoversAndNeverFollowsLinks)
{
    TempDir tmp;
    const BackupFolder folder(tmp / "dest", writer);
    ASSERT_OK(folder.prepare());
    const std::string id = blobId.upper();
    const std::string snapshot = BackupFolder::snapshotName(Date{1.7e9}, blobId);

    // Outside the folder: what a planted link points at must survive.
    fs::create_directories(tmp / "outside/inner");
    writeFile(tmp / "outside/inner/keep", "k");

    // `directory` picks what is planted, a folder with nested content or a plain file; `removed`
    // is what removePartials() must do with it.
    struct Case {
        fs::path path;
        bool directory;
        bool removed;
    };
    // A file goes only when it has both the dot and the suffix: the rows with just one of them
    // stay. The .pelk-replace- folders go whole, from either subfolder.
    const std::vector<Case> cases = {
        {folder.blobs() / ("." + id + ".partial"), false, true},
        {folder.blobs() / (id + ".partial"), false, false},
        {folder.blobs() / ("." + id), false, false},
        {folder.blobs() / id, false, false},
        {folder.snapshots() / ("." + snapshot + ".partial"), false, true},
        {folder.snapshots() / snapshot, false, false},
        {folder.snapshots() / ".pelk-replace-0C2F6D3E-1E34-4E6A-9F0B-1A2B3C4D5E6F", true, true},
        {folder.blobs() / ".pelk-replace-5C2F6D3E-1E34-4E6A-9F0B-1A2B3C4D5E6F", true, true},
    };
    for (const Case& c : cases) {
        if (c.directory) {
            fs::create_directories(c.path / "nested");
            writeFile(c.path / "nested/half.pelksnap", "h");
            // A recursive delete that walked through this link would take outside/inner/keep with
            // it.
            fs::create_directory_symlink(tmp / "outside", c.path / "out");
        } else {
            writeFile(c.path, "x");
        }
    }
    // The link's own name matches a partial, so the link goes while the folder it points at stays.
    const fs::path linked = folder.blobs() / ".linked.partial";
    fs::create_directory_symlink(tmp / "outside", linked);
    writeFile(folder.directory() / ".partial-ABC", "kept: not searched");

    folder.removePartials();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(FileTree::existsNoFollow(c.path), !c.removed);
    }
    EXPECT_FALSE(FileTree::existsNoFollow(linked));
    EXPECT_EQ(readFile(tmp / "outside/inner/keep"), "k");
    EXPECT_TRUE(fs::exists(folder.directory() / ".partial-ABC"));
}

TEST(BackupFolderTest, RemovePartialsLeavesALinkedFolderAlone)
{
    TempDir tmp;
    const BackupFolder folder(tmp / "dest", writer);
    // Made by hand, because prepare() would put a real folder where the snapshots link has to go.
    fs::create_directories(folder.directory());
    fs::create_directories(tmp / "elsewhere");
    // The name matches a partial, so it survives only if the linked folder is not searched.
    writeFile(tmp / "elsewhere/.x.partial", "x");
    fs::create_directory_symlink(tmp / "elsewhere", folder.snapshots());
    folder.removePartials();
    EXPECT_TRUE(fs::exists(tmp / "elsewhere/.x.partial"));
}

TEST(BackupFolderTest, TotalSizeCountsFilesAndPartialsButNotLinkTargets)
{
    TempDir tmp;
    const BackupFolder folder(tmp / "dest", writer);
    // A folder that does not exist yet counts as 0 rather than as an error.
    EXPECT_EQ(folder.totalSize(), 0);
    ASSERT_OK(folder.prepare());
    writeFile(folder.index(), std::string(10, 'i'));
    writeFile(folder.blobs() / blobId.upper(), std::string(1000, 'b'));
    writeFile(folder.blobs() / ("." + blobId.upper() + ".partial"), std::string(100, 'p'));
    writeFile(folder.snapshots() / "a.pelksnap", std::string(5, 's'));
    writeFile(tmp / "big", std::string(50000, 'o'));
    fs::create_symlink(tmp / "big", folder.blobs() / "link");
    // 10 + 1000 + 100 + 5 = 1115: neither the 50000 bytes behind the link nor the link's own
    // length is added.
    EXPECT_EQ(folder.totalSize(), 1115);
}

} // namespace backupFolderTest
