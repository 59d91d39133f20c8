/*
 * Checks how an offsite backup folder is chosen, stored, reached again and given up, using real
 * directories under a temporary root and a fake table of mounted disks. Each fixture test obtains
 * its object from make(), and what add() stores passes from one object to the next through the
 * shared defaults. The usual path is probe() to try a folder, add() to record it, destination() to
 * resolve it again, and remove() to forget it. Ledger clean-up runs on a destination's own queue,
 * so a test must wait for that queue before looking at the disk. The last two tests cover the
 * static helpers on plain values.
 */
#include "app/Services/Backup/OffsiteBackup.h"

#include "app/Design/Strings.h"
#include "core/Backup/BackupFolder.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::test::offsiteBackupTest {
namespace {

namespace fs = std::filesystem;

class OffsiteBackupTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};

    void SetUp() override
    {
        fs::create_directories(drawer);
        // The mount point starts as an ordinary directory. It stands for a disk once
        // volumes.mount() names one, which lets a test unplug the disk while the path still
        // exists.
        fs::create_directories(mountPoint);
    }

    // Each call builds a new object over the same defaults, volumes and registry, so calling it a
    // second time plays the part of the next launch.
    std::unique_ptr<OffsiteBackup> make()
    {
        return std::make_unique<OffsiteBackup>(
            OffsiteBackup::Services{.defaults = defaults, .volumes = volumes, .registry = registry, .clock = clock},
            strings, "drawer-account", drawer, writer);
    }

    // Waits for what the folder's queue was given so far.
    void drain(const fs::path& folder)
    {
        // A folder without a destination has no queue to wait for. Otherwise the empty task lines
        // up behind the earlier ones, and its return shows that they have finished.
        if (auto destination = registry.existing(BackupFolder(folder, writer)))
            destination->serially([] { return 0; });
    }

    // Must stay first: drawer and mountPoint are initialised from it, and members are built in
    // declaration order. For the same reason mainQueue has to come before registry.
    TempDir dir;
    fs::path drawer = dir / "home/pelk/pelk";
    fs::path mountPoint = dir / "mnt/backup";
    Uuid writer = Uuid::random();
    MemoryDefaults defaults;
    // Decides which disk a path belongs to, while the files and inodes beneath it are real.
    FakeVolumes volumes;
    ManualMainQueue mainQueue;
    BackupDestination::Registry registry{mainQueue};
    ManualClock clock;
};

TEST_F(OffsiteBackupTest, AStaticMountPointWithoutItsDiskIsDisconnected)
{
    volumes.mount(mountPoint, "ext4", "/dev/sdb1", "DISK-A");
    const fs::path folder = mountPoint / "Backups";
    fs::create_directories(folder);
    auto offsite = make();
    ASSERT_OK(offsite->add(folder));
    // Every stage below calls destination() again after changing the disks and before it reads
    // connection().
    auto destination = offsite->destination();
    ASSERT_TRUE(destination);
    EXPECT_EQ(offsite->connection(), OffsiteBackup::Connection::connected);
    EXPECT_TRUE(destination->isAvailable());
    EXPECT_EQ(offsite->record()->volumePath, mountPoint.string());

    // Unplugged: the mount point stays a directory on the system disk, with
    // a folder of the same name that is not the chosen one.
    volumes.unmount(mountPoint);
    fs::rename(folder, mountPoint / "chosen"); // kept, so the new folder gets another inode
    fs::create_directories(folder);
    // Copied after the folders are swapped but before destination() runs, so a rewrite of the
    // record during that call would show up in the comparison.
    const OffsiteBackup::Record before = *offsite->record();
    destination = offsite->destination();
    EXPECT_EQ(offsite->connection(), OffsiteBackup::Connection::disconnected);
    EXPECT_FALSE(destination->isAvailable());
    EXPECT_EQ(*offsite->record(), before) << "a stale bookmark is never refreshed onto another volume";

    // Another disk at the same mount point is not the chosen one either.
    volumes.mount(mountPoint, "ext4", "/dev/sdc1", "DISK-B");
    // Path and file system match the first mount and only the device and disk identifier differ,
    // so a matching mount path is not enough to connect.
    destination = offsite->destination();
    EXPECT_EQ(offsite->connection(), OffsiteBackup::Connection::disconnected);
    EXPECT_FALSE(destination->isAvailable());
    EXPECT_EQ(*offsite->record(), before);

    // The chosen disk back, under another device name: connected, and the
    // replaced folder is recorded under the same id.
    volumes.unmount(mountPoint);
    // DISK-A moves from /dev/sdb1 to /dev/sdd1 and still counts as the chosen disk, because the
    // identifier decides and not the device name.
    volumes.mount(mountPoint, "ext4", "/dev/sdd1", "DISK-A");
    destination = offsite->destination();
    EXPECT_EQ(offsite->connection(), OffsiteBackup::Connection::connected);
    EXPECT_TRUE(destination->isAvailable());
    // The id has to survive the refresh because the ledger's file name is built from it; a new id
    // would point at a different ledger.
    EXPECT_EQ(offsite->record()->id, before.id);
    EXPECT_NE(offsite->record()->source, before.source);

    // The folder gone from a mounted disk: invalid.
    fs::remove_all(folder);
    // The originally chosen directory still exists as "chosen", but the record now follows the
    // replacement, so removing that one makes the choice invalid. With the disk mounted the answer
    // is invalid, not disconnected.
    destination = offsite->destination();
    EXPECT_EQ(offsite->connection(), OffsiteBackup::Connection::invalid);
    EXPECT_FALSE(destination->isAvailable());
}

