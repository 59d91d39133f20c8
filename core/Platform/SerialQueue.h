#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace pelk {

// One thread running jobs in FIFO order. `sync` from the queue's own thread
// runs inline, so code already on the queue can call helpers that also
// dispatch to it without deadlocking.
class SerialQueue {
public:
    explicit SerialQueue(std::string label = {});
    // Runs the jobs already queued, then joins. Destroyed by one of its own
    // jobs, it cannot join itself: the thread then finishes the queued jobs
    // and ends on its own.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);

    template <class F> auto sync(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if (isCurrent())
            return f();
        std::packaged_task<R()> task(std::forward<F>(f));
        auto future = task.get_future();
        async([&task] { task(); });
        return future.get();
    }

    bool isCurrent() const;
    const std::string& label() const { return m_label; }

private:
    // Shared with the thread, which may outlive the queue object.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        std::string label;
    };
    static void run(const std::shared_ptr<State>& state);

    std::string m_label;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace pelk
