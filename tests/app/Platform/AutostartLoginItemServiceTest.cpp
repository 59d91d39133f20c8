/*
 * Checks how pelk is switched on and off as a login item through autostart entries in the user's
 * folder and the system-wide ones. The first folder that holds an entry decides the status, with
 * the user's folder ahead of the system's. Registering and unregistering change just the user's
 * file, so a system-wide entry is overridden by a copy and not edited. Further tests cover how the
 * folders follow the environment, and which program an entry names when pelk runs from a build
 * folder.
 */
#include "app/Platform/Linux/AutostartLoginItemService.h"

#include "app/Platform/Linux/AutostartEntry.h"

#include "tests/doubles/TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace autostartLoginItemServiceTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The space in the path makes the quoting matter in the entries that get written.
const QString executable = QStringLiteral("/opt/pelk 1/bin/pelk");

std::string entry(bool hidden) { return AutostartEntry::text(executable, hidden).toStdString(); }

// Gives each test its own user folder and two system folders below a temporary directory. None of
// them exists at the start, so a test puts in place exactly the entries it needs.
class AutostartLoginItemServiceTest : public ::testing::Test {
protected:
    AutostartLoginItemServiceTest()
    {
        m_places.userFolder = m_folder / "config/autostart";
        // The order is the ranking: an entry in xdg1 hides one of the same name in xdg2.
        m_places.systemFolders = {m_folder / "xdg1/autostart", m_folder / "xdg2/autostart"};
    }

    AutostartLoginItemService makeService()
    {
        // The opener records the folder instead of showing it. It captures the fixture, so a
        // service must not be used after its test has ended.
        return AutostartLoginItemService(m_places, executable,
                                         [this](const std::filesystem::path& folder) { m_opened.push_back(folder); });
    }

    std::filesystem::path userEntry() const { return m_places.userFolder / AutostartEntry::fileName; }
    std::filesystem::path systemEntry(std::size_t i) const
    {
        return m_places.systemFolders[i] / AutostartEntry::fileName;
    }

    void put(const std::filesystem::path& path, const std::string& text)
    {
        // The autostart folders are absent until the first entry goes in, so the parents are made
        // first.
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, text);
    }

    TempDir m_folder;
    AutostartPlaces m_places;
    std::vector<std::filesystem::path> m_opened;
};

} // namespace

