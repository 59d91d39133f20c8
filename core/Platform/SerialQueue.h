#pragma once

#include "core/Platform/WorkerPool.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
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
    ~SerialQueue() = default;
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
    std::string m_label;
    // One thread keeps the order; the pool drains and joins on destruction.
    WorkerPool m_pool;
};

} // namespace pelk
