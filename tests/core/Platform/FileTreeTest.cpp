/*
 * Checks looking at, walking and removing directory trees without following symbolic links.
 * makeTree builds the shared fixture: nested folders, a link to a folder outside the tree and a
 * link to nothing. A walk starts from a folder opened beforehand and hands each entry to a
 * callback, whose Status decides whether it goes on. The removal tests then read the file behind
 * the outside link, which would be lost if a link were followed.
 */
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace fileTreeTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// tree/{a, sub/{b, deeper/{c}}, outside-link -> outside, dangling -> nowhere},
// and beside it outside/{kept}.
fs::path makeTree(const test::TempDir& dir)
{
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    test::writeFile(tree / "a", "a");
    test::writeFile(tree / "sub" / "b", "bb");
    test::writeFile(tree / "sub" / "deeper" / "c", "ccc");
    fs::create_directory(dir / "outside");
    test::writeFile(dir / "outside" / "kept", "kept");
    // Creating a link throws when its name is taken, so a second makeTree in the same TempDir
    // works only once the old links are gone. The folders may still stand, since creating an
    // existing one is no error.
    fs::create_directory_symlink(dir / "outside", tree / "outside-link");
    fs::create_symlink(dir / "nowhere", tree / "dangling");
    return tree;
}

} // namespace

TEST(FileTreeTest, LooksAtThePathItselfNeverAtALinksTarget)
{
    test::TempDir dir;
    fs::create_directory(dir / "folder");
    test::writeFile(dir / "file", "x");
    fs::create_directory_symlink(dir / "folder", dir / "folder-link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    // The two links are the telling cases: "folder-link" leads to a real folder yet is no
    // directory here, and "dangling" exists although its target does not.
    struct Case {
        const char* name;
        bool exists;
        bool directory;
        FileTree::Standing standing;
    } cases[] = {
        {"folder", true, true, FileTree::Standing::ownDirectory}, {"file", true, false, FileTree::Standing::other},
        {"folder-link", true, false, FileTree::Standing::other},  {"dangling", true, false, FileTree::Standing::other},
        {"missing", false, false, FileTree::Standing::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTree::existsNoFollow(dir / c.name), c.exists);
        EXPECT_EQ(FileTree::isDirectoryNoFollow(dir / c.name), c.directory);
        EXPECT_EQ(FileTree::standing(dir / c.name), c.standing);
        // The shorthand must agree with standing() in every case, which makes it true for "folder"
        // alone.
        EXPECT_EQ(FileTree::isOwnDirectory(dir / c.name), c.standing == FileTree::Standing::ownDirectory);
    }
}

TEST(FileTreeTest, WalkVisitsContentsBeforeTheirFolderAndLinksAsLinks)
{
    test::TempDir dir;
    const fs::path tree = makeTree(dir);
    // The walk is given only what get() returns, so folder has to stay in scope until the walk has
    // ended. The path passed beside it is the one the entries' paths begin with.
    auto folder = FileTree::openDirectory(tree);
    ASSERT_OK(folder);

    std::vector<fs::path> order;
    std::map<fs::path, mode_t> types;
    ASSERT_OK(FileTree::walk(folder->get(), tree, [&](const FileTree::Entry& e) -> Status {
        EXPECT_EQ(e.path.filename().string(), e.name);
        // A folder's entry comes with an open descriptor, while files and links carry a negative
        // one.
        EXPECT_EQ(e.fd >= 0, S_ISDIR(e.status.st_mode)) << e.path;
        order.push_back(e.path);
        types[e.path] = e.status.st_mode & S_IFMT;
        return success();
    }));

    // Neither the starting folder nor outside/kept is listed: the walk reports what lies below its
    // start and does not pass through outside-link.
    const std::map<fs::path, mode_t> expected{
        {tree / "a", S_IFREG},
        {tree / "sub", S_IFDIR},
        {tree / "sub" / "b", S_IFREG},
        {tree / "sub" / "deeper", S_IFDIR},
        {tree / "sub" / "deeper" / "c", S_IFREG},
        {tree / "outside-link", S_IFLNK},
        {tree / "dangling", S_IFLNK},
    };
    EXPECT_EQ(types, expected);
    // A path visited twice would only overwrite its own entry in the map. Comparing the length of
    // order, seven here, brings such a repeat to light.
    ASSERT_EQ(order.size(), expected.size());
    const auto at = [&](const fs::path& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    // No order is asked of siblings, only that a folder follows what it holds: c before deeper,
    // and deeper before sub.
    EXPECT_LT(at(tree / "sub" / "b"), at(tree / "sub"));
    EXPECT_LT(at(tree / "sub" / "deeper"), at(tree / "sub"));
    EXPECT_LT(at(tree / "sub" / "deeper" / "c"), at(tree / "sub" / "deeper"));
}

TEST(FileTreeTest, WalkEndsWithTheFirstFailure)
{
    test::TempDir dir;
    const fs::path tree = makeTree(dir);
    auto folder = FileTree::openDirectory(tree);
    ASSERT_OK(folder);

    int visits = 0;
    // The callback fails on every entry of a tree that has seven, so a single visit shows that the
    // first failure ended the walk. The callback's own error must come back as the result.
    const Status stopped = FileTree::walk(folder->get(), tree, [&](const FileTree::Entry&) -> Status {
        ++visits;
        return GenericError("stop here");
    });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().description(), "stop here");
    EXPECT_EQ(visits, 1);

    // Opening refuses a link and a file: a walk never starts through one.
    for (const char* name : {"outside-link", "a"}) {
        SCOPED_TRACE(name);
        auto refused = FileTree::openDirectory(tree / name);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().as<PosixError>()->operation, "open");
    }
}

TEST(FileTreeTest, RemovingATreeLeavesWhatItsLinksPointAt)
{
    test::TempDir dir;
    const fs::path tree = makeTree(dir);
    {
        auto folder = FileTree::openDirectory(tree);
        ASSERT_OK(folder);
        ASSERT_OK(FileTree::removeContents(folder->get(), tree));
    }
    // removeContents empties the folder but keeps the folder itself, unlike removeTree below,
    // which takes both.
    EXPECT_TRUE(fs::is_directory(tree));
    EXPECT_TRUE(FileTree::listNames(tree)->empty());
    EXPECT_EQ(test::readFile(dir / "outside" / "kept"), "kept");

    const fs::path again = makeTree(dir);
    ASSERT_OK(FileTree::removeTree(again));
    EXPECT_FALSE(FileTree::existsNoFollow(again));
    EXPECT_EQ(test::readFile(dir / "outside" / "kept"), "kept");
    // Removing a tree that is already gone succeeds, so a removal can be repeated.
    EXPECT_OK(FileTree::removeTree(again));
}

} // namespace fileTreeTest
