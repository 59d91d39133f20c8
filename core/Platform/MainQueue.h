#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace pelk {

// The main-thread poster: the one way work reaches the application's main
// thread, and the one source of delays there. The application runs it on
// Qt's event loop; tests run a manual queue and move its time by hand, so
// every delay is tested without waiting.
class MainQueue {
public:
    using Job = std::function<void()>;
    // Monotonic time since an arbitrary origin; never the wall clock.
    using Seconds = std::chrono::duration<double>;

    // A job submitted with `postAfter`. Cancelling is safe from any thread
    // and at any time; a cancelled job never runs. Copies share the job.
    class Pending {
    public:
        Pending() = default;
        void cancel() const
        {
            if (m_cancelled)
                m_cancelled->store(true);
        }
        bool isCancelled() const { return !m_cancelled || m_cancelled->load(); }
        // The flag a queue checks before it runs the job.
        static Pending make() { return Pending(std::make_shared<std::atomic<bool>>(false)); }

    private:
        explicit Pending(std::shared_ptr<std::atomic<bool>> flag) : m_cancelled(std::move(flag)) { }
        std::shared_ptr<std::atomic<bool>> m_cancelled;
    };

    virtual ~MainQueue() = default;

    // Runs `job` on the main thread after the jobs already posted. Callable
    // from any thread.
    virtual void post(Job job) = 0;
    // Runs `job` on the main thread once `delay` has passed, unless cancelled
    // first. A delay of zero or less runs it as `post` would.
    virtual Pending postAfter(Seconds delay, Job job) = 0;
    virtual Seconds now() const = 0;
};

} // namespace pelk
