#pragma once

#include "core/Platform/MainQueue.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace pelk::test {

// A main queue that runs nothing until the test says so. `runUntilIdle`
// drains what is due now; `advance` moves time on and runs every job that
// falls due on the way, in time order (FIFO among equal times).
class ManualMainQueue final : public MainQueue {
public:
    void post(Job job) override { postAfter(Seconds(0), std::move(job)); }

    Pending postAfter(Seconds delay, Job job) override
    {
        Pending pending = Pending::make();
        std::lock_guard lock(m_mutex);
        Seconds due = m_now + (delay > Seconds(0) ? delay : Seconds(0));
        m_jobs.emplace(Key{due, m_next++}, Entry{pending, std::move(job)});
        return pending;
    }

    Seconds now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    // Runs the jobs due at the current time, including those they post.
    void runUntilIdle() { advance(Seconds(0)); }

    void advance(Seconds by)
    {
        Seconds until;
        {
            std::lock_guard lock(m_mutex);
            until = m_now + by;
        }
        for (;;) {
            Entry entry;
            {
                std::lock_guard lock(m_mutex);
                auto first = m_jobs.begin();
                if (first == m_jobs.end() || first->first.due > until) {
                    m_now = until;
                    return;
                }
                m_now = std::max(m_now, first->first.due);
                entry = std::move(first->second);
                m_jobs.erase(first);
            }
            if (!entry.pending.isCancelled())
                entry.job();
        }
    }
    void advance(double seconds) { advance(Seconds(seconds)); }

    // Jobs still waiting to run (cancelled ones do not count).
    std::size_t waiting() const
    {
        std::lock_guard lock(m_mutex);
        std::size_t live = 0;
        for (const auto& [key, entry] : m_jobs)
            live += entry.pending.isCancelled() ? 0 : 1;
        return live;
    }

    // Those of `waiting` due within `by` from now.
    std::size_t waitingWithin(Seconds by) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t live = 0;
        for (const auto& [key, entry] : m_jobs)
            live += !entry.pending.isCancelled() && key.due <= m_now + by ? 1 : 0;
        return live;
    }

private:
    struct Key {
        Seconds due;
        std::uint64_t order;
        bool operator<(const Key& other) const { return due < other.due || (due == other.due && order < other.order); }
    };
    struct Entry {
        Pending pending;
        Job job;
    };

    mutable std::mutex m_mutex;
    Seconds m_now{1000.0};
    std::uint64_t m_next = 0;
    std::map<Key, Entry> m_jobs;
};

} // namespace pelk::test
