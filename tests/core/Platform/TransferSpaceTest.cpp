/*
 * Checks the disk space test made before a transfer, from picking the figure to trust, through
 * comparing it with the need, to adding up the size of a tree. Most of the tests of the comparison
 * pass in a probe from a fake volume, so the outcome depends on set figures and not on the
 * machine's disk. The probe also notes the path it was handed, which shows where a question about
 * a missing destination ends up. One test leaves the fake out and asks the real volume, so it can
 * only check bounds.
 */
#include "core/Platform/TransferSpace.h"
#include "tests/doubles/TestSupport.h"

#include <limits>
#include <sys/statvfs.h>

namespace transferSpaceTest {

using namespace pelk;

namespace {

// A volume double that reports fixed figures and remembers what it was asked.
struct FakeVolume {
    std::optional<TransferSpace::VolumeCapacity> capacity;
    std::filesystem::path asked;
    TransferSpace::CapacityProbe probe()
    {
        // The probe holds a pointer to this object and reads the capacity when called, so the
        // volume must outlive it, and a capacity set later still counts.
        return [this](const std::filesystem::path& path) {
            asked = path;
            return capacity;
        };
    }
};

} // namespace

TEST(TransferSpaceTest, UsableBytesPrefersAPositiveImportantCapacity)
{
    // An important figure of zero or less counts as no answer: 0 with 5000000 gives 5000000, while
    // -1 with nothing beside it gives nothing, not -1.
    struct Case {
        std::optional<std::int64_t> important, available, expected;
    } cases[] = {
        {10, 3, 10},
        {std::nullopt, 3, 3},
        {0, 5000000, 5000000},
        {-1, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.important) + " " + testing::PrintToString(c.available));
        EXPECT_EQ(TransferSpace::usableBytes(c.important, c.available), c.expected);
    }
}

TEST(TransferSpaceTest, RequireComparesWithTheUsableCount)
{
    test::TempDir dir;
    FakeVolume volume;
    // With important at 0 the comparison falls to the available 5000000. A need equal to it
    // passes, and 5000001, one byte more, is the first to fail.
    volume.capacity = TransferSpace::VolumeCapacity{0, 5000000};
    struct Case {
        std::int64_t required;
        bool passes;
    } cases[] = {{4000000, true}, {5000000, true}, {5000001, false}, {6000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        const Status s = TransferSpace::require(c.required, dir.path(), volume.probe());
        ASSERT_EQ(s.ok(), c.passes);
        if (!c.passes) {
            const auto* e = s.error().as<TransferSpaceError>();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->code, TransferSpaceError::Code::insufficient);
            EXPECT_EQ(e->required, c.required);
            EXPECT_EQ(e->available, 5000000);
        }
    }
    const Status s = TransferSpace::require(6000000, dir.path(), volume.probe());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().description(),
              "not enough disk space: need 6000000 bytes for staging; 5000000 bytes available");
}

TEST(TransferSpaceTest, VolumeThatCannotBeAskedNeverBlocks)
{
    test::TempDir dir;
    // Two ways of not knowing: this volume gives no capacity at all, the next one a capacity with
    // neither figure set. Even the largest need passes both, as there is nothing to compare it
    // with.
    FakeVolume silent;
    EXPECT_OK(TransferSpace::require(std::numeric_limits<std::int64_t>::max(), dir.path(), silent.probe()));
    FakeVolume empty;
    empty.capacity = TransferSpace::VolumeCapacity{};
    EXPECT_OK(TransferSpace::require(std::numeric_limits<std::int64_t>::max(), dir.path(), empty.probe()));
}

TEST(TransferSpaceTest, RequireAsksTheNearestExistingAncestor)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir / "existing");
    FakeVolume volume;
    volume.capacity = TransferSpace::VolumeCapacity{std::nullopt, 100};

    // Three levels are missing here, so the question climbs to the folder that exists. An existing
    // path is asked about as it is, and one with no existing folder of its own ends at the root.
    ASSERT_OK(TransferSpace::require(1, dir / "existing" / "a" / "b" / "c.blob", volume.probe()));
    EXPECT_EQ(volume.asked, dir / "existing");
    ASSERT_OK(TransferSpace::require(1, dir / "existing", volume.probe()));
    EXPECT_EQ(volume.asked, dir / "existing");
    ASSERT_OK(TransferSpace::require(1, "/pelk-no-such-root-folder/x/y", volume.probe()));
    EXPECT_EQ(volume.asked, "/");
}

TEST(TransferSpaceTest, RealVolumeReportsItsFreeBytes)
{
    test::TempDir dir;
    auto capacity = TransferSpace::volumeCapacity(dir.path());
    ASSERT_TRUE(capacity.has_value());
    EXPECT_FALSE(capacity->important.has_value());
    ASSERT_TRUE(capacity->available.has_value());
    EXPECT_GT(*capacity->available, 0);

    // Without a probe argument the real volume is asked, again for a path not made yet.
    EXPECT_OK(TransferSpace::require(0, dir / "new" / "file"));
    const Status s = TransferSpace::require(std::numeric_limits<std::int64_t>::max(), dir / "new" / "file");
    ASSERT_FALSE(s.ok());
    const auto* e = s.error().as<TransferSpaceError>();
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->available, 0);
}

TEST(TransferSpaceTest, AllocatedCopyBytesSumsRegularFilesOnly)
{
    test::TempDir dir;
    const auto tree = dir / "tree";
    std::filesystem::create_directories(tree / "empty");
    std::filesystem::create_directories(tree / "nested");
    test::writeFile(tree / "file", std::string(100, 'a'));
    test::writeFile(tree / ".hidden", std::string(20, 'b'));
    test::writeFile(tree / "nested" / "deep", std::string(7, 'c'));
    test::writeFile(dir / "big", std::string(1 << 20, 'd'));
    std::filesystem::create_directories(dir / "outside");
    test::writeFile(dir / "outside" / "more", std::string(1000, 'e'));
    std::filesystem::create_symlink(dir / "big", tree / "link");
    std::filesystem::create_directory_symlink(dir / "outside", tree / "folder-link");

    // 100 + 20 + 7 = 127: hidden and nested files count, empty folders add nothing. Following the
    // links would add 1048576 bytes from the file and 1000 from the folder.
    EXPECT_EQ(TransferSpace::allocatedCopyBytes(tree), 127);
    EXPECT_EQ(TransferSpace::allocatedCopyBytes(dir / "missing"), 0);
    // The argument has to be a folder: a plain file gives 0, although this one holds 100 bytes.
    EXPECT_EQ(TransferSpace::allocatedCopyBytes(tree / "file"), 0);
}

} // namespace transferSpaceTest
