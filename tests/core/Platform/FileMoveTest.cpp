/*
 * Runs moves and folder creation on real files in a TempDir. One table of a file, a filled folder
 * and a dangling link serves two tests of the move that must not replace: there each kind is first
 * the thing moved, then the obstacle at the target. The replacing move and the folder maker of the
 * system FileMover have a test each. Types are read with symlink_status, so that a link is judged
 * as a link and not by its target.
 */
#include "core/Platform/FileMove.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace fileMoveTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// What may stand at either end of a move.
std::vector<Kind> kinds(const test::TempDir& dir)
{
    // The link's maker holds a reference to dir, so the list must not outlive the TempDir it was
    // built from.
    return {
        {"file", [](const fs::path& p) { test::writeFile(p, "mine"); }},
        {"folder",
         [](const fs::path& p) {
             fs::create_directory(p);
             test::writeFile(p / "inside", "mine");
         }},
        {"dangling link", [&dir](const fs::path& p) { fs::create_symlink(dir / "nowhere", p); }},
    };
}

} // namespace

TEST(FileMoveTest, WithoutReplacingMovesFilesFoldersAndLinksAsThemselves)
{
    test::TempDir dir;
    for (const Kind& kind : kinds(dir)) {
        SCOPED_TRACE(kind.name);
        const fs::path from = dir / (std::string(kind.name) + "-from");
        const fs::path to = dir / (std::string(kind.name) + "-to");
        kind.make(from);
        // Read before the move, while the source still stands. Following the dangling link would
        // give not_found instead of symlink.
        const fs::file_type type = fs::symlink_status(from).type();

        ASSERT_OK(FileMove::withoutReplacing(from, to));
        // Asking exists() about the path itself would follow a dangling link and call it gone even
        // if it had been left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
        EXPECT_EQ(fs::symlink_status(to).type(), type);
    }
}

TEST(FileMoveTest, WithoutReplacingRefusesWhateverStandsAtTheTarget)
{
    test::TempDir dir;
    const fs::path from = dir / "new";
    // One source serves every round, so each refusal must leave it in place with its content for
    // the next.
    test::writeFile(from, "new");
    for (const Kind& kind : kinds(dir)) {
        SCOPED_TRACE(kind.name);
        const fs::path to = dir / kind.name;
        kind.make(to);
        const fs::file_type type = fs::symlink_status(to).type();

        const Status moved = FileMove::withoutReplacing(from, to);
        ASSERT_FALSE(moved.ok());
        const auto* posix = moved.error().as<PosixError>();
        ASSERT_NE(posix, nullptr);
        EXPECT_EQ(posix->code, EEXIST);
        EXPECT_EQ(posix->operation, "rename");
        // The refusal names the target, which is the path in the way, and not the source.
        EXPECT_EQ(posix->path, to.string());
        EXPECT_EQ(test::readFile(from), "new");
        EXPECT_EQ(fs::symlink_status(to).type(), type);
    }
}

TEST(FileMoveTest, ReplacingTakesThePlaceOfTheTargetAndNamesItOnFailure)
{
    test::TempDir dir;
    test::writeFile(dir / "new", "new");
    test::writeFile(dir / "old", "old");
    ASSERT_OK(FileMove::replacing(dir / "new", dir / "old"));
    EXPECT_EQ(test::readFile(dir / "old"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));

    // The first move used up "new", so the same call now fails for want of a source. The error
    // still carries the target's path, and the target keeps what the first move gave it.
    const Status missing = FileMove::replacing(dir / "new", dir / "old");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
    EXPECT_EQ(missing.error().as<PosixError>()->path, (dir / "old").string());
    EXPECT_EQ(test::readFile(dir / "old"), "new");
}

TEST(FileMoveTest, SystemMoverMakesPrivateFoldersOnly)
{
    test::TempDir dir;
    const FileMover& mover = FileMover::system();
    ASSERT_OK(mover.makeDirectory(dir / "made"));
    struct stat st { };
    ASSERT_EQ(::lstat((dir / "made").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask leaves the nine permission bits. A folder made with 0777 under a umask of 022 would
    // show 0755 here and fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that already stands is an error, so a caller can tell that it did not make it.
    const Status again = mover.makeDirectory(dir / "made");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(posixCode(again.error()), EEXIST);
}

} // namespace fileMoveTest
