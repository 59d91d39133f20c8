/*
 * Checks how file reads that may block are waited for. A read is started once on a pool or queue,
 * and callers then ask for its value with a timeout and a cancellation test. Giving up ends only
 * that caller's wait: the work continues, and its result or error is stored for later calls.
 * Latches hold the work back, so the tests decide when a read can finish.
 */
#include "core/Backup/BackupCloudFiles.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <atomic>
#include <latch>

namespace backupCloudFilesTest {

using namespace pelk;
using namespace pelk::test;
using BackupCloudFiles::Failure;
using BackupCloudFiles::Read;

namespace {

bool isDownloadFailure(const Error& e) { return e.is<Failure>(Failure::Code::download); }

} // namespace

// A missing file is not taken for a placeholder either, and asking to download a file that is
// already local succeeds.
TEST(BackupCloudFilesTest, LocalFilesAreNeverPlaceholders)
{
    TempDir tmp;
    writeFile(tmp / "file", "x");
    EXPECT_FALSE(BackupCloudFiles::isDataless(tmp / "file"));
    EXPECT_FALSE(BackupCloudFiles::isDataless(tmp / "missing"));
    EXPECT_OK(BackupCloudFiles::download(tmp / "file"));
    EXPECT_EQ(Failure::disconnected().description(), "backup destination is disconnected");
    EXPECT_EQ(Failure::download().description(), "cloud file could not be downloaded");
}

TEST(BackupCloudFilesTest, HeldReadGivesUpOnTimeAndIsCollectedLater)
{
    WorkerPool pool(1, "cloud-test");
    std::latch gate(1);
    auto read = Read<int>::start(pool, [&]() -> Result<int> {
        gate.wait();
        return 42;
    });

    // Out of time at once; a cancellation seen first wins.
    const auto late = read->value(0, [] { return false; });
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(isDownloadFailure(late.error()));
    const auto cancelled = read->value(0, [] { return true; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error()));

    // A cancellation that comes while waiting ends the wait.
    std::atomic<int> polls = 0;
    // The callback answers false twice and true on the third poll, so the wait ends long before
    // its 60 seconds. The read itself is still unfinished afterwards, as the latch is closed.
    const auto stopped = read->value(60, [&] { return ++polls >= 3; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_TRUE(isCancellation(stopped.error()));
    EXPECT_FALSE(read->isFinished());

    gate.count_down();
    // This is the same read that three callers have given up on; none of them used it up or
    // stopped it.
    const auto value = read->value(60);
    ASSERT_OK(value);
    EXPECT_EQ(*value, 42);
    // A stored result is returned to a caller who is cancelled and late.
    const auto again = read->value(0, [] { return true; });
    ASSERT_OK(again);
    EXPECT_EQ(*again, 42);
    // The latch is destroyed before the pool, being declared after it, so no work may still be
    // running when the test returns.
    pool.waitUntilIdle();
}

TEST(BackupCloudFilesTest, AStoredErrorComesBackEveryTime)
{
    SerialQueue queue("cloud-test");
    std::latch gate(1);
    auto read = Read<void>::start(queue, [&]() -> Status {
        gate.wait();
        return posixError(EIO, "read", "/cloud/file");
    });
    gate.count_down();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Round 0 waits for the error, round 1 has no time left, and round 2 is also cancelled.
        // All three must give EIO, since a stored error takes precedence over timeout and
        // cancellation just as a stored value does.
        const Status outcome = read->value(i == 0 ? 60 : 0, [&] { return i == 2; });
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(posixCode(outcome.error()), EIO);
    }
}

} // namespace backupCloudFilesTest
