#include "core/Platform/DurableFile.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

namespace durableFileTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

bool hasPartials(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".partial-", 0) == 0)
            return true;
    return false;
}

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
    chmod(target.c_str(), 0644);

    ASSERT_OK(DurableFile::write(asBytes("new"), target));
    EXPECT_EQ(test::readFile(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(hasPartials(dir.path()));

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
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DurableFileTest, FailingHookReportsErrorAfterNewContentIsInPlace)
{
    test::TempDir dir;
    const fs::path target = dir / "journal.json";
    test::writeFile(target, "before");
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

} // namespace durableFileTest
