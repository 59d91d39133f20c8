/*
 * Runs posted jobs on a fixed set of threads that share one queue. Each thread waits for work,
 * takes the oldest job, runs it outside the lock and then reports it done. The State's mutex
 * guards the queue, the count of running jobs and the stop flag; waitUntilIdle and the destructor
 * rely on these.
 */
#include "core/Platform/WorkerPool.h"

#include "core/Platform/Log.h"

#include <algorithm>
#include <exception>

#include <sched.h>

namespace pelk {

WorkerPool::WorkerPool(std::size_t threadCount, std::string label) : m_state(std::make_shared<State>())
{
    m_state->label = std::move(label);
    threadCount = std::max<std::size_t>(threadCount, 1);
    m_threads.reserve(threadCount);
    // Each thread holds its own reference to the State, not to the pool.
    for (std::size_t i = 0; i < threadCount; ++i)
        m_threads.emplace_back([state = m_state] { run(state); });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock, so a worker between testing its condition and falling asleep cannot
        // miss the wake-up.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    for (auto& thread : m_threads) {
        // A job that destroys its own pool cannot join its thread; that
        // thread drains the queue and ends by itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void WorkerPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void WorkerPool::waitUntilIdle()
{
    std::unique_lock lock(m_state->mutex);
    // An empty queue is not enough: the last job may have been taken but still be running.
    m_state->idle.wait(lock, [&] { return m_state->jobs.empty() && m_state->running == 0; });
}

bool WorkerPool::isCurrent() const
{
    const auto self = std::this_thread::get_id();
    return std::any_of(m_threads.begin(), m_threads.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

void WorkerPool::run(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            // An empty queue here means the pool is stopping; while jobs remain, they are run
            // first.
            if (state->jobs.empty())
                return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
            // Counted under the same lock as the removal, so waitUntilIdle cannot see the job in
            // neither place.
            ++state->running;
        }
        // An exception must not leave the thread: that would end the process.
        try {
            job();
        } catch (const std::exception& e) {
            logLine("a job on " + state->label + " threw: " + e.what());
        } catch (...) {
            logLine("a job on " + state->label + " threw");
        }
        job = nullptr; // what the job captured goes before it counts as done
        {
            std::lock_guard lock(state->mutex);
            --state->running;
            if (state->jobs.empty() && state->running == 0)
                state->idle.notify_all();
        }
    }
}

std::size_t WorkerPool::availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

} // namespace pelk
