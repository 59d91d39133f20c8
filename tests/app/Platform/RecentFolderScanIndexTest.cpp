/*
 * Tests the search for recent files: a bounded walk through the scope folders, joined with the
 * dates from the desktop's recently-used list. `Tree` builds a small folder tree with known dates
 * and a matching list for most of the tests. The last test runs a live query, where a file change
 * travels from the watcher through the main queue to a rescan on a serial queue. It steps the main
 * queue's clock by hand to check the pause between rescans.
 */
#include "app/Platform/Linux/RecentFileScan.h"
#include "app/Platform/Linux/RecentFolderScanIndex.h"
#include "app/Platform/Linux/RecentlyUsedList.h"

#include "core/Platform/SerialQueue.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace recentFolderScanIndexTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Lies before the 1'700'000'000 limit used below, so these modification dates alone do not make a
// file recent.
constexpr double yearAgo = 1'600'000'000;

// Sets access and modification time in whole seconds, of a link itself rather than its target.
// Birth time stays as it was, which is why files dated back here still count as new.
void setModified(const fs::path& path, double seconds)
{
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The search goes on behind the inserted value, so a value that contains the marker is not
// replaced again without end.
std::string replaced(std::string text, const std::string& marker, const std::string& value)
{
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

// scope/{opened report.pdf, notes, .profile, a/b/c/{level4.txt, d/{level5.txt, e/{deep notes.txt}}},
// .git/{hidden.txt},
// linked -> outside/{behind.txt}}, and the recently-used list naming some of them.
struct Tree {
    // Has to stay the first member: the paths below are built from it.
    test::TempDir dir;
    fs::path scope = dir / "scope";
    fs::path outside = dir / "outside";
    fs::path list = dir / "recently-used.xbel";

    Tree()
    {
        fs::create_directories(scope / "a" / "b" / "c" / "d" / "e");
        fs::create_directories(scope / ".git");
        fs::create_directories(outside);
        test::writeFile(scope / "opened report.pdf", "%PDF-1.4");
        test::writeFile(scope / "notes", "plain words, no extension\n");
        test::writeFile(scope / ".profile", "x");
        test::writeFile(scope / "a" / "b" / "c" / "level4.txt", "4");
        test::writeFile(scope / "a" / "b" / "c" / "d" / "level5.txt", "5");
        test::writeFile(scope / "a" / "b" / "c" / "d" / "e" / "deep notes.txt", "deep");
        test::writeFile(scope / ".git" / "hidden.txt", "h");
        test::writeFile(outside / "behind.txt", "b");
        fs::create_directory_symlink(outside, scope / "linked");
        // The step is added before each call, so the report gets yearAgo + 10, `notes` + 20,
        // `.profile` + 30 and `level4.txt` + 40.
        double at = yearAgo;
        for (const char* name : {"opened report.pdf", "notes", ".profile", "a/b/c/level4.txt"})
            setModified(scope / name, at += 10);
        // The stored list holds placeholders because the temporary folder's path is known only at
        // run time.
        std::string xbel = test::readFile(fs::path(PELK_TEST_DATA_DIR) / "recent" / "recently-used.xbel");
        test::writeFile(list, replaced(replaced(xbel, "@SCOPE@", scope.string()), "@OUTSIDE@", outside.string()));
    }

    // Keys are paths relative to the scope. The map sorts by name and so loses the order of the
    // scan; a test about order has to call `run` itself.
    std::map<std::string, RecentFileItem> scan(Date since, RecentFileScan limits = {}) const
    {
        std::map<std::string, RecentFileItem> byName;
        for (const RecentFileItem& item : limits.run({scope}, since, RecentlyUsedList::read(list)))
            byName.emplace(item.path->lexically_relative(scope).string(), item);
        return byName;
    }
};

std::vector<std::string> namesOf(const std::map<std::string, RecentFileItem>& items)
{
    std::vector<std::string> names;
    for (const auto& [name, item] : items)
        names.push_back(name);
    return names;
}

} // namespace

TEST(RecentFolderScanIndexTest, RecentlyUsedListGivesTheLatestOfVisitedAndModified)
{
    Tree tree;
    const auto used = RecentlyUsedList::read(tree.list).lastUsed();
    EXPECT_EQ(used.size(), 4u); // the web page is not a file
    EXPECT_DOUBLE_EQ(used.at((tree.scope / "opened report.pdf").string()).secondsSince1970, 1700004600.25);
    EXPECT_DOUBLE_EQ(used.at((tree.scope / "a/b/c/d/e/deep notes.txt").string()).secondsSince1970, 1700000100.0);
    EXPECT_TRUE(RecentlyUsedList::read(tree.dir / "missing.xbel").lastUsed().empty());
    // The text breaks off after one complete bookmark, and what was read up to there is kept: one
    // entry, not none.
    test::writeFile(tree.dir / "broken.xbel",
                    "<xbel><bookmark href=\"file:///x\" visited=\"2023-11-14T22:15:00Z\"/><oops");
    EXPECT_EQ(RecentlyUsedList::read(tree.dir / "broken.xbel").lastUsed().size(), 1u);
}

TEST(RecentFolderScanIndexTest, WalkStaysWithinFourLevelsAndOutOfHiddenFoldersAndLinks)
{
    Tree tree;
    // Folders at the edge are listed but not entered: `a/b/c/d` is at level four, so it appears
    // while `level5.txt` inside it does not. In the same way `.git` and `linked` appear without
    // their contents.
    const auto items = tree.scan(Date{1'700'000'000});
    // Birth times are now, so everything the walk reaches counts; the deep
    // file comes from the list alone, and the list's file outside the scope
    // and its missing file do not.
    EXPECT_EQ(namesOf(items),
              (std::vector<std::string>{".git", ".profile", "a", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/e/deep notes.txt",
                                        "a/b/c/level4.txt", "linked", "notes", "opened report.pdf"}));
    const RecentFileItem& report = items.at("opened report.pdf");
    EXPECT_EQ(report.contentType, "com.adobe.pdf");
    EXPECT_FALSE(report.displayName); // the file's name
    // The eight characters of `%PDF-1.4`.
    EXPECT_EQ(report.byteSize, 8);
    EXPECT_DOUBLE_EQ(report.contentChanged->secondsSince1970, yearAgo + 10);
    EXPECT_DOUBLE_EQ(report.lastUsed->secondsSince1970, 1700004600.25);
    if (report.dateAdded) {
        EXPECT_GT(report.dateAdded->secondsSince1970, 1'700'000'000);
    }
    EXPECT_EQ(items.at("notes").contentType, "public.plain-text"); // by content
    EXPECT_EQ(items.at("a").contentType, "public.folder");
    EXPECT_EQ(items.at("linked").contentType, "public.symlink");
    EXPECT_FALSE(items.at("a").byteSize);
}

TEST(RecentFolderScanIndexTest, OnlyItemsWithADateSinceTheLimitAreFoundNewestChangeFirst)
{
    Tree tree;
    // Two hours ahead, with the limit one hour ahead: the tree was created just now, so its birth
    // times would pass any limit in the past. Only the two files dated here qualify, and the one 5
    // s newer comes first.
    const double later = static_cast<double>(::time(nullptr)) + 7200;
    setModified(tree.scope / "notes", later);
    setModified(tree.scope / "a" / "b" / "c" / "level4.txt", later + 5);
    RecentFileScan scan;
    const auto found = scan.run({tree.scope}, Date{later - 3600}, RecentlyUsedList::read(tree.list));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(*found[0].path, tree.scope / "a" / "b" / "c" / "level4.txt");
    EXPECT_EQ(*found[1].path, tree.scope / "notes");
}

TEST(RecentFolderScanIndexTest, EntryLimitBoundsTheWalk)
{
    test::TempDir dir;
    for (int i = 0; i < 30; ++i)
        test::writeFile(dir / ("file" + std::to_string(i) + ".txt"), "x");
    RecentFileScan limited;
    // With 30 files in the folder, the walk stops at 10 results; the default limit lets all 30
    // through.
    limited.entriesPerScope = 10;
    EXPECT_EQ(limited.run({dir.path()}, Date{}, {}).size(), 10u);
    EXPECT_EQ(RecentFileScan{}.run({dir.path()}, Date{}, {}).size(), 30u);
}

TEST(RecentFolderScanIndexTest, QueryGathersThenRescansOnChangesAtMostOnceEveryTwoSeconds)
{
    Tree tree;
    test::ManualMainQueue main;
    SerialQueue queue("test.recent");
    RecentFolderScanIndex index(main, tree.list);
    // Atomic because the handlers may run on another thread than the checks.
    std::atomic<int> gathered{0};
    std::atomic<int> updated{0};
    auto query = index.query({{tree.scope}, Date{1'700'000'000}}, queue, {[&] { ++gathered; }, [&] { ++updated; }});
    // The first gathering is complete when `start` returns, so the counts below need no waiting.
    ASSERT_TRUE(queue.sync([&] { return query->start(); }));
    const std::size_t before = queue.sync([&] { return query->resultCount(); });
    EXPECT_EQ(gathered.load(), 1);
    main.runUntilIdle(); // the watcher is set up

    // File notices come through Qt's event loop, while the rescan they cause waits on the manual
    // queue. So only Qt is run here, and a waiting job is the sign that the change was seen.
    auto waitForChange = [&] {
        // Runs the event loop until the watcher's rescan is due on the main queue.
        QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired() && main.waiting() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    test::writeFile(tree.scope / "a" / "new.txt", "new");
    waitForChange();
    main.runUntilIdle();
    // The main queue hands the rescan to the serial queue; an empty synchronous job returns only
    // after the work queued before it.
    queue.sync([] {});
    main.runUntilIdle(); // the watch list is brought up to date
    EXPECT_EQ(updated.load(), 1);
    EXPECT_EQ(queue.sync([&] { return query->resultCount(); }), before + 1);

    test::writeFile(tree.scope / "second.txt", "again");
    waitForChange();
    // The second change comes right after a rescan and has to wait out the two seconds: at 1.9 s
    // the count is still 1, and the last 0.1 s brings it to 2.
    main.advance(MainQueue::Seconds(1.9));
    // Lets a rescan that started too early finish, so that the check below would catch it.
    queue.sync([] {});
    EXPECT_EQ(updated.load(), 1);
    main.advance(MainQueue::Seconds(0.1));
    queue.sync([] {});
    EXPECT_EQ(updated.load(), 2);

    queue.sync([&] { query->stop(); });
    main.runUntilIdle();
    test::writeFile(tree.scope / "third.txt", "after the stop");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // Well past the two-second pause, so a rescan that was merely delayed would show up as a third
    // update.
    main.advance(MainQueue::Seconds(5));
    queue.sync([] {});
    EXPECT_EQ(updated.load(), 2);
}

} // namespace recentFolderScanIndexTest
