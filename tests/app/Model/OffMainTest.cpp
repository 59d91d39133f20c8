/*
 * Runs jobs on a worker thread through OffMain and checks how their answers return to a main queue
 * that the test drives by hand. A job's answer arrives when that queue is run or its time is
 * advanced, so the tests decide what happens before it. Promises hold a job back or report its
 * progress, which fixes the order of job end, call-off and answer without guessing at timing. A
 * called-off wait answers with a cancellation, and a value that comes too late goes to the abandon
 * callback on a worker thread.
 */
#include "app/Model/OffMain.h"

#include "core/Model/BackupError.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace pelk::test::offMainTest {
namespace {

using namespace std::chrono_literals;

// Drains `main` until `done` holds; false after ten seconds.
template <class Done> bool drainUntil(ManualMainQueue& main, Done done)
{
    for (int i = 0; i < 5000; ++i) {
        // The queue runs on the calling thread, so an answer callback and `done` can share plain
        // locals without a lock.
        main.runUntilIdle();
        if (done())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The continuing form: the caller goes on at once, nothing is waited for
// in its frame (an event handled there could start a second flow inside
// the first), and the answer comes on the main queue.
TEST(OffMainStartTest, TheAnswerComesOnTheMainQueueAndNoEventIsHandledInTheCallersFrame)
{
    ManualMainQueue main;
    bool delivered = false;
    // A zero timer fires as soon as Qt handles events, so a nested event loop inside `start` would
    // set the flag.
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    std::promise<void> release;
    // A shared future can be copied, so the job's closure holds its own handle instead of a
    // reference into this frame.
    auto released = release.get_future().share();
    const auto mainThread = std::this_thread::get_id();
    // Written by the worker and read by the test thread, hence atomic.
    std::atomic<bool> ranOffMain{false};
    std::optional<Result<int>> answer;
    OffMain<int>::start(
        main, {}, {},
        [&, released]() -> Result<int> {
            ranOffMain = std::this_thread::get_id() != mainThread;
            released.wait();
            return 42;
        },
        [&answer](Result<int> value) { answer.emplace(std::move(value)); });
    EXPECT_FALSE(delivered) << "an event was handled inside the caller's frame";
    EXPECT_FALSE(answer.has_value());
    // Until here the job is blocked, so the missing answer above is certain and not a matter of
    // speed.
    release.set_value();
    ASSERT_TRUE(drainUntil(main, [&] { return answer.has_value(); }));
    ASSERT_OK(*answer);
    EXPECT_EQ(**answer, 42);
    EXPECT_TRUE(ranOffMain);

    std::optional<Status> failed;
    OffMain<void>::start(
        main, {}, {}, []() -> Status { return GenericError("job failed"); },
        [&failed](Status value) { failed = std::move(value); });
    ASSERT_TRUE(drainUntil(main, [&] { return failed.has_value(); }));
    ASSERT_FALSE(failed->ok());
    EXPECT_EQ(failed->error().description(), "job failed");
    // Shows that the timer was really pending: it fires once events are handled, so the earlier
    // false was no accident.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

TEST(OffMainStartTest, ACallOffAnswersAtTheNextLookAndTheLateValueIsAbandonedOffMain)
{
    ManualMainQueue main;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<std::pair<int, bool>> abandonedValue;
    auto abandoned = abandonedValue.get_future();
    const auto mainThread = std::this_thread::get_id();
    bool calledOff = false;
    int answers = 0;
    std::optional<Result<int>> answer;
    OffMain<int>::start(
        main, [&calledOff] { return calledOff; },
        [&](int late) {
            abandonedValue.set_value({late, std::this_thread::get_id() != mainThread});
        },
        [released]() -> Result<int> {
            released.wait();
            return 7;
        },
        [&](Result<int> value) {
            ++answers;
            answer.emplace(std::move(value));
        });
    // Time passes with neither a call-off nor a result, and the wait must go on without an answer.
    main.advance(0.1);
    EXPECT_FALSE(answer.has_value());
    calledOff = true;
    // The job is still blocked, so this answer can come from the call-off alone.
    main.advance(0.02);
    ASSERT_TRUE(answer.has_value()) << "the call-off waits for the job";
    EXPECT_TRUE(!answer->ok() && isCancellation(answer->error()));

    release.set_value();
    ASSERT_EQ(abandoned.wait_for(10s), std::future_status::ready);
    auto [late, offMain] = abandoned.get();
    EXPECT_EQ(late, 7);
    EXPECT_TRUE(offMain);
    // With the pool empty and a further second played, a second answer would have shown itself by
    // now.
    QThreadPool::globalInstance()->waitForDone();
    main.advance(1.0);
    EXPECT_EQ(answers, 1);
}

TEST(OffMainStartTest, AValueThatArrivesAfterTheCallOffIsAbandonedOffMain)
{
    // The job ends first; the call-off comes before its answer is handed on.
    ManualMainQueue main;
    std::promise<bool> abandonedOffMain;
    auto abandoned = abandonedOffMain.get_future();
    const auto mainThread = std::this_thread::get_id();
    bool calledOff = false;
    std::atomic<bool> finished{false};
    std::optional<Result<int>> answer;
    OffMain<int>::start(
        main, [&calledOff] { return calledOff; },
        [&](int) { abandonedOffMain.set_value(std::this_thread::get_id() != mainThread); },
        [&finished]() -> Result<int> {
            finished = true;
            return 3;
        },
        [&answer](Result<int> value) { answer.emplace(std::move(value)); });
    for (int i = 0; i < 5000 && !finished; ++i)
        std::this_thread::sleep_for(1ms);
    // `finished` is set before the job returns, so the flag alone does not show that its result
    // was handed over. Waiting for the pool does, and the call-off then falls between the result
    // and its delivery.
    QThreadPool::globalInstance()->waitForDone();
    calledOff = true;
    main.runUntilIdle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(!answer->ok() && isCancellation(answer->error()));
    ASSERT_EQ(abandoned.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(abandoned.get());
}

TEST(OffMainStartTest, ALateErrorOfACalledOffWaitIsDropped)
{
    ManualMainQueue main;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> abandonedCalls{0};
    std::promise<void> finished;
    auto jobFinished = finished.get_future();
    std::optional<Result<int>> answer;
    // Called off from the start, yet the job still runs; its error carries no value to dispose of,
    // so the abandon callback must stay untouched.
    OffMain<int>::start(
        main, [] { return true; }, [&](int) { ++abandonedCalls; },
        [released, &finished]() -> Result<int> {
            released.wait();
            finished.set_value();
            return GenericError("too late");
        },
        [&answer](Result<int> value) { answer.emplace(std::move(value)); });
    main.advance(0.02);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(!answer->ok() && isCancellation(answer->error()));
    release.set_value();
    jobFinished.wait();
    // The promise is fulfilled before the job returns its error, so the count is read after the
    // pool has finished with it.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(abandonedCalls, 0);
}

} // namespace
} // namespace pelk::test::offMainTest