TEST_F(AutostartLoginItemServiceTest, TheStatusIsWhetherTheEntryThatCountsStarts)
{
    const std::string startingEntry = entry(false);
    const std::string hiddenEntry = entry(true);
    const std::string gnomeOff = "[Desktop Entry]\nExec=pelk\nX-GNOME-Autostart-enabled=false\n";
    struct Case {
        const char* name;
        // An empty optional means no file in that folder, which is different from a file with
        // unusable text.
        std::optional<std::string> user;
        std::optional<std::string> first;
        std::optional<std::string> second;
        LoginItemStatus status;
    };
    // A lower folder is only asked when the ones above hold no file. In the last row the user's
    // file is junk, and the status is notFound even though a starting entry lies in the first
    // system folder: the file still counts, but cannot be understood.
    const Case cases[] = {
        {"no entry", {}, {}, {}, LoginItemStatus::notRegistered},
        {"the user's", startingEntry, {}, {}, LoginItemStatus::enabled},
        {"the user's, hidden", hiddenEntry, {}, {}, LoginItemStatus::notRegistered},
        {"the user's, off for GNOME", gnomeOff, {}, {}, LoginItemStatus::notRegistered},
        {"a system-wide one", {}, startingEntry, {}, LoginItemStatus::enabled},
        {"a system-wide one in a less important folder", {}, {}, startingEntry, LoginItemStatus::enabled},
        {"a system-wide one hidden by the user's copy", hiddenEntry, startingEntry, {}, LoginItemStatus::notRegistered},
        {"a system-wide one hidden by a more important one",
         {},
         hiddenEntry,
         startingEntry,
         LoginItemStatus::notRegistered},
        {"the user's over a hidden system-wide one", startingEntry, hiddenEntry, {}, LoginItemStatus::enabled},
        {"the user's, no entry group", std::string("junk\n"), startingEntry, {}, LoginItemStatus::notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the fixture's one directory, so it is emptied each time. Otherwise an
        // entry from an earlier row would outrank or replace what this row means to test.
        std::filesystem::remove_all(m_folder.path());
        std::filesystem::create_directories(m_folder.path());
        if (c.user)
            put(userEntry(), *c.user);
        if (c.first)
            put(systemEntry(0), *c.first);
        if (c.second)
            put(systemEntry(1), *c.second);
        EXPECT_EQ(makeService().readStatus(), c.status);
    }
}

TEST_F(AutostartLoginItemServiceTest, AnUnreadableEntryIsNotFound)
{
    // A folder where the entry should be.
    std::filesystem::create_directories(userEntry());
    // Something is at the entry's path but cannot be read as a file. That is told apart from
    // having no entry, which would be notRegistered.
    EXPECT_EQ(makeService().readStatus(), LoginItemStatus::notFound);
}

TEST_F(AutostartLoginItemServiceTest, RegisteringWritesTheUsersEntryAndUnregisteringRemovesIt)
{
    auto service = makeService();
    ASSERT_OK(service.registerItem());
    const std::string written = readFile(userEntry());
    // The line breaks on both sides make this match a whole line, with the space of the path kept
    // inside the quotes.
    EXPECT_NE(written.find("\nExec=\"/opt/pelk 1/bin/pelk\" --autostart\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Hidden"), std::string::npos);
    EXPECT_EQ(service.readStatus(), LoginItemStatus::enabled);
    // Again is the same.
    ASSERT_OK(service.registerItem());
    EXPECT_EQ(service.readStatus(), LoginItemStatus::enabled);

    // No system-wide entry is left to hide here, so the user's file is removed and not replaced by
    // a hidden one.
    ASSERT_OK(service.unregisterItem());
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
    EXPECT_EQ(service.readStatus(), LoginItemStatus::notRegistered);
    // Nothing to remove is no failure.
    ASSERT_OK(service.unregisterItem());
}

TEST_F(AutostartLoginItemServiceTest, ASystemWideEntryIsSwitchedOffByAHiddenUserCopy)
{
    // The entry goes into the less important of the two system folders, so the search has to get
    // past the user's folder and the first system folder to find it.
    put(systemEntry(1), entry(false));
    auto service = makeService();
    ASSERT_EQ(service.readStatus(), LoginItemStatus::enabled);

    // Removing the user's file would achieve nothing, as there is none and the system's entry
    // would still start pelk. A user entry marked hidden has to be written instead.
    ASSERT_OK(service.unregisterItem());
    EXPECT_EQ(service.readStatus(), LoginItemStatus::notRegistered);
    const auto copy = AutostartEntry::read(QString::fromStdString(readFile(userEntry())));
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(copy->hidden);
    EXPECT_TRUE(std::filesystem::exists(systemEntry(1))) << "the system's entry is not ours to touch";

    // Switching on again takes the copy away and lets the system's entry
    // start pelk.
    ASSERT_OK(service.registerItem());
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
    EXPECT_EQ(service.readStatus(), LoginItemStatus::enabled);
}

TEST_F(AutostartLoginItemServiceTest, AHiddenSystemWideEntryNeedsTheUsersOwn)
{
    // With this entry hidden, having no file of the user's is not enough to start pelk.
    // Registering therefore has to write a starting entry that outranks it.
    put(systemEntry(0), entry(true));
    auto service = makeService();
    ASSERT_OK(service.registerItem());
    EXPECT_EQ(service.readStatus(), LoginItemStatus::enabled);
    ASSERT_OK(service.unregisterItem());
    // The system's entry is hidden already, so taking the user's file away is enough and no hidden
    // copy is left behind.
    EXPECT_FALSE(std::filesystem::exists(userEntry()));
    EXPECT_EQ(service.readStatus(), LoginItemStatus::notRegistered);
}

TEST_F(AutostartLoginItemServiceTest, AFolderThatCannotBeMadeFailsTheRegistration)
{
    // The configuration folder is a file.
    writeFile(m_folder / "config", "not a folder");
    auto service = makeService();
    // The user's folder would be config/autostart, and nothing can be made below a regular file.
    // The failure has to come back as a status that is not ok.
    EXPECT_FALSE(service.registerItem().ok());
    // The path to the entry runs through a file, so looking it up fails in another way than a
    // plain missing entry, and the status is notFound.
    EXPECT_EQ(service.readStatus(), LoginItemStatus::notFound);
}

TEST_F(AutostartLoginItemServiceTest, TheSettingsAreTheUsersAutostartFolder)
{
    auto service = makeService();
    service.openSettings();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], m_places.userFolder);
    // The folder did not exist before the call, as no entry was put in this test.
    EXPECT_TRUE(std::filesystem::is_directory(m_places.userFolder)) << "made, so there is something to open";
}

TEST(AutostartPlacesTest, TheFoldersFollowTheEnvironment)
{
    struct Case {
        const char* name;
        const char* configHome;
        const char* configDirs;
        std::filesystem::path user;
        std::vector<std::filesystem::path> system;
    };
    const std::filesystem::path home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // In the last row "a:/b::" splits into "a", "/b" and two empty parts, and only "/b" is
    // absolute, so one system folder remains. The relative "cfg" is passed over too, which brings
    // back the default below the home folder.
    const Case cases[] = {
        {"set", "/cfg", "/a:/b", "/cfg/autostart", {"/a/autostart", "/b/autostart"}},
        {"unset", nullptr, nullptr, home / ".config/autostart", {"/etc/xdg/autostart"}},
        {"relative paths are ignored", "cfg", "a:/b::", home / ".config/autostart", {"/b/autostart"}},
    };
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedDirs = qgetenv("XDG_CONFIG_DIRS");
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
    // whether it was set is kept separately for putting it back.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const bool hadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
    // A null value removes the variable, which is how the "unset" row and the restoring at the end
    // get a truly missing one.
    auto set = [](const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_CONFIG_HOME", c.configHome);
        set("XDG_CONFIG_DIRS", c.configDirs);
        const AutostartPlaces places = AutostartPlaces::standard();
        EXPECT_EQ(places.userFolder, c.user);
        EXPECT_EQ(places.systemFolders, c.system);
    }
    set("XDG_CONFIG_HOME", hadHome ? savedHome.constData() : nullptr);
    set("XDG_CONFIG_DIRS", hadDirs ? savedDirs.constData() : nullptr);
}

