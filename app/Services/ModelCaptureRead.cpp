/*
 * Runs one model read on a worker thread and brings its outcome to the main thread. The worker
 * opens the stream, walks its snapshots and posts counts and a final outcome, while the main
 * thread keeps comparing the clock with the time of the latest output. Both halves share one
 * reference-counted State, and the first outcome to reach the main thread wins. The mutex guards
 * the heartbeat, the stop flag, the report counters and the stream pointer; the finished flag and
 * the watchdog stay on the main thread and need no lock.
 */
#include "app/Services/ModelCaptureRead.h"

#include "app/Services/ModelCapture.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pelk {

struct ModelCaptureRead::State : std::enable_shared_from_this<State> {
    // The heartbeat starts at construction, so the limit for the first output also covers the time
    // taken to open the stream.
    State(LanguageModelProvider& p, const Clock& c, MainQueue& q, const Strings& s, std::string n, Progress pr, Done d)
        : provider(p)
        , clock(c)
        , queue(q)
        , strings(s)
        , note(std::move(n))
        , progress(std::move(pr))
        , done(std::move(d))
        , last(c.uptime())
    {
    }

    LanguageModelProvider& provider;
    const Clock& clock;
    MainQueue& queue;
    const Strings& strings;
    const std::string note;
    const Progress progress;
    const Done done;

    // Shared by the worker and the main thread.
    std::mutex mutex;
    std::condition_variable reported;
    double last;        // the heartbeat: when the latest output arrived
    bool heard = false; // whether any output has arrived
    bool stopped = false;
    // Turn numbers of the reports: the third one posted is turn 3, and the worker waits until
    // `reportsMade` is at least 3.
    std::uint64_t reportsPosted = 0;
    std::uint64_t reportsMade = 0;
    std::unique_ptr<LanguageModelProvider::Stream> stream;

    // Main thread only.
    bool finished = false;
    MainQueue::Pending watchdog;

    // Uses the same lock as the storing of the stream in `read`. Either the stream is already
    // there and is cancelled here, or `read` finds `stopped` set and cancels it itself.
    void halt()
    {
        std::lock_guard lock(mutex);
        stopped = true;
        if (stream)
            stream->cancel();
        reported.notify_all();
    }

