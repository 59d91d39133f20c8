/*
 * Checks how mounts are read and how a remembered folder is judged against them later. Text in the
 * mountinfo format is parsed into entries, an entry yields a volume identity, and a record ties a
 * folder to its volume's identity so that its standing can be asked again after mounts change. The
 * parsing and lookup tests read a fixed table, one test uses the running system, and the last two
 * change a fake set of mounts step by step.
 */
#include "core/Platform/FileTree.h"
#include "core/Platform/Volumes.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/TestSupport.h"

namespace volumesTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// The first two tests count on this table's row order and its six readable entries, so an edit to
// it has to be matched in both.
fs::path fixture() { return fs::path(PELK_TEST_DATA_DIR) / "volumes/mountinfo"; }

} // namespace

TEST(VolumesTest, ParsesMountInfoLines)
{
    const std::vector<MountEntry> table = parseMountInfo(readFile(fixture()));
    ASSERT_EQ(table.size(), 6u); // the garbage line is skipped
    const struct {
        std::size_t index;
        std::uint64_t id;
        unsigned major, minor;
        const char* root;
        const char* point;
        const char* type;
        const char* source;
    } cases[] = {
        {0, 22, 8, 2, "/", "/", "ext4", "/dev/sda2"},
        {2, 61, 8, 17, "/", "/media/user/My Disk", "vfat", "/dev/sdb1"},  // "\040", optional fields
        {3, 62, 8, 2, "/srv/backups", "/mnt/bound", "ext4", "/dev/sda2"}, // a bind mount, none
        {4, 63, 0, 55, "/", "/home/user/Cloud\tDrive", "fuse.rclone", "remote:"},
        {5, 64, 0, 56, "/", "/mnt/back\\slash", "tmpfs", "tmp fs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const MountEntry& e = table[c.index];
        EXPECT_EQ(e.id, c.id);
        // Entry 22 is the root mount, whose parent is 1; the other rows checked all hang directly
        // under it.
        EXPECT_EQ(e.parentId, c.id == 22 ? 1u : 22u);
        EXPECT_EQ(e.major, c.major);
        EXPECT_EQ(e.minor, c.minor);
        EXPECT_EQ(e.root, c.root);
        EXPECT_EQ(e.mountPoint, fs::path(c.point));
        EXPECT_EQ(e.fsType, c.type);
        EXPECT_EQ(e.source, c.source);
    }
    EXPECT_TRUE(parseMountInfo("").empty());
    // The minor number is not a number here, so the whole line is dropped and no entry with a
    // made-up device comes out.
    EXPECT_TRUE(parseMountInfo("1 2 8:x / / rw - ext4 /dev/a rw\n").empty());
}

TEST(VolumesTest, SystemVolumesReadTheirTablesAndFindUuids)
{
    TempDir tmp;
    fs::create_directories(tmp / "by-uuid");
    // The system's links are relative ("../../sdb1").
    fs::create_symlink(fs::relative("/dev/sdb1", tmp / "by-uuid"), tmp / "by-uuid/ABCD-1234");
    // A second link to a different device makes the lookup go by where a link leads, not by
    // whichever link it finds.
    fs::create_symlink("/dev/no-such-disk", tmp / "by-uuid/FFFF-0000");
    const SystemVolumes volumes(fixture(), tmp / "by-uuid");
    EXPECT_TRUE(volumes.isMounted("/media/user/My Disk"));
    // A trailing slash makes no difference, but a folder that merely contains a mount point is not
    // mounted itself.
    EXPECT_TRUE(volumes.isMounted("/media/user/My Disk/"));
    EXPECT_FALSE(volumes.isMounted("/media/user"));
    const std::vector<MountEntry> table = volumes.mountTable();
    ASSERT_EQ(table.size(), 6u);
    // The entry's source, /dev/sdb1, selects the link whose target is that device, and the link's
    // name becomes the UUID. Type and source come from the entry.
    EXPECT_EQ(volumes.identity(table[2]), (VolumeIdentity{"ABCD-1234", "vfat", "/dev/sdb1"}));
    EXPECT_EQ(volumes.identity(table[4]), (VolumeIdentity{"", "fuse.rclone", "remote:"}));

    // No table at all: the root is still mounted.
    const SystemVolumes empty(tmp / "no-mountinfo", tmp / "no-links");
    EXPECT_TRUE(empty.isMounted("/"));
    EXPECT_FALSE(empty.isMounted("/proc"));
}

TEST(VolumesTest, TheRunningSystemPlacesAFolderOnItsMount)
{
    TempDir tmp;
    const SystemVolumes volumes;
    EXPECT_TRUE(volumes.isMounted("/"));
    EXPECT_TRUE(volumes.isMounted("/proc"));
    const Volume volume = volumes.volume(tmp / "not-yet/made");
    // Mount points are real paths, so the temporary folder is resolved first; a link on the way to
    // it would spoil the prefix comparison below.
    const fs::path real = fs::canonical(tmp.path());
    // Finding the mount point at position 0 means the real path begins with it.
    EXPECT_EQ(real.string().rfind(volume.mountPoint.string(), 0), 0u) << volume.mountPoint;
    EXPECT_TRUE(volumes.isMounted(volume.mountPoint));
    EXPECT_EQ(volumes.volume("/proc/self").mountPoint, fs::path("/proc"));

    const auto record = volumes.record(tmp.path());
    ASSERT_OK(record);
    EXPECT_EQ(record->path, real);
    EXPECT_EQ(volumes.standing(*record), VolumeStanding::connected);
    writeFile(tmp / "file", "");
    // Only an existing folder can be recorded: a file and a missing path are both refused.
    EXPECT_FALSE(volumes.record(tmp / "file").ok());
    EXPECT_FALSE(volumes.record(tmp / "missing").ok());
}

TEST(VolumesTest, StandingOfARememberedFolder)
{
    TempDir tmp;
    // Resolved up front, because the record is expected to give the volume's path in exactly this
    // form.
    const fs::path disk = fs::canonical(tmp.path()) / "disk";
    fs::create_directories(disk / "backups");
    FakeVolumes volumes;
    volumes.mount(disk, "ext4", "/dev/sdb1", std::string("UUID-1"));
    // Taken once, before any change; every step below is judged against this same record.
    const auto record = volumes.record(disk / "backups");
    ASSERT_OK(record);
    EXPECT_EQ(record->volumePath, disk);
    EXPECT_EQ(record->identity, (VolumeIdentity{"UUID-1", "ext4", "/dev/sdb1"}));
    EXPECT_EQ(volumes.standing(*record), VolumeStanding::connected);
    EXPECT_TRUE(volumes.isAvailable(*record));

    struct Step {
        const char* title;
        std::function<void()> change;
        VolumeStanding expected;
    };
    // The steps build on each other, so their order matters. The folder is not removed before the
    // sixth, so the earlier disconnected results come from the mounts alone. The UUID decides over
    // the device name: UUID-2 on the same /dev/sdb1 is another disk, while UUID-1 on /dev/sdc1 is
    // the old one back.
    const std::vector<Step> steps = {
        {"ejected: unmounted first", [&] { volumes.unmount(disk); }, VolumeStanding::disconnected},
        {"another disk at the mount point", [&] { volumes.mount(disk, "ext4", "/dev/sdb1", std::string("UUID-2")); },
         VolumeStanding::disconnected},
        {"the disk back under another device name",
         [&] { volumes.unmount(disk), volumes.mount(disk, "ext4", "/dev/sdc1", std::string("UUID-1")); },
         VolumeStanding::connected},
        {"something mounted over the folder", [&] { volumes.mount(disk / "backups", "tmpfs", "tmpfs"); },
         VolumeStanding::disconnected},
        {"and gone again", [&] { volumes.unmount(disk / "backups"); }, VolumeStanding::connected},
        {"folder removed", [&] { fs::remove(disk / "backups"); }, VolumeStanding::invalid},
        {"a file in its place", [&] { writeFile(disk / "backups", ""); }, VolumeStanding::invalid},
        {"a link in its place",
         [&] {
             // The step before left a file under this name, which has to go before the link can be
             // made. The link leads to a real folder on the same volume and is still invalid.
             fs::remove(disk / "backups");
             fs::create_directories(disk / "real");
             fs::create_directory_symlink(disk / "real", disk / "backups");
         },
         VolumeStanding::invalid},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        step.change();
        EXPECT_EQ(volumes.standing(*record), step.expected);
        // Available means connected and nothing else; disconnected and invalid both give false.
        EXPECT_EQ(volumes.isAvailable(*record), step.expected == VolumeStanding::connected);
    }
}

TEST(VolumesTest, TheMountIdOutranksTheLongestPrefix)
{
    TempDir tmp;
    const fs::path base = fs::canonical(tmp.path());
    fs::create_directories(base / "disk");
    fs::create_directories(base / "bound");
    FakeVolumes volumes;
    const std::uint64_t disk = volumes.mount(base / "disk", "ext4", "/dev/sdb1");
    // With no mount id set for it, the path is placed by prefix, and only the root's mount point
    // matches.
    EXPECT_EQ(volumes.volume(base / "bound/new").mountPoint, fs::path("/"));
    // A path not made yet answers with its nearest existing folder's mount.
    volumes.setMountId(base / "bound", disk);
    // Once the folder carries the disk's mount id, that answer wins, although the path does not
    // lie under the disk's mount point.
    EXPECT_EQ(volumes.volume(base / "bound/new/deeper").mountPoint, base / "disk");
    EXPECT_EQ(volumes.volume(base / "disk/x").mountPoint, base / "disk");
    EXPECT_EQ(volumes.volume(base / "diskette").mountPoint, fs::path("/")); // whole components only
}

} // namespace volumesTest
