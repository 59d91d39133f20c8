/*
 * Checks the service that lists recently touched documents, from the filter on single files to the
 * published list, its icons and folder access. A scripted index stands in for the file search, and
 * a manual queue for the main thread. A result is first collected on the index's side and then
 * published from the main queue, so tests drain the index before they run the queue. Stopping
 * between these two steps is how they check that late results are dropped.
 */
#include "app/Services/RecentFiles.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/RecentFileIndex.h"
#include "app/Services/RecentFolderAccess.h"

#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/FolderBookmark.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/ScriptedRecentFileIndex.h"
#include "tests/doubles/app/TemporaryHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace recentFilesTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// The clock starts at this moment, so file ages and the search window come out as exact numbers.
constexpr double now = 1'700'000'000;

// Only the change date is set here. Tests that need the date added or last used fill them in
// themselves.
RecentFileItem item(const fs::path& path, double changed, const char* type = "public.plain-text")
{
    RecentFileItem made;
    made.path = path;
    made.contentType = type;
    made.contentChanged = Date{changed};
    made.byteSize = 12;
    return made;
}

class RecentFilesTest : public ::testing::Test {
protected:
    RecentFilesTest()
    {
        // Must be on before any start, since a start with the feature off makes no query.
        preferences.setRecentFilesEnabled(true);
        paths = AppPaths::standard();
        // The icon maker only counts its calls and returns a blank image of the size asked for, so
        // tests can check both how many icons were made and how large.
        service = std::make_unique<RecentFiles>(preferences, folders, index, main, clock, paths,
                                                [this](const RecentFiles::IconName&, int pixels) {
                                                    ++iconsMade;
                                                    return QImage(pixels, pixels, QImage::Format_ARGB32);
                                                });
    }

    // Six documents changed a minute apart, newest last.
    std::vector<RecentFileItem> six() const
    {
        std::vector<RecentFileItem> items;
        for (int i = 0; i < 6; ++i) {
            const fs::path file = home / "Downloads" / ("file" + std::to_string(i) + ".txt");
            test::writeFile(file, "text");
            // file0 is an hour old and file5 is 3600 - 300 = 3300 seconds old, so a higher number
            // means a newer file.
            items.push_back(item(file, now - 3600 + 60 * i));
        }
        return items;
    }

    // What the index gives reaches the main thread.
    void deliver(std::vector<RecentFileItem> items, bool update = false)
    {
        if (update)
            index.update(std::move(items));
        else
            index.gather(std::move(items));
        // The order matters: draining the index puts the publish step on the main queue, and only
        // then does running that queue have something to publish.
        index.drain();
        main.runUntilIdle();
    }

    void startAndWait()
    {
        service->start();
        index.drain();
        main.runUntilIdle();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const RecentFile& file : service->files())
            out.push_back(file.url.filename().string());
        return out;
    }

    // Declaration order matters from here on. Later members take references to earlier ones, and
    // destruction runs backwards, so the service goes before the preferences, folders, index,
    // queue and clock it uses.
    test::TemporaryHome home;
    test::MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    RecentFolderAccess folders{defaults, *securityScopes, strings, {}};
    test::ScriptedRecentFileIndex index;
    test::ManualMainQueue main;
    test::ManualClock clock{Date{now}};
    AppPaths paths;
    int iconsMade = 0;
    std::unique_ptr<RecentFiles> service;
};

} // namespace

