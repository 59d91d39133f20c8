/*
 * Checks that DurableFile replaces a file as a whole and cleans up after writers that died. A
 * write goes to a locked work file named with the partial prefix, which is renamed over the
 * target; an optional hook runs after that. The tests look at the target, its mode and any work
 * files left once a step has failed. The sweep uses the same lock to tell an abandoned work file
 * from one in use, so the locking tests and the sweep test belong together.
 */
#include "core/Platform/DurableFile.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "tests/doubles/TestSupport.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durableFileTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Looks at the folder itself and not below it. rfind with position 0 can match only at the start
// of the name, which makes it a prefix test.
bool hasPartials(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".partial-", 0) == 0)
            return true;
    return false;
}

// If stat fails, the zeroed struct gives mode 0, which does not pass for the expected 0600.
mode_t modeOf(const fs::path& p)
{
    struct stat st { };
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(DurableFileTest, ReplacesContentWithOwnerOnlyMode)
{
    test::TempDir dir;
    const fs::path target = dir / "record.json";
    test::writeFile(target, "old contents");
    // The old file starts out readable by others, so 0600 afterwards shows that its mode is not
    // carried over.
    chmod(target.c_str(), 0644);

    ASSERT_OK(DurableFile::write(asBytes("new"), target));
    EXPECT_EQ(test::readFile(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(hasPartials(dir.path()));

    // Empty content still creates the file.
    ASSERT_OK(DurableFile::write({}, dir / "opened"));
    EXPECT_TRUE(fs::exists(dir / "opened"));
    EXPECT_EQ(fs::file_size(dir / "opened"), 0u);
}

TEST(DurableFileTest, MissingFolderFailsWithWriteErrorAndLeavesNothing)
{
    test::TempDir dir;
    auto r = DurableFile::write(asBytes("x"), dir / "absent" / "file");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is<FileError>(FileError::Code::fileWriteUnknown));
    // The missing parent folder is not created on the way.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DurableFileTest, FailingHookReportsErrorAfterNewContentIsInPlace)
{
    test::TempDir dir;
    const fs::path target = dir / "journal.json";
    test::writeFile(target, "before");
    // The hook runs after the rename, so its error does not undo the write. A caller must not take
    // a failed write to mean that the old content is still there.
    auto r = DurableFile::write(asBytes("after"), target, [] { return Status(GenericError("checkpoint")); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), "checkpoint");
    EXPECT_EQ(test::readFile(target), "after");
    EXPECT_FALSE(hasPartials(dir.path()));
}

TEST(DurableFileTest, FailedRenameLeavesTargetAndNoWorkFile)
{
    test::TempDir dir;
    // A folder in the way makes rename(2) fail after the work file was written.
    fs::create_directory(dir / "taken");
    test::writeFile(dir / "taken" / "inner", "keep");
    auto r = DurableFile::write(asBytes("x"), dir / "taken");
    ASSERT_FALSE(r.ok());
    // The system's error number survives in the error, so callers can still ask for the cause.
    EXPECT_NE(posixCode(r.error()), 0);
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_FALSE(hasPartials(dir.path()));
}

TEST(DurableFileTest, FlushOperationsReportMissingPaths)
{
    test::TempDir dir;
    EXPECT_OK(DurableFile::synchronizeDirectory(dir.path()));
    auto missing = DurableFile::synchronizeFile(dir / "nope");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
    EXPECT_FALSE(DurableFile::synchronizeDirectory(dir / "nope").ok());
}

// The work file is held under the writer's lock from its creation through
// its rename: a sweep that cannot take the lock leaves it alone.
TEST(DurableFileTest, TheWorkFileIsLockedThroughItsRename)
{
    test::TempDir dir;
    const fs::path target = dir / "journal.json";
    bool lockedAtRename = false;
    ASSERT_OK(DurableFile::write(asBytes("new"), target, [&]() -> Status {
        // A flock belongs to the open file description, so a second open conflicts with the
        // writer's lock even within one process. The target's name already leads to the renamed
        // work file here.
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB is needed: the writer waits for this hook to return, so a blocking lock would
        // never be granted.
        lockedAtRename = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
        return success();
    }));
    EXPECT_TRUE(lockedAtRename);
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock ends with the write";
    ::close(fd);
}

// The sweep removes a work file only when its writer is gone (nobody holds
// its lock), only by its exact name, and never through a link, a FIFO or a
// folder under that name; everything else in the folder stays.
TEST(DurableFileTest, SweepRemovesOnlyTheWorkFilesOfWritersThatAreGone)
{
    test::TempDir dir;
    const std::string uuid = Uuid::random().upper();
    const auto partial = [](const std::string& id) { return std::string(DurableFile::partialPrefix) + id; };
    const std::string dead = partial(uuid);
    const std::string live = partial(Uuid::random().upper());
    test::writeFile(dir / dead, "left by a killed writer");
    test::writeFile(dir / live, "being written");
    // This descriptor plays the live writer: as long as it is open and locked, the sweep must pass
    // the file over.
    const int holder = ::open((dir / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    std::string lower = Uuid::random().upper();
    // The cast matters because tolower is undefined for negative values other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    test::writeFile(dir / "outside", "a link's target");
    const std::vector<std::string> kept{
        partial(lower),                                   // not the writer's spelling
        partial(Uuid::random().upper()) + ".json",        // longer
        partial("12345-" + Uuid::random().upper()),       // the attachment store's own
        std::string(".partial") + Uuid::random().upper(), // no hyphen
        "journal.json",
        "outside",
    };
    // The first five names are created here. "outside" is the sixth and already exists, with the
    // text that is compared after the sweep.
    for (const std::string& name : std::vector<std::string>(kept.begin(), kept.begin() + 5))
        test::writeFile(dir / name, "other");
    const std::string link = partial(Uuid::random().upper());
    fs::create_symlink(dir / "outside", dir / link);
    const std::string fifo = partial(Uuid::random().upper());
    // Nobody has this FIFO open for writing, so a sweep that opened it for reading in blocking
    // mode would hang.
    ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0);
    const std::string folder = partial(Uuid::random().upper());
    fs::create_directory(dir / folder);
    test::writeFile(dir / folder / "inner", "kept");

    // Only the dead writer's file counts; the link, the FIFO and the folder have valid names but
    // are not regular files.
    EXPECT_EQ(DurableFile::sweepPartials(dir.path()), 1u);
    EXPECT_FALSE(fs::exists(dir / dead));
    EXPECT_EQ(test::readFile(dir / live), "being written");
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir / link));
    EXPECT_EQ(test::readFile(dir / "outside"), "a link's target");
    EXPECT_TRUE(fs::is_fifo(dir / fifo));
    EXPECT_EQ(test::readFile(dir / folder / "inner"), "kept");

    // Once its writer is gone, the live one goes too; a missing folder is
    // nothing to sweep.
    ::close(holder);
    EXPECT_EQ(DurableFile::sweepPartials(dir.path()), 1u);
    EXPECT_FALSE(fs::exists(dir / live));
    EXPECT_EQ(DurableFile::sweepPartials(dir / "absent"), 0u);
}

} // namespace durableFileTest