    bool isStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }

    // Main thread: the outcome of whichever half finished first.
    void finish(Result<GeneratedCard> outcome)
    {
        if (finished)
            return;
        // Set before the callback runs, so an answer that arrives after a stall was declared is
        // dropped by the test above.
        finished = true;
        watchdog.cancel();
        halt();
        if (!outcome)
            done(std::move(outcome).error());
        else
            done(ModelCapture::card(strings, outcome.value(), note, clock));
    }

    // The task owns a reference to the State, which therefore survives when `done` destroys the
    // ModelCaptureRead from inside this very task.
    void deliver(Result<GeneratedCard> outcome)
    {
        queue.post(
            [self = shared_from_this(), outcome = std::move(outcome)]() mutable { self->finish(std::move(outcome)); });
    }

    // Main thread. The first look is made at once; later ones every step.
    void look()
    {
        if (finished)
            return;
        double silent = 0;
        bool anything = false;
        {
            // Only copies are taken under the lock: `finish` locks the same mutex through `halt`,
            // so calling it from this block would deadlock.
            std::lock_guard lock(mutex);
            silent = clock.uptime() - last;
            anything = heard;
        }
        // The limit itself still passes: a first output may be 20.0 s away, and a look at 20.25 s
        // ends the read. Once something was heard, the same holds for 5 s.
        if (silent > (anything ? ModelCapture::outputGapLimit : ModelCapture::firstOutputLimit)) {
            finish(ModelCaptureError(ModelCaptureError::Code::stalled));
            return;
        }
        // A weak pointer keeps a queued look from prolonging the State's life; once the State is
        // gone, the look does nothing and schedules no other.
        watchdog = queue.postAfter(MainQueue::Seconds(ModelCapture::watchdogStep), [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->look();
        });
    }

    // Worker: reports a count on the main thread and waits until it has
    // been shown, or the read was stopped. False when stopped.
    bool report(std::size_t count)
    {
        std::uint64_t turn = 0;
        {
            std::lock_guard lock(mutex);
            turn = ++reportsPosted;
        }
        queue.post([self = shared_from_this(), count, turn] {
            // The callback runs with the mutex free, because it may stop the read, which locks it.
            if (!self->finished && !self->isStopped())
                self->progress(count);
            std::lock_guard lock(self->mutex);
            // Advanced even when the callback was skipped, so the worker waiting for this turn is
            // released.
            self->reportsMade = turn;
            self->reported.notify_all();
        });
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so a report shown before this line is not
        // missed. Calling this on the main thread would block the thread that has to run the task.
        reported.wait(lock, [&] { return stopped || reportsMade >= turn; });
        return !stopped;
    }

    // Worker: the reading half.
    void read()
    {
        // Each way out either delivers one outcome or, after a stop, returns in silence.
        const auto availability = provider.availability();
        if (availability != LanguageModelProvider::Availability::available) {
            deliver(ModelCaptureError(ModelCaptureError::Code::unavailable, availability));
            return;
        }
        auto opened = provider.stream(ModelCapture::request(note));
        if (!opened) {
            deliver(std::move(opened).error());
            return;
        }
        // Taken before ownership moves into the State. The worker calls `next` through it without
        // the lock, so `halt` can get the mutex and cancel meanwhile.
        LanguageModelProvider::Stream* snapshots = opened.value().get();
        {
            std::lock_guard lock(mutex);
            stream = std::move(opened).value();
            // A stop during the opening found no stream to cancel, so it is cancelled here.
            if (stopped) {
                stream->cancel();
                return;
            }
        }
        std::optional<std::string> content;
        std::optional<std::size_t> shown;
        for (;;) {
            auto next = snapshots->next();
            if (!next) {
                // An error caused by a cancel is delivered too; `finish` drops it, as the finished
                // flag is set before `halt` is called.
                deliver(std::move(next).error());
                return;
            }
            if (!next.value())
                break;
            {
                std::lock_guard lock(mutex);
                if (stopped)
                    return;
                last = clock.uptime();
                heard = true;
            }
            // Each snapshot replaces the one before, so only the last content becomes a card.
            content = std::move(next.value()->rawContent);
            const std::size_t count = next.value()->fieldCount.value_or(0);
            // The empty optional differs from every count, so the first snapshot is reported even
            // with 0: counts 0, 0, 2, 2, 3 give the reports 0, 2, 3.
            if (shown != count) {
                shown = count;
                if (!report(count))
                    return;
            }
        }
        if (isStopped())
            return; // a cancelled read reports nothing
        if (!content) {
            deliver(ModelCaptureError(ModelCaptureError::Code::stalled));
            return;
        }
        deliver(provider.card(*content));
    }
};

ModelCaptureRead::ModelCaptureRead(std::shared_ptr<State> state) : m_state(std::move(state)) { }

std::unique_ptr<ModelCaptureRead> ModelCaptureRead::start(LanguageModelProvider& provider, const Clock& clock,
                                                          MainQueue& queue, const Strings& strings, std::string note,
                                                          Progress progress, Done done)
{
    auto state =
        std::make_shared<State>(provider, clock, queue, strings, std::move(note), std::move(progress), std::move(done));
    // The constructor is private, so `std::make_unique` cannot be used.
    std::unique_ptr<ModelCaptureRead> read(new ModelCaptureRead(state));
    read->m_worker = std::thread([state] { state->read(); });
    state->look();
    return read;
}

ModelCaptureRead::~ModelCaptureRead()
{
    stop();
    // Joining blocks the main thread, so `stop` has to come first: a worker still waiting for a
    // report would need that thread to release it.
    if (m_worker.joinable())
        m_worker.join();
}

void ModelCaptureRead::stop()
{
    // Set first, so tasks already in the queue call neither callback when they run.
    m_state->finished = true;
    m_state->watchdog.cancel();
    m_state->halt();
}

} // namespace pelk
