/*
 * Tests the per-folder bookkeeping of source connections: a registry maps each spelling of a
 * folder to one shared object, and that object hands out counted admissions. An admission counts
 * until it is released or dropped. closeAndDrain refuses new admissions and waits for the count to
 * reach zero: on success the folder stays closed until reopen, on failure it is open again. The
 * tests also cover releases from several threads and the lock that lets one opening run at a time.
 */
#include "core/Database/SourceConnections.h"
#include "core/Platform/Uuid.h"
#include "tests/doubles/TestSupport.h"

#include <atomic>
#include <thread>

namespace sourceConnectionsTest {

using namespace pelk;

namespace {

// A folder of its own per test, so tests in one process never share state.
std::filesystem::path uniqueFolder()
{
    // The folder is never created, so the tests work on the path alone. The last component is
    // fixed as "pelk", which lets a test rebuild the same folder from its parent.
    return std::filesystem::path("/nonexistent/pelk-admission") / Uuid::random().upper() / "pelk";
}

} // namespace

TEST(SourceConnectionsTest, FolderWrittenDifferentlySharesOneInstance)
{
    const SourceConnections::Registry registry;
    const std::filesystem::path folder = uniqueFolder();
    auto a = registry.forFolder(folder);
    EXPECT_EQ(registry.forFolder(folder.string() + "/"), a);
    EXPECT_EQ(registry.forFolder(folder.parent_path() / "." / "pelk"), a);
    EXPECT_EQ(registry.forFolder(folder / ".." / "pelk"), a);
    EXPECT_NE(registry.forFolder(folder.parent_path() / "other"), a);

    const std::filesystem::path cwd = std::filesystem::current_path();
    // A relative path is taken from the current directory, so it meets the absolute spelling of
    // the same folder, trailing slash or not.
    EXPECT_EQ(registry.forFolder(std::filesystem::path("rel") / "pelk"), registry.forFolder(cwd / "rel" / "pelk/"));

    // Registries are apart; copies of one share its table.
    EXPECT_NE(SourceConnections::Registry().forFolder(folder), a);
    const SourceConnections::Registry copy = registry;
    EXPECT_EQ(copy.forFolder(folder), a);
}

TEST(SourceConnectionsTest, DroppedAdmissionNoLongerBlocksADrain)
{
    // The registry is a temporary that is gone after this statement; the test keeps the folder's
    // object in use by itself.
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    {
        auto admission = connections->admit();
        ASSERT_TRUE(admission);
        EXPECT_EQ(connections->count(), 1);
    }
    EXPECT_EQ(connections->count(), 0);
    // With a count of zero there is nothing to wait for, so even a timeout of 0 succeeds.
    EXPECT_TRUE(connections->closeAndDrain(0));
}

TEST(SourceConnectionsTest, DrainedFolderRefusesAdmissionsUntilReopened)
{
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    auto admission = connections->admit();
    ASSERT_TRUE(admission);
    EXPECT_EQ(connections->count(), 1);
    admission->release();
    EXPECT_TRUE(admission->isReleased());
    EXPECT_EQ(connections->count(), 0);

    EXPECT_TRUE(connections->closeAndDrain(0));
    EXPECT_FALSE(connections->isOpen());
    // A closed folder answers with null instead of an admission, and the refused try must leave
    // the count at 0.
    EXPECT_EQ(connections->admit(), nullptr);
    EXPECT_EQ(connections->count(), 0);
    connections->reopen();
    auto again = connections->admit();
    ASSERT_TRUE(again);
    again->release();
}

TEST(SourceConnectionsTest, ZeroTimeoutWithAnOutstandingAdmissionFailsAndLeavesAdmissionsOpen)
{
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    auto held = connections->admit();
    ASSERT_TRUE(held);
    // A negative or NaN timeout gets the same answer as zero: the drain fails, admissions are open
    // again and the count is untouched.
    for (double timeout : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(timeout);
        EXPECT_FALSE(connections->closeAndDrain(timeout));
        EXPECT_TRUE(connections->isOpen());
        EXPECT_EQ(connections->count(), 1);
    }
    // A dropped admission releases itself; the held one still counts.
    connections->admit().reset();
    EXPECT_EQ(connections->count(), 1);
    EXPECT_FALSE(connections->closeAndDrain(0));
    held->release();
}

TEST(SourceConnectionsTest, ReleaseCountsOnceAndWakesAWaitingDrain)
{
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    auto first = connections->admit();
    auto second = connections->admit();
    ASSERT_TRUE(first && second);
    first->release();
    // The second release of one admission must change nothing: of two admissions one is left, not
    // zero.
    first->release();
    EXPECT_EQ(connections->count(), 1);

    // Stays -1 until the drain returns, then holds 1 for drained or 0 for timed out.
    std::atomic<int> outcome{-1};
    std::thread drainer([&] { outcome = connections->closeAndDrain(600) ? 1 : 0; });
    // Admissions refused means the drain has closed them and is waiting.
    while (connections->isOpen())
        std::this_thread::yield();
    EXPECT_EQ(connections->admit(), nullptr);
    // The second admission is still held, so the drain cannot have finished yet.
    EXPECT_EQ(outcome.load(), -1);
    second->release();
    drainer.join();
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(connections->count(), 0);
    EXPECT_FALSE(connections->isOpen());
    connections->reopen();
}

TEST(SourceConnectionsTest, ReleasesFromManyThreadsDrainToZero)
{
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    std::vector<std::shared_ptr<SourceConnections::Admission>> admissions;
    for (int i = 0; i < 64; ++i)
        admissions.push_back(connections->admit());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it. Steps of 4 keep the
        // threads apart: thread 0 releases 0, 4 to 60 and thread 3 releases 3, 7 to 63, 16 each.
        threads.emplace_back([&, t] {
            for (std::size_t i = static_cast<std::size_t>(t); i < admissions.size(); i += 4) {
                admissions[i]->release();
                admissions[i]->release();
            }
        });
    }
    // The drain runs while the threads may still be releasing. This is an EXPECT because leaving
    // the test here would destroy joinable threads, which ends the program.
    EXPECT_TRUE(connections->closeAndDrain(600));
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(connections->count(), 0);
    connections->reopen();
}

TEST(SourceConnectionsTest, OpeningLockAdmitsOneOpeningAtATime)
{
    auto connections = SourceConnections::Registry().forFolder(uniqueFolder());
    auto first = connections->tryOpeningLock();
    ASSERT_TRUE(first.owns_lock());
    std::atomic<bool> secondOwned{true};
    // The second try comes from another thread, since a plain std::mutex may not be tried again by
    // the thread that holds it. The flag starts as true, so reading false proves that the try ran
    // and failed.
    std::thread([&] { secondOwned = connections->tryOpeningLock().owns_lock(); }).join();
    EXPECT_FALSE(secondOwned.load());
    first.unlock();
    std::thread([&] { secondOwned = connections->tryOpeningLock().owns_lock(); }).join();
    EXPECT_TRUE(secondOwned.load());
}

} // namespace sourceConnectionsTest
