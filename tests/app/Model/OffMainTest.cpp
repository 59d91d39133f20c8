#include "app/Model/VaultSession.h"

#include "core/Model/BackupError.h"

#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace pelk::test {
namespace {

using namespace std::chrono_literals;

TEST(OffMainTest, HandsBackTheJobsValueOrError)
{
    auto value = VaultSession::offMain<int>([]() -> Result<int> { return 42; });
    ASSERT_OK(value);
    EXPECT_EQ(*value, 42);

    auto failed = VaultSession::offMain<int>([]() -> Result<int> { return GenericError("job failed"); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), "job failed");

    bool ranOffMain = false;
    const auto mainThread = std::this_thread::get_id();
    auto done = VaultSession::offMain<void>([&]() -> Status {
        ranOffMain = std::this_thread::get_id() != mainThread;
        return success();
    });
    ASSERT_OK(done);
    EXPECT_TRUE(ranOffMain);
}

TEST(OffMainTest, DispatchesEventsWhileItWaits)
{
    // The job cannot end before an event posted to the main thread has run.
    std::atomic<bool> eventRan{false};
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { eventRan = true; }, Qt::QueuedConnection);
    auto value = VaultSession::offMain<bool>([&]() -> Result<bool> {
        while (!eventRan)
            std::this_thread::sleep_for(1ms);
        return true;
    });
    ASSERT_OK(value);
    EXPECT_TRUE(*value);
}

TEST(OffMainTest, ACallOffEndsTheWaitAndTheLateValueIsAbandonedOffMain)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<std::pair<int, bool>> abandonedValue;
    auto abandoned = abandonedValue.get_future();
    const auto mainThread = std::this_thread::get_id();

    int asked = 0;
    auto result = VaultSession::offMain<int>(
        [&] { return ++asked >= 2; },
        [&](int late) { abandonedValue.set_value({late, std::this_thread::get_id() != mainThread}); },
        [released]() -> Result<int> {
            released.wait();
            return 7;
        });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isCancellation(result.error()));
    EXPECT_GE(asked, 2);

    release.set_value();
    ASSERT_EQ(abandoned.wait_for(10s), std::future_status::ready);
    auto [late, offMain] = abandoned.get();
    EXPECT_EQ(late, 7);
    EXPECT_TRUE(offMain);
}

TEST(OffMainTest, ALateErrorOfACalledOffWaitIsDropped)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> abandonedCalls{0};
    std::promise<void> finished;
    auto jobFinished = finished.get_future();
    auto result = VaultSession::offMain<int>(
        [] { return true; }, [&](int) { ++abandonedCalls; },
        [released, &finished]() -> Result<int> {
            released.wait();
            finished.set_value();
            return GenericError("too late");
        });
    EXPECT_TRUE(!result.ok() && isCancellation(result.error()));
    release.set_value();
    jobFinished.wait();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(abandonedCalls, 0);
}

} // namespace
} // namespace pelk::test
