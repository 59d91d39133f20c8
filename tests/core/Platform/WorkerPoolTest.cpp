#include "core/Platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

namespace workerPoolTest {

using namespace pelk;

TEST(WorkerPoolTest, RunsJobsSideBySideAndDrainsOnDestruction)
{
    std::atomic<int> done{0};
    {
        WorkerPool pool(2, "test");
        EXPECT_EQ(pool.threadCount(), 2u);
        // Two jobs that wait for each other finish only if both run at once.
        std::promise<void> first, second;
        auto a = first.get_future().share();
        auto b = second.get_future().share();
        pool.post([&, b] {
            first.set_value();
            b.wait();
            ++done;
        });
        pool.post([&, a] {
            second.set_value();
            a.wait();
            ++done;
        });
        pool.waitUntilIdle();
        EXPECT_EQ(done.load(), 2);
        // Queued jobs still run when the pool goes away; a throwing one ends
        // neither its thread nor the process.
        pool.post([] { throw std::runtime_error("lost"); });
        for (int i = 0; i < 50; ++i)
            pool.post([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 52);
}

TEST(WorkerPoolTest, MayBeDestroyedByOneOfItsOwnJobs)
{
    auto pool = std::make_unique<WorkerPool>(2, "self");
    std::promise<void> destroyed;
    WorkerPool* raw = pool.get();
    raw->post([&] {
        EXPECT_TRUE(raw->isCurrent());
        pool.reset();
        destroyed.set_value();
    });
    destroyed.get_future().wait();
    EXPECT_EQ(pool, nullptr);
}

} // namespace workerPoolTest