TEST_F(RecentFilesTest, FilterKeepsOrdinaryDocumentsOnly)
{
    const RecentFiles::OwnFolders own(paths);
    const fs::path downloads = home / "Downloads";
    struct Case {
        fs::path url;
        const char* type;
        bool accepted;
    };
    // A file can fail by its type or by its path alone. The hidden .secret.txt has an accepted
    // type, and x.png in the data folder is an ordinary image. In the temporary root only names
    // starting with "pelk-" are refused, so other.png passes. The "pelk Backups" folder is refused
    // although it lies beside the data folder, not inside it.
    const Case cases[] = {
        {downloads / "report.pdf", "com.adobe.pdf", true},
        {downloads / "photo.heic", "public.heic", true},
        {downloads / "letter.docx", "org.openxmlformats.wordprocessingml.document", true},
        {downloads / "budget.xlsx", "org.openxmlformats.spreadsheetml.sheet", true},
        {downloads / "sources.zip", "com.pkware.zip-archive", true},
        {downloads / "talk.mp4", "public.mpeg-4", true},
        {downloads / "book.epub", "org.idpf.epub-container", true},
        {downloads / "contact.vcf", "public.vcard", true},
        {downloads / "meeting.ics", "com.apple.ical.ics", true},
        {downloads / "notes.md", "net.daringfireball.markdown", true},
        {downloads / ".secret.txt", "public.plain-text", false},
        {downloads / "blob.bin", "public.data", false},
        {downloads / "editor.desktop", "com.apple.application", false},
        {downloads / "Tool.AppImage", "com.apple.application", false},
        {downloads / "tool", "public.unix-executable", false},
        {downloads / "debian.iso", "public.iso-image", false},
        {downloads / "installer.dmg", "com.apple.disk-image-udif", false},
        {downloads / "site.url", "com.microsoft.internet-shortcut", false},
        {downloads / "alias", "com.apple.alias-file", false},
        {downloads / "link", "public.symlink", false},
        {downloads / "Folder", "public.folder", false},
        {paths.drawer / "vault.sqlite", "public.data", false},
        {paths.data / "x.png", "public.png", false},
        {paths.data.parent_path() / "pelk Backups" / "a.png", "public.png", false},
        {paths.temporaryRoot / "pelk-lease" / "a.png", "public.png", false},
        {paths.temporaryRoot / "pelk-a.png", "public.png", false},
        {paths.temporaryRoot / "other.png", "public.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.string() + " " + c.type);
        EXPECT_EQ(RecentFiles::accepts(c.url, ContentType::fromIdentifier(c.type), own), c.accepted);
    }
}

TEST_F(RecentFilesTest, RecordTakesTheLatestDateAndFallsBackOnNameAndExtension)
{
    const RecentFiles::OwnFolders own(paths);
    const fs::path file = home / "Downloads" / "old.txt";
    // The content changed a year ago, the file was added an hour ago and last used two hours ago.
    // The latest of the three wins, so touchedAt is now - 3600.
    RecentFileItem downloaded = item(file, now - 365 * 86400.0, "");
    downloaded.contentType.reset(); // typed by its extension
    downloaded.dateAdded = Date{now - 3600};
    downloaded.lastUsed = Date{now - 7200};
    const auto record = RecentFiles::file(downloaded, own);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->touchedAt, Date{now - 3600});
    EXPECT_EQ(record->name, QStringLiteral("old.txt"));
    EXPECT_EQ(record->contentType, "public.plain-text");
    EXPECT_EQ(record->byteSize, 12);

    // A display name from the index goes before the file name, which is only the fallback.
    RecentFileItem named = downloaded;
    named.displayName = QStringLiteral("Old Notes");
    EXPECT_EQ(RecentFiles::file(named, own)->name, QStringLiteral("Old Notes"));

    // With no date at all there is nothing to sort by, so no record is made.
    RecentFileItem undated = downloaded;
    undated.lastUsed.reset();
    undated.dateAdded.reset();
    undated.contentChanged.reset();
    EXPECT_FALSE(RecentFiles::file(undated, own));
    RecentFileItem pathless = downloaded;
    pathless.path.reset();
    EXPECT_FALSE(RecentFiles::file(pathless, own));
    // Path and date are fine here. Neither the type nor the extension is known, and that alone
    // rules the file out.
    RecentFileItem untyped = item(home / "Downloads" / "mystery.zzz", now, "com.example.unknown");
    EXPECT_FALSE(RecentFiles::file(untyped, own));
}