TEST(AutostartEntryProgramTest, AProgramInTheBuildFolderIsReplacedByTheInstalledOne)
{
    TempDir folder;
    const QString build = QString::fromStdString((folder / "build").string());
    // Begins with the same letters as the build folder. A plain comparison of text prefixes would
    // wrongly take build-asan/app/pelk for a program inside build.
    const QString other = QString::fromStdString((folder / "build-asan").string());
    std::filesystem::create_directories(folder / "build/app");
    // A second name for the same folder, so the running program and the build folder can be
    // spelled differently and still have to match.
    std::filesystem::create_symlink(folder / "build", folder / "linked");
    const QString linked = QString::fromStdString((folder / "linked").string());
    const QString installed = QStringLiteral("/usr/local/bin/pelk");
    struct Case {
        const char* name;
        QString running;
        QString buildFolder;
        QString expected;
    };
    // Only a program inside the build folder is swapped for the installed one; others come back
    // unchanged. The folder /gone/build is not on disk, so the comparison cannot rest on the
    // folder existing. An empty build folder stands for having none, and must not match every
    // path.
    const Case cases[] = {
        {"the build's own program", build + QStringLiteral("/app/pelk"), build, installed},
        {"a test program deeper in it", build + QStringLiteral("/tests/bin/AppTests"), build, installed},
        {"the folder named through a link", build + QStringLiteral("/app/pelk"), linked, installed},
        {"the folder named with a trailing slash", build + QStringLiteral("/app/pelk"), build + u'/', installed},
        {"an installed program", QStringLiteral("/usr/bin/pelk"), build, QStringLiteral("/usr/bin/pelk")},
        {"a staged install", QStringLiteral("/tmp/stage/usr/bin/pelk"), build,
         QStringLiteral("/tmp/stage/usr/bin/pelk")},
        {"a folder whose name only starts alike", other + QStringLiteral("/app/pelk"), build,
         other + QStringLiteral("/app/pelk")},
        {"a build folder that is gone", QStringLiteral("/gone/build/app/pelk"), QStringLiteral("/gone/build"),
         installed},
        {"no build folder", QStringLiteral("/usr/bin/pelk"), QString(), QStringLiteral("/usr/bin/pelk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutostartLoginItemService::entryProgram(c.running, c.buildFolder, installed).toStdString(),
                  c.expected.toStdString());
    }
}

// The build folder is the one CMake marks with its cache, found from the
// program's own place.
TEST(AutostartEntryProgramTest, TheBuildFolderIsTheNearestAboveTheProgramWithCMakesCache)
{
    TempDir folder;
    std::filesystem::create_directories(folder / "build/tests/bin");
    std::filesystem::create_directories(folder / "install/bin");
    // The file is empty because its presence is what marks the folder, not its content.
    writeFile(folder / "build/CMakeCache.txt", "");
    // A file named like the cache but a folder marks nothing.
    std::filesystem::create_directories(folder / "install/CMakeCache.txt");
    const QString root = QString::fromStdString(folder.path().string());
    // The programs named here need not exist, as the search goes upwards through the folders of
    // the path. From build/tests/bin/AppTests it passes bin and tests before it reaches build.
    const struct {
        const char* name;
        QString program;
        QString expected;
    } cases[] = {
        {"the build's pelk", root + QStringLiteral("/build/app/pelk"), root + QStringLiteral("/build")},
        {"a test program deeper in it", root + QStringLiteral("/build/tests/bin/AppTests"),
         root + QStringLiteral("/build")},
        {"a program outside any", root + QStringLiteral("/install/bin/pelk"), QString()},
        {"an installed pelk", QStringLiteral("/usr/bin/pelk"), QString()},
        {"a path that is not absolute", QStringLiteral("build/app/pelk"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides become standard strings, so a null QString and an empty one compare as equal
        // when no build folder is found.
        EXPECT_EQ(AutostartLoginItemService::buildFolderOf(c.program).toStdString(), c.expected.toStdString());
    }
}

TEST(AutostartEntryProgramTest, ThisBuildsProgramsStartTheInstalledPelk)
{
    // The test program itself lies in the build folder, as `make run`'s pelk does.
    const QString running = QCoreApplication::applicationFilePath();
    // Neither the build folder nor the installed program is passed, so the service's own defaults
    // are tested here, against the real place of the test program.
    const QString program = AutostartLoginItemService::entryProgram(running);
    EXPECT_NE(program, running);
    // Only the end of the path is checked, because the install prefix depends on how the build was
    // configured.
    EXPECT_TRUE(program.endsWith(QStringLiteral("/bin/pelk"))) << program.toStdString();
    EXPECT_TRUE(QFileInfo(program).isAbsolute()) << program.toStdString();
}

} // namespace autostartLoginItemServiceTest