TEST_F(OffsiteBackupTest, WithoutAWriterIdItIsUnavailableAndTakesNoFolder)
{
    volumes.mount(mountPoint, "ext4", "/dev/sdb1", "DISK-A");
    const fs::path chosen = mountPoint / "Backups";
    fs::create_directories(chosen);
    // This object lives for one statement; what it leaves behind is the stored choice in defaults.
    ASSERT_OK(make()->add(chosen));

    OffsiteBackup unavailable(
        OffsiteBackup::Services{.defaults = defaults, .volumes = volumes, .registry = registry, .clock = clock},
        strings, "drawer-account", drawer, std::nullopt);
    EXPECT_FALSE(unavailable.isAvailable());
    EXPECT_FALSE(unavailable.record()) << "a stored folder needs the writer to be reached";
    EXPECT_FALSE(unavailable.destination());
    EXPECT_FALSE(unavailable.probe(chosen, dir / "container").ok());
    EXPECT_FALSE(unavailable.add(chosen).ok());
    // Without a writer, remove() must leave the stored choice alone, as the last check in this
    // test confirms.
    unavailable.remove();
    EXPECT_FALSE(fs::exists(chosen / "pelk Backups")) << "nothing made in the folder";
    EXPECT_TRUE(make()->record()) << "the stored choice waits for a launch that reads the writer";
}

TEST_F(OffsiteBackupTest, TheRecordSurvivesALaunchAndASecondAddDropsTheFirstLedger)
{
    const fs::path first = dir / "first", second = dir / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    auto offsite = make();
    ASSERT_OK(offsite->add(first));
    const OffsiteBackup::Record record = *offsite->record();
    EXPECT_EQ(record.name, "first");
    EXPECT_EQ(make()->record(), record) << "read back at the next launch";

    // The ledgers sit beside the drawer, not in the backup folder. The name joins writer and
    // record id in upper case, so each choice of folder gets its own file.
    const fs::path firstLedger = offsite->ledger(record.id);
    EXPECT_EQ(firstLedger,
              dir / "home/pelk/pelk Backup Ledgers" / (writer.upper() + "-" + record.id.upper() + ".json"));
    fs::create_directories(firstLedger.parent_path());
    std::ofstream(firstLedger) << "{}";

    // Stands in for folders made by an earlier probe. A successful add() has to empty the list,
    // since those folders are now in use and discardValidation() would delete what it still names.
    offsite->validationDirectories = {second / "pelk Backups"};
    ASSERT_OK(offsite->add(second));
    // The old ledger is deleted on the first folder's queue, so checking without this wait could
    // still find the file.
    drain(first);
    EXPECT_FALSE(fs::exists(firstLedger));
    EXPECT_NE(offsite->record()->id, record.id);
    EXPECT_NE(offsite->ledger(offsite->record()->id), firstLedger);
    EXPECT_TRUE(offsite->validationDirectories.empty());

    offsite->remove();
    EXPECT_FALSE(offsite->record());
    EXPECT_FALSE(defaults.isStored(QString::fromStdString(offsite->defaultsKey())));
    EXPECT_FALSE(offsite->destination());
}