TEST_F(RecentFilesTest, FourNewestArePublishedWithAnIconEach)
{
    QSignalSpy changes(service.get(), &RecentFiles::filesChanged);
    startAndWait();
    const auto search = index.latest();
    ASSERT_TRUE(search && search->started);
    EXPECT_EQ(search->search.scopes, std::vector<fs::path>{home / "Downloads"});
    // The search reaches back 86400 seconds, one day from the clock's time.
    EXPECT_EQ(search->search.since, Date{now - 86400});

    auto items = six();
    test::writeFile(home / "Downloads" / ".hidden.txt", "x");
    // This file and the next are newer than the six documents. Neither may take one of the four
    // places, so filtering has to come before the list is cut to length.
    items.push_back(item(home / "Downloads" / ".hidden.txt", now));
    items.push_back(item(paths.temporaryRoot / "pelk-copy.txt", now));
    deliver(items);
    EXPECT_EQ(names(), (std::vector<std::string>{"file5.txt", "file4.txt", "file3.txt", "file2.txt"}));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(iconsMade, 4);
    const QImage icon = service->icon(service->files().front());
    // The fake maker returns the size it was asked for, so this checks that the service requests
    // 36 pixels.
    EXPECT_EQ(icon.size(), QSize(36, 36));
    // Null is the right answer here: Downloads is read without a stored bookmark, so there is no
    // access to hold.
    EXPECT_TRUE(service->access(home / "Downloads" / "file5.txt") == nullptr);
}

TEST_F(RecentFilesTest, UnchangedListPublishesNothingAndOnlyNewPathsGetIcons)
{
    QSignalSpy changes(service.get(), &RecentFiles::filesChanged);
    startAndWait();
    auto items = six();
    deliver(items);
    ASSERT_EQ(changes.count(), 1);

    // The same files in another order sort to the same list, so neither a signal nor an icon may
    // follow.
    std::reverse(items.begin(), items.end());
    deliver(items, true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(iconsMade, 4);

    test::writeFile(home / "Downloads" / "newest.txt", "new");
    // The new file pushes file2 off the end. The other three keep their icons, so the count goes
    // from 4 to 5.
    items.push_back(item(home / "Downloads" / "newest.txt", now));
    deliver(items, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"newest.txt", "file5.txt", "file4.txt", "file3.txt"}));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(iconsMade, 5);
}

