/*
 * Checks how a failure to prepare the application's folders becomes a kind of problem and a folder
 * to name. The first test puts real obstacles on the disk, lets prepare() fail on them and hands
 * its error to FolderProblem::of. The second builds the errors by hand and gives them to the same
 * function, and also checks the holder. Both go through a table of cases, so a new refusal needs
 * only a new row.
 */
#include "app/Platform/AppPaths.h"
#include "app/Platform/FolderProblem.h"

#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace folderProblemTest {

namespace fs = std::filesystem;
using namespace pelk;

namespace {

using Kind = FolderProblem::Kind;

// The three roots lie inside the test's temporary folder, so no case touches the folders of the
// person running it.
AppPaths pathsIn(const test::TempDir& dir) { return AppPaths::under(dir / "data", dir / "config", dir / "cache"); }

} // namespace

// What stands where the data folder belongs is named, with the folder a
// person must look at: the thing in the way, never a path inside it or a
// folder that is not there.
TEST(FolderProblemTest, APreparationThatFailsNamesWhatStandsInTheWay)
{
    // One obstacle and what must be said of it. The paths are known only once a case has its own
    // temporary folder, so both the spoiling and the expected folder are functions of them.
    struct Case {
        const char* name;
        std::function<void(const AppPaths&)> spoil;
        Kind kind;
        std::function<fs::path(const AppPaths&)> named;
    };
    const Case cases[] = {
        {"a file in place of the data folder",
         [](const AppPaths& p) {
             // The folder above must be real, so that the file is the only thing in the way.
             fs::create_directories(p.data.parent_path());
             test::writeFile(p.data, "x");
         },
         Kind::notAFolder, [](const AppPaths& p) { return p.data; }},
        {"a file in place of the folder above it",
         [](const AppPaths& p) { test::writeFile(p.data.parent_path(), "x"); }, Kind::notAFolder,
         [](const AppPaths& p) { return p.data.parent_path(); }},
        {"a link in place of the data folder",
         [](const AppPaths& p) {
             fs::create_directories(p.data.parent_path() / "elsewhere");
             // The target is relative and is resolved from the link's own folder, so the link
             // leads to a real folder and is refused all the same.
             fs::create_directory_symlink("elsewhere", p.data);
         },
         Kind::link, [](const AppPaths& p) { return p.data; }},
        {"a data folder others may write in",
         [](const AppPaths& p) {
             // The mode is set by a separate chmod because the umask would take bits from a folder
             // as it is created.
             fs::create_directories(p.data);
             ::chmod(p.data.c_str(), 0777);
         },
         Kind::openToOthers, [](const AppPaths& p) { return p.data; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const AppPaths paths = pathsIn(dir);
        c.spoil(paths);
        Status prepared = paths.prepare();
        ASSERT_FALSE(prepared.ok());
        // The data folder is passed in every case, even where its parent is the obstacle; the
        // parent must then be found from the failure.
        const FolderProblem problem = FolderProblem::of(prepared.error(), paths.data);
        EXPECT_EQ(problem.kind, c.kind) << prepared.error().description();
        EXPECT_EQ(problem.folder, c.named(paths));
    }
}

// Refusals that a test run as root cannot provoke, read from their codes.
TEST(FolderProblemTest, TheSystemsRefusalsBecomeWhatToDoAndWhere)
{
    test::TempDir dir;
    const fs::path there = dir / "there";
    fs::create_directories(there);
    ::chmod(there.c_str(), 0700);
    // Two levels below the folder that exists, so the nearest existing one is "there" and not the
    // direct parent.
    const fs::path missing = there / "pelk" / "pelk";
    // The error and the wanted folder go in; kind, named and holder must come out. EACCES from
    // mkdir names the missing folder with "there" as its holder, while ENOSPC for the same path
    // names "there" and leaves the holder empty.
    struct Case {
        const char* name;
        Error error;
        fs::path folder;
        Kind kind;
        fs::path named;
        fs::path holder;
    };
    const Case cases[] = {
        {"may not create", PosixError(EACCES, "mkdir", missing.string()), missing, Kind::cannotCreate, missing, there},
        {"may not write in", PosixError(EACCES, "access", there.string()), there, Kind::cannotWrite, there, {}},
        {"not permitted", PosixError(EPERM, "mkdir", missing.string()), missing, Kind::cannotCreate, missing, there},
        {"read-only disk", PosixError(EROFS, "mkdir", missing.string()), missing, Kind::readOnlyDisk, there, {}},
        {"disk full", PosixError(ENOSPC, "mkdir", missing.string()), missing, Kind::diskFull, there, {}},
        {"over quota", PosixError(EDQUOT, "mkdir", missing.string()), missing, Kind::diskFull, there, {}},
        {"a path outside the folder is not named",
         PosixError(EIO, "mkdir", "/elsewhere/x"),
         there,
         Kind::unknown,
         there,
         {}},
        {"no code at all", GenericError("odd"), missing, Kind::unknown, there, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderProblem problem = FolderProblem::of(c.error, c.folder);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.folder, c.named);
        EXPECT_EQ(problem.holder, c.holder);
    }
}

} // namespace folderProblemTest
