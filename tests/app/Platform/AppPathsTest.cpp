/*
 * Checks where the app's data, configuration and cache folders lie, and what preparing them does
 * to the disk. The places are worked out first, from given bases or from the XDG variables, and
 * prepare() then makes them or refuses. Each test that prepares folders does so in a temporary
 * directory of its own, spoils or loosens something beforehand where needed, and reads the result
 * back from the file system. A temporary root that is too open is refused, while a data folder
 * that others could only read is repaired.
 */
#include "app/Platform/AppPaths.h"

#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace appPathsTest {

namespace fs = std::filesystem;
using namespace pelk;

namespace {

// lstat looks at the path itself and does not follow a link, so a link's own mode would be
// reported. The mask keeps just the nine permission bits, which lets results be compared with
// plain values such as 0700.
mode_t modeOf(const fs::path& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// The three bases are separate sub-folders that do not exist yet, so prepare() has to make them
// along with what lies below.
AppPaths pathsIn(const test::TempDir& dir) { return AppPaths::under(dir / "data", dir / "config", dir / "cache"); }

} // namespace

TEST(AppPathsTest, PlacesFollowTheBaseFolders)
{
    AppPaths paths = AppPaths::under("/d", "/c", "/k");
    EXPECT_EQ(paths.data, fs::path("/d/pelk"));
    EXPECT_EQ(paths.drawer, fs::path("/d/pelk/pelk"));
    EXPECT_EQ(paths.config, fs::path("/c/pelk"));
    EXPECT_EQ(paths.temporaryRoot, fs::path("/k/pelk/tmp"));
}

TEST(AppPathsTest, StandardPlacesReadTheXdgVariables)
{
    test::TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    AppPaths paths = AppPaths::standard();
    EXPECT_EQ(paths.data, dir / "data" / "pelk");
    EXPECT_EQ(paths.config, dir / "config" / "pelk");
    EXPECT_EQ(paths.temporaryRoot, dir / "cache" / "pelk" / "tmp");
}

TEST(AppPathsTest, PrepareMakesPrivateFolders)
{
    test::TempDir dir;
    AppPaths paths = pathsIn(dir);
    ASSERT_OK(paths.prepare());
    EXPECT_EQ(modeOf(paths.data), 0700u);
    EXPECT_EQ(modeOf(paths.temporaryRoot), 0700u);
    // The parent is the cache's pelk folder, made on the way to tmp. It has to be private too, not
    // just the last folder of the path.
    EXPECT_EQ(modeOf(paths.temporaryRoot.parent_path()), 0700u);
    EXPECT_TRUE(fs::is_directory(paths.config));
    // Twice is fine: the folders are already as they should be.
    ASSERT_OK(paths.prepare());
}

TEST(AppPathsTest, RefusesATemporaryRootOthersCanReachOrThatIsALink)
{
    struct Case {
        const char* name;
        // Runs before prepare() and plants the one bad state that the row is about.
        std::function<void(const AppPaths&)> spoil;
    };
    const Case cases[] = {
        {"open to the group",
         [](const AppPaths& p) {
             fs::create_directories(p.temporaryRoot);
             ::chmod(p.temporaryRoot.c_str(), 0750);
         }},
        {"open to everyone",
         [](const AppPaths& p) {
             fs::create_directories(p.temporaryRoot);
             ::chmod(p.temporaryRoot.c_str(), 0777);
         }},
        {"a link to a private folder",
         [](const AppPaths& p) {
             fs::create_directories(p.temporaryRoot.parent_path());
             fs::create_directories(p.temporaryRoot.parent_path() / "elsewhere");
             ::chmod((p.temporaryRoot.parent_path() / "elsewhere").c_str(), 0700);
             // A relative target is resolved from the link's own folder, so this points at the
             // sibling made above. That folder is 0700, which leaves being a link as the reason
             // for the refusal.
             fs::create_directory_symlink("elsewhere", p.temporaryRoot);
         }},
        {"a file",
         [](const AppPaths& p) {
             fs::create_directories(p.temporaryRoot.parent_path());
             test::writeFile(p.temporaryRoot, "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        AppPaths paths = pathsIn(dir);
        // The parent is set to 0700 afterwards, so that a mode left by the umask cannot be what
        // prepare() objects to.
        c.spoil(paths);
        ::chmod(paths.temporaryRoot.parent_path().c_str(), 0700);
        Status prepared = paths.prepare();
        ASSERT_FALSE(prepared.ok());
        EXPECT_TRUE(prepared.error().is<FileError>()) << prepared.error().description();
    }
}

// A data folder of this user's that others could only read (a home copied
// with other modes, `chmod -R go+rX`) is made private, and the log says so;
// one they could write in is refused.
TEST(AppPathsTest, ADataFolderOnlyTooOpenIsMadePrivate)
{
    // What decides is a write bit for group or others: 0755 has none and is repaired, while 0702
    // lets others write and is refused.
    const struct {
        mode_t mode;
        bool madePrivate; // else refused and left as it is
    } cases[] = {{0755, true}, {0750, true}, {0705, true}, {0777, false}, {0770, false}, {0702, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::TempDir dir;
        AppPaths paths = pathsIn(dir);
        fs::create_directories(paths.data);
        // The mode is set explicitly because create_directories leaves it to the umask.
        ASSERT_EQ(::chmod(paths.data.c_str(), c.mode), 0);
        ::testing::internal::CaptureStderr();
        const Status prepared = paths.prepare();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(prepared.ok(), c.madePrivate);
        EXPECT_EQ(modeOf(paths.data), c.madePrivate ? 0700u : c.mode);
        // The message has to appear exactly when the folder was repaired, so a refusal must not
        // log it either.
        EXPECT_EQ(log.find("the folder " + paths.data.string() + " was open to other users") != std::string::npos,
                  c.madePrivate)
            << log;
    }
}

} // namespace appPathsTest