TEST_F(OffsiteBackupTest, RecordJsonRoundTripsAndASourceNeedsExactlyOneCase)
{
    // The half second in addedAt makes the round trip fail if the encoding drops fractions.
    OffsiteBackup::Record record{.id = Uuid::random(),
                                 .source = {OffsiteBackup::Source::Kind::bookmark, Bytes{1, 2, 3}, {}},
                                 .name = "B",
                                 .path = "/media/disk/B",
                                 .volumePath = "/media/disk",
                                 .addedAt = Date::fromReference(700'000'000.5)};
    auto decoded = OffsiteBackup::Record::decode(record.encoded());
    ASSERT_OK(decoded);
    EXPECT_EQ(*decoded, record);
    record.source = {OffsiteBackup::Source::Kind::ubiquityContainer, {}, "iCloud.co.brenvale.pelk"};
    decoded = OffsiteBackup::Record::decode(record.encoded());
    ASSERT_OK(decoded);
    EXPECT_EQ(*decoded, record);

    // One source has no key and the other has two; both must give the same error. The other fields
    // are valid, so the source alone causes the failure.
    for (const char* source : {R"({})", R"({"bookmark":{"_0":"AQID"},"ubiquityContainer":{"_0":"x"}})"}) {
        SCOPED_TRACE(source);
        const std::string json = std::string(R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","source":)") + source
                                 + R"(,"name":"B","path":"/B","volumePath":"/","addedAt":1})";
        auto failed = OffsiteBackup::Record::decode(json);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().description(), "Invalid number of keys found, expected one.");
    }
}

TEST_F(OffsiteBackupTest, ProbeMakesTheWriterFolderAndLeavesNoTestFile)
{
    auto offsite = make();
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    auto probe = offsite->probe(fresh, dir / "container");
    ASSERT_OK(probe);
    const fs::path writerFolder = fresh / "pelk Backups" / writer.upper();
    // The parent is listed before the writer's folder, and both are reported because neither
    // existed.
    EXPECT_EQ(probe->made, (std::vector<fs::path>{fresh / "pelk Backups", writerFolder}));
    EXPECT_TRUE(probe->warnsSameVolume) << "the drawer's own disk";
    EXPECT_TRUE(fs::is_empty(writerFolder)) << "the test file is gone";

    auto again = offsite->probe(fresh, dir / "container");
    ASSERT_OK(again);
    // Folders that were already there are not reported, so discarding this probe's result would
    // not delete an earlier one's folders.
    EXPECT_TRUE(again->made.empty());

    // On another disk, or in cloud storage, there is nothing to warn about.
    volumes.mount(mountPoint, "ext4", "/dev/sdb1", "DISK-A");
    auto elsewhere = offsite->probe(mountPoint, dir / "container");
    ASSERT_OK(elsewhere);
    EXPECT_FALSE(elsewhere->warnsSameVolume);
    // This path lies on the same disk as the drawer, so the missing warning comes from its place
    // under CloudStorage.
    const fs::path cloud = dir / "Library/CloudStorage/GoogleDrive-me/My Drive";
    fs::create_directories(cloud);
    auto synced = offsite->probe(cloud, dir / "container");
    ASSERT_OK(synced);
    EXPECT_FALSE(synced->warnsSameVolume);

    offsite->validationDirectories = elsewhere->made;
    offsite->discardValidation();
    EXPECT_FALSE(fs::exists(mountPoint / "pelk Backups"));
}

