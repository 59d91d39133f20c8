/*
 * Checks how access to the recent-file folders is asked for, stored as a bookmark and resolved
 * again later. The fixture answers the folder question with a preset choice and records each
 * question and alert, so no dialog appears. Tests either plant raw bookmark bytes in the defaults
 * or go through remembering and authorising, then look at the state that resolving reports.
 */
#include "app/Services/RecentFolderAccess.h"

#include "app/Design/Strings.h"
#include "core/Platform/FolderBookmark.h"
#include "core/Model/SecurityScopedAccess.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/TemporaryHome.h"

#include <gtest/gtest.h>

namespace recentFolderAccessTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

using State = RecentFolderAccess::State;

// The callbacks capture this fixture and the access object refers to its other members, so it has
// to stay where it was built and `folders` has to be declared last.
struct AccessFixture {
    test::TemporaryHome home;
    test::MemoryDefaults defaults;
    // Read at the moment of asking, so a test can set it after construction. Empty stands for a
    // cancelled dialog.
    std::optional<fs::path> choice;
    std::vector<std::pair<fs::path, QString>> asked;
    std::vector<QString> alerts;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    const Strings strings{AppLanguage::english};
    RecentFolderAccess folders{defaults,
                               *securityScopes,
                               strings,
                               {[this](const fs::path& start, const QString& message) {
                                    asked.emplace_back(start, message);
                                    return choice;
                                },
                                [this](const QString& message) { alerts.push_back(message); }}};

    // Writes past remember(), so a test can plant bytes that remember() would not produce.
    void store(RecentFileSource source, const std::string& record)
    {
        defaults.setBytes(RecentFolderAccess::key(source), QByteArray::fromStdString(record));
    }
};

} // namespace

TEST(RecentFolderAccessTest, KeyNamesTheSource)
{
    EXPECT_EQ(RecentFolderAccess::key(RecentFileSource::desktop), QStringLiteral("recentFolderBookmark.desktop"));
    EXPECT_EQ(RecentFolderAccess::key(RecentFileSource::documents), QStringLiteral("recentFolderBookmark.documents"));
}

TEST(RecentFolderAccessTest, ResolvingTellsMissingGarbageElsewhereStaleAndValid)
{
    AccessFixture f;
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{std::nullopt, State::missing}));

    f.store(RecentFileSource::desktop, "garbage");
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{std::nullopt, State::invalid}));

    // A bookmark of Documents stored for Desktop leads elsewhere.
    f.store(RecentFileSource::desktop, FolderBookmark::make(f.home / "Documents")->encoded());
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{std::nullopt, State::invalid}));

    ASSERT_TRUE(f.folders.remember(RecentFileSource::desktop, f.home / "Desktop"));
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{f.home / "Desktop", State::valid}));

    // Replaced by another folder at the same place.
    fs::create_directory(f.home / "new Desktop");
    // The replacement was created while the old folder still existed, so the two cannot share an
    // inode number. Removing first could let the number be reused and make the bookmark look
    // valid.
    fs::remove(f.home / "Desktop");
    fs::rename(f.home / "new Desktop", f.home / "Desktop");
    // A stale bookmark still yields its path, unlike an invalid one, so the caller can go on using
    // the folder and renew the record.
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{f.home / "Desktop", State::stale}));

    fs::remove(f.home / "Desktop");
    EXPECT_EQ(f.folders.resolve(RecentFileSource::desktop),
              (RecentFolderAccess::Resolution{std::nullopt, State::invalid}));
}

TEST(RecentFolderAccessTest, DownloadsIsGrantedWithoutAsking)
{
    AccessFixture f;
    EXPECT_TRUE(f.folders.authorize(RecentFileSource::downloads));
    EXPECT_TRUE(f.asked.empty());
    // Nothing is stored either, since this source does not depend on a bookmark.
    EXPECT_FALSE(f.defaults.isStored(RecentFolderAccess::key(RecentFileSource::downloads)));
}

TEST(RecentFolderAccessTest, AuthorisationAsksAtTheFolderAndStoresOnlyTheRightOne)
{
    AccessFixture f;
    fs::create_directory(f.home / "Documents" / "Projects");
    fs::create_directory_symlink(f.home / "Documents", f.home / "Docs link");
    const QString wrong = f.strings.say("recentFolderWrong", f.strings.say("sourceDocuments"));
    struct Case {
        const char* name;
        std::optional<fs::path> choice;
        bool granted;
        std::vector<QString> alerts;
    };
    // The choice must be the folder itself: one inside it or beside it is refused with an alert. A
    // link that leads to it counts as the same folder. Cancelling is no error, so it gives no
    // alert.
    const Case cases[] = {
        {"cancelled", std::nullopt, false, {}},
        {"a subfolder", f.home / "Documents" / "Projects", false, {wrong}},
        {"the Desktop", f.home / "Desktop", false, {wrong}},
        {"a link to the folder", f.home / "Docs link", true, {}},
        {"the folder", f.home / "Documents", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. A bookmark left by a granted case would make a refused one
        // resolve as valid instead of missing.
        f.defaults.remove(RecentFolderAccess::key(RecentFileSource::documents));
        f.asked.clear();
        f.alerts.clear();
        f.choice = c.choice;
        EXPECT_EQ(f.folders.authorize(RecentFileSource::documents), c.granted);
        ASSERT_EQ(f.asked.size(), 1u);
        // The dialog has to open at the wanted folder, so that the user need only confirm it.
        EXPECT_EQ(f.asked[0].first, *RecentFolderAccess::directory(RecentFileSource::documents));
        EXPECT_EQ(f.asked[0].second, f.strings.say("recentFolderAuthorization"));
        EXPECT_EQ(f.alerts, c.alerts);
        EXPECT_EQ(f.folders.resolve(RecentFileSource::documents).state, c.granted ? State::valid : State::missing);
    }
}

TEST(RecentFolderAccessTest, FolderThatCannotBeBookmarkedIsAnAlert)
{
    AccessFixture f;
    // The choice below is the right path, so the refusal comes from making the bookmark for a
    // folder that is gone, and the alert is a different one from that for a wrong folder.
    fs::remove(f.home / "Desktop");
    f.choice = *RecentFolderAccess::directory(RecentFileSource::desktop);
    EXPECT_FALSE(f.folders.authorize(RecentFileSource::desktop));
    EXPECT_EQ(f.alerts, std::vector<QString>{f.strings.say("recentFolderFailed")});
    EXPECT_FALSE(f.defaults.isStored(RecentFolderAccess::key(RecentFileSource::desktop)));
}

} // namespace recentFolderAccessTest
