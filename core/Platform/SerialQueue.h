#pragma once

#include "core/Platform/WorkerPool.h"

#include <functional>
#include <memory>
#include <optional>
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
        // Only the call and where its result goes are made per caller; the
        // hand-over and the wait are compiled once, in runAndWait (a
        // packaged_task here cost every unit with many callers seconds).
        if constexpr (std::is_void_v<R>) {
            auto call = [&f] { f(); };
            runAndWait([](void* body) { (*static_cast<decltype(call)*>(body))(); }, &call);
        } else if constexpr (std::is_reference_v<R>) {
            std::remove_reference_t<R>* result = nullptr;
            auto call = [&f, &result] { result = &f(); };
            runAndWait([](void* body) { (*static_cast<decltype(call)*>(body))(); }, &call);
            return static_cast<R>(*result);
        } else {
            std::optional<R> result;
            auto call = [&f, &result] { result.emplace(f()); };
            runAndWait([](void* body) { (*static_cast<decltype(call)*>(body))(); }, &call);
            return std::move(*result);
        }
    }

    bool isCurrent() const;
    const std::string& label() const { return m_label; }

private:
    // Runs `call(body)` on the queue and waits for it; an exception it throws
    // is thrown again here.
    void runAndWait(void (*call)(void*), void* body);

    std::string m_label;
    // One thread keeps the order; the pool drains and joins on destruction.
    WorkerPool m_pool;
};

} // namespace pelk
