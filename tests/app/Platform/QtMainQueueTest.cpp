/*
 * Tests two main queues: one that runs jobs from Qt's event loop, and a manual one whose clock
 * moves only when the test advances it. For the first, jobs may be posted from other threads but
 * run on the main one, in posting order, and are dropped when the context object goes. The last
 * test needs no real waiting.
 */
#include "app/Platform/QtMainQueue.h"

#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qtMainQueueTest {

using namespace pelk;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` or a generous limit, which only a broken
// queue ever reaches.
template <class F> void spinUntil(F done)
{
    // Returns nothing on a timeout, so the caller's own checks after the call have to notice it.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(10'000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

} // namespace

TEST(QtMainQueueTest, RunsPostedJobsInOrderOnTheMainThread)
{
    QObject context;
    QtMainQueue queue(&context);
    std::vector<int> order;
    const auto mainThread = std::this_thread::get_id();
    bool onMain = true;
    queue.post([&] { order.push_back(1); });
    // Joining before the next post fixes the posting order at 1, 2, 3 and keeps the captured
    // references valid.
    std::thread([&] {
        queue.post([&] {
            onMain = onMain && std::this_thread::get_id() == mainThread;
            order.push_back(2);
        });
    }).join();
    queue.post([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty()) << "posting never runs a job inline";
    spinUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(onMain);
}

TEST(QtMainQueueTest, DelayedJobsRunUnlessCancelledEvenWhenScheduledFromAWorker)
{
    QObject context;
    QtMainQueue queue(&context);
    bool ran = false;
    bool cancelledRan = false;
    MainQueue::Pending cancelled;
    // The worker runs no event loop and ends at once, so a timer living on that thread would never
    // fire.
    std::thread([&] {
        queue.postAfter(20ms, [&] { ran = true; });
        cancelled = queue.postAfter(10ms, [&] { cancelledRan = true; });
    }).join();
    cancelled.cancel();
    const MainQueue::Seconds start = queue.now();
    spinUntil([&] { return ran; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelledRan);
    // The clock is read after the 20 ms job was scheduled, so slightly less than 20 ms may remain;
    // 15 ms leaves room for that.
    EXPECT_GE(queue.now() - start, MainQueue::Seconds(0.015));
}

TEST(QtMainQueueTest, NothingRunsOnceTheContextIsGone)
{
    bool ran = false;
    {
        QObject context;
        QtMainQueue queue(&context);
        queue.post([&] { ran = true; });
        queue.postAfter(1ms, [&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(ManualMainQueueTest, AdvancingRunsDueJobsInTimeOrder)
{
    test::ManualMainQueue queue;
    std::vector<int> order;
    queue.postAfter(2s, [&] { order.push_back(3); });
    queue.postAfter(1s, [&] {
        order.push_back(2);
        queue.post([&] { order.push_back(22); }); // due at once, within this advance
    });
    queue.post([&] { order.push_back(1); });
    MainQueue::Pending never = queue.postAfter(1.5s, [&] { order.push_back(99); });
    never.cancel();
    const MainQueue::Seconds start = queue.now();
    // Reaches the one-second mark: 1 was due at once, 2 falls due now, and the 22 it posts still
    // runs within the same call. The job at 2 s waits for the next advance.
    queue.advance(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 22}));
    queue.advance(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 22, 3}));
    EXPECT_EQ(queue.now() - start, MainQueue::Seconds(2.0));
    // The cancelled job at 1.5 s neither ran nor counts as waiting.
    EXPECT_EQ(queue.waiting(), 0u);
}

} // namespace qtMainQueueTest