TEST_F(RecentFilesTest, StopDuringCollectionDropsWhatItWouldPublish)
{
    std::mutex lock;
    std::condition_variable wake;
    bool reading = false;
    bool carryOn = false;
    // Holds the index's thread at the second item, so the stop below is sure to fall in the middle
    // of a collection. Reads are counted from zero.
    index.setOnRead([&](std::size_t at) {
        if (at != 1)
            return;
        std::unique_lock hold(lock);
        reading = true;
        wake.notify_all();
        // The predicate guards against spurious wake-ups and against carryOn having been set
        // before the wait begins.
        wake.wait(hold, [&] { return carryOn; });
    });
    QSignalSpy changes(service.get(), &RecentFiles::filesChanged);
    startAndWait();
    index.gather(six());
    {
        // Waits until the second read has really begun. Draining the index here instead would wait
        // for a read that cannot end yet.
        std::unique_lock hold(lock);
        wake.wait(hold, [&] { return reading; });
    }
    // Must return while the read is still held. If it waited for the collection, carryOn would
    // never be set and the test would hang.
    service->stop();
    {
        std::lock_guard hold(lock);
        carryOn = true;
    }
    wake.notify_all();
    index.drain();
    main.runUntilIdle();
    EXPECT_EQ(index.readCount(), 2u); // the next result was not read
    EXPECT_TRUE(service->files().empty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(index.latest()->stopped);
}

TEST_F(RecentFilesTest, ResultAlreadyOnItsWayIsDroppedAfterAStop)
{
    startAndWait();
    index.gather(six());
    index.drain(); // the publish step waits on the main queue
    service->stop();
    main.runUntilIdle();
    EXPECT_TRUE(service->files().empty());
    // Collection had finished before the stop, so a count of zero shows that icons are made in the
    // publish step and not earlier.
    EXPECT_EQ(iconsMade, 0);
}

TEST_F(RecentFilesTest, FeatureOffStartsNothingAndTurningItOffEmptiesTheList)
{
    QSignalSpy settings(service.get(), &RecentFiles::settingsChanged);
    startAndWait();
    deliver(six());
    ASSERT_EQ(service->files().size(), 4u);

    preferences.setRecentFilesEnabled(false);
    // The service hears of the changed preference through the main queue, so the list empties only
    // once that has run.
    main.runUntilIdle();
    EXPECT_TRUE(service->files().empty());
    EXPECT_EQ(settings.count(), 1);
    index.drain();
    EXPECT_TRUE(index.latest()->stopped);

    startAndWait();
    // Still the one query from the first start: with the feature off, starting again asks the
    // index for nothing.
    EXPECT_EQ(index.queryCount(), 1u);
}

TEST_F(RecentFilesTest, FailedStartLeavesTheServiceIdle)
{
    // A start that fails must not leave the service believing it runs. The failed query is
    // stopped, and the later start has to make a second one.
    index.setStartFails(true);
    startAndWait();
    index.drain();
    EXPECT_TRUE(index.latest()->stopped);
    index.setStartFails(false);
    startAndWait();
    EXPECT_EQ(index.queryCount(), 2u);
    EXPECT_TRUE(index.latest()->started);
}

TEST_F(RecentFilesTest, DesktopAndDocumentsNeedTheirBookmark)
{
    preferences.setRecentFileSources({RecentFileSource::desktop});
    main.runUntilIdle();
    startAndWait();
    // Desktop is chosen but has no bookmark, which leaves no folder to search, so no query is made
    // at all.
    EXPECT_EQ(index.queryCount(), 0u);

    preferences.setRecentFileSources({RecentFileSource::desktop, RecentFileSource::documents});
    main.runUntilIdle();
    ASSERT_TRUE(folders.remember(RecentFileSource::documents, home / "Documents"));
    startAndWait();
    ASSERT_EQ(index.queryCount(), 1u);
    // Desktop still has no bookmark. It is left out of the search and does not keep Documents from
    // being searched.
    EXPECT_EQ(index.latest()->search.scopes, std::vector<fs::path>{home / "Documents"});

    fs::create_directories(home / "Documents" / "Projects");
    // Shares its first letters with "Documents". Access must be matched by whole path components,
    // or a file in here would wrongly get the access held for Documents.
    fs::create_directories(home / "Documents Old");
    const auto held = service->access(home / "Documents" / "Projects" / "plan.txt");
    ASSERT_TRUE(held);
    // Access is held on the bookmarked folder itself, however deep the file lies below it.
    EXPECT_EQ(fs::path(held->url()), home / "Documents");
    EXPECT_FALSE(service->access(home / "Documents Old" / "plan.txt"));
    EXPECT_FALSE(service->access(home / "Downloads" / "plan.txt"));

    // Stopping gives up the folder access, so the same file that was covered above no longer is.
    service->stop();
    EXPECT_FALSE(service->access(home / "Documents" / "Projects" / "plan.txt"));
}

TEST_F(RecentFilesTest, StaleBookmarkIsRenewedOnStart)
{
    preferences.setRecentFileSources({RecentFileSource::desktop});
    main.runUntilIdle();
    auto old = FolderBookmark::make(home / "Desktop");
    ASSERT_TRUE(old.ok());
    FolderBookmark stale = *old;
    // Keeps the path but changes the recorded identity, as if another folder had taken the
    // Desktop's place. That makes the bookmark stale, not invalid.
    stale.inode += 1;
    defaults.setBytes(RecentFolderAccess::key(RecentFileSource::desktop), QByteArray::fromStdString(stale.encoded()));
    ASSERT_EQ(folders.resolve(RecentFileSource::desktop).state, RecentFolderAccess::State::stale);

    startAndWait();
    EXPECT_EQ(index.queryCount(), 1u);
    // Starting used the stale bookmark for its search and also stored a fresh one in its place, so
    // the next resolve finds it valid.
    EXPECT_EQ(folders.resolve(RecentFileSource::desktop).state, RecentFolderAccess::State::valid);
}

} // namespace recentFilesTest
