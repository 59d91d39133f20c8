#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelk {

// A few threads running background jobs in no promised order: the
// low-priority work of the application (clean-up sweeps, lease copies,
// backup reads, long jobs waited on off the main thread). The composition
// root makes the shared one; owners of narrower work may make their own.
//
// Every thread is joined on destruction, after the jobs already queued
// have run, so nothing a job touches is torn down under it and no thread
// outlives the process's static state.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threadCount, std::string label = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. A job posted while the pool is being destroyed (by a job
    // still running) runs before the threads end.
    void post(std::function<void()> job);
    // Blocks until every job posted so far has finished. Not from a job.
    void waitUntilIdle();

    std::size_t threadCount() const { return m_threads.size(); }
    // The processors this process may run on (its affinity, as `taskset`
    // sets it), at least one.
    static std::size_t availableProcessors();
    bool isCurrent() const;

private:
    // Shared with the threads: one detached by a job that destroyed the
    // pool still reads it.
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<std::function<void()>> jobs;
        std::size_t running = 0;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads;
};

} // namespace pelk