TEST_F(OffsiteBackupTest, ProbeRefusesForbiddenPlacesBeforeMakingAnything)
{
    auto offsite = make();
    const fs::path container = dir / "container";
    // These directories must exist, or a refusal might come from a missing folder and not from the
    // forbidden location.
    fs::create_directories(container / "inner");
    fs::create_directories(drawer / "attachments");
    // Covers the drawer, a folder inside it, the folder that holds it, the container and a folder
    // inside that.
    for (const fs::path& place :
         {drawer, drawer / "attachments", drawer.parent_path(), container, container / "inner"}) {
        SCOPED_TRACE(place.string());
        auto probe = offsite->probe(place, container);
        ASSERT_FALSE(probe);
        EXPECT_TRUE(probe.error().is<OffsiteBackup::LocationError>());
        EXPECT_FALSE(fs::exists(place / "pelk Backups"));
    }
    EXPECT_EQ(OffsiteBackup::LocationError::forbidden(strings).description(),
              strings.say("offsiteForbidden").toStdString());
}

TEST_F(OffsiteBackupTest, AFailingProbeLeavesNothingBehind)
{
    // Root may write despite mode 0555, so the probe would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    auto offsite = make();
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
    auto probe = offsite->probe(locked, dir / "container");
    ::chmod(locked.c_str(), 0755);
    // Write permission is restored before this line because a failed ASSERT leaves the test at
    // once.
    ASSERT_FALSE(probe);
    EXPECT_TRUE(OffsiteBackup::isDenied(probe.error()));
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST(OffsiteBackupStaticsTest, DisplayNames)
{
    // A volume of "/" adds no prefix, while "/Volumes/Disk" puts "Disk" in front. For Google Drive
    // the account suffix and the "My Drive" level are dropped. When the chosen folder is itself
    // the volume or service root, the name appears once, as "Disk" and not "Disk › Disk".
    const struct {
        const char* path;
        const char* volume;
        const char* expected;
    } cases[] = {
        {"/home/u/Library/Mobile Documents/com~apple~CloudDocs/Backups", "/", "Backups"},
        {"/home/u/Library/CloudStorage/GoogleDrive-account/My Drive/B", "/", "Google Drive \u203A B"},
        {"/home/u/Library/CloudStorage/Dropbox", "/", "Dropbox"},
        {"/home/u/com~apple~CloudDocs/B", "/", "B"},
        {"/Volumes/Disk/B", "/Volumes/Disk", "Disk \u203A B"},
        {"/Volumes/Disk", "/Volumes/Disk", "Disk"},
        {"/home/u/Backups", "/", "Backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OffsiteBackup::displayName(c.path, c.volume), c.expected);
    }
}

TEST(OffsiteBackupStaticsTest, InsideAndDenied)
{
    EXPECT_TRUE(OffsiteBackup::isInside("/a/b", {"/x", "/a/b"}));
    EXPECT_TRUE(OffsiteBackup::isInside("/a/b/c", {"/a/b"}));
    // Whole path components are compared: "/a/bc" begins with the text "/a/b" but is a sibling of
    // it. A parent is not inside its child either, so the refusal of the drawer's parent does not
    // follow from this check on the drawer alone.
    EXPECT_FALSE(OffsiteBackup::isInside("/a/bc", {"/a/b"}));
    EXPECT_FALSE(OffsiteBackup::isInside("/a", {"/a/b"}));

    // Missing permission and read-only media count as denied; a missing file or a full disk does
    // not. In the last row the outer code says nothing useful, so the answer has to come from the
    // underlying EACCES.
    const struct {
        const char* name;
        Error error;
        bool denied;
    } cases[] = {
        {"EACCES", posixError(EACCES, "open"), true},
        {"EPERM", posixError(EPERM, "open"), true},
        {"EROFS", posixError(EROFS, "open"), true},
        {"ENOENT", posixError(ENOENT, "open"), false},
        {"no write permission", FileError(FileError::Code::fileWriteNoPermission), true},
        {"read-only volume", FileError(FileError::Code::fileWriteVolumeReadOnly), true},
        {"out of space", FileError(FileError::Code::fileWriteOutOfSpace), false},
        {"underlying EACCES", Error(FileError(FileError::Code::fileWriteUnknown), posixError(EACCES, "open")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OffsiteBackup::isDenied(c.error), c.denied);
    }
}

} // namespace
} // namespace pelk::test::offsiteBackupTest
