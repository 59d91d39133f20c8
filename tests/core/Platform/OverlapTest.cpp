/*
 * Checks that Overlap runs the steps given to start one at a time and in order, keeps the first
 * failure, and waits for a running step when finished or destroyed.
 */
#include "core/Platform/Overlap.h"

#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <vector>

namespace overlapTest {

using namespace pelk;

namespace {

Error failure(int code) { return posixError(code, "write", "blob"); }

} // namespace

TEST(OverlapTest, StepsRunOneAfterAnotherInOrder)
{
    std::vector<int> ran;
    std::atomic<int> running = 0;
    bool overlapped = false;
    Overlap overlap;
    for (int i = 0; i < 50; ++i) {
        ASSERT_OK(overlap.start([&, i]() -> Status {
            // fetch_add returns the count from before, so anything but 0 means another step was
            // still running. The plain variables beside it are read only after finish.
            overlapped = overlapped || running.fetch_add(1) != 0;
            ran.push_back(i);
            running.fetch_sub(1);
            return success();
        }));
    }
    ASSERT_OK(overlap.finish());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

// A failure is kept: the next start returns it without running its step, and
// so does every finish after it; later failures never replace the first.
TEST(OverlapTest, TheFirstFailureStopsEveryLaterStepAndIsReportedAgain)
{
    Overlap overlap;
    int ran = 0;
    ASSERT_OK(overlap.start([&]() -> Status {
        ++ran;
        return failure(ENOSPC);
    }));
    // This start has to wait for the first step to end, or it could not return that step's ENOSPC.
    Status next = overlap.start([&]() -> Status {
        ++ran;
        return failure(EIO);
    });
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(posixCode(next.error()), ENOSPC);
    Status finished = overlap.finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(posixCode(finished.error()), ENOSPC);
    EXPECT_EQ(ran, 1);
}

TEST(OverlapTest, DestructionWaitsForTheRunningStep)
{
    std::atomic<bool> done = false;
    {
        Overlap overlap;
        ASSERT_OK(overlap.start([&]() -> Status {
            // The yields give the destructor time to begin while the step still runs. One that did
            // not wait would likely leave done false.
            for (int i = 0; i < 1000; ++i)
                std::this_thread::yield();
            done = true;
            return success();
        }));
    }
    EXPECT_TRUE(done);
    // With no step ever started, finish has nothing to wait for and succeeds.
    Overlap unused;
    EXPECT_OK(unused.finish());
}

} // namespace overlapTest
