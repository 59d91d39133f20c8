/*
 * Hands steps from a caller to one worker thread through a single slot under a mutex. `start`
 * fills the slot and sets `m_busy`, the worker clears it after the step, and both sides sleep on
 * the same condition variable until that flag changes. The first failure is kept, so every later
 * `start` and `finish` returns it.
 */
#include "core/Platform/Overlap.h"

#include <utility>

namespace pelk {

Overlap::~Overlap()
{
    {
        std::unique_lock lock(m_lock);
        settle(lock);
        // Set after the last step has settled, so the worker wakes with `m_busy` false and leaves
        // its loop.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Overlap::settle(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return !m_busy; });
}

Status Overlap::start(std::function<Status()> step)
{
    {
        std::unique_lock lock(m_lock);
        settle(lock);
        if (m_failure)
            return *m_failure;
        m_step = std::move(step);
        m_busy = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
    return success();
}

Status Overlap::finish()
{
    std::unique_lock lock(m_lock);
    settle(lock);
    if (m_failure)
        return *m_failure;
    return success();
}

void Overlap::run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_stopping; });
        if (!m_busy)
            return;
        std::function<Status()> step = std::move(m_step);
        // Unlocked while the step runs, so a caller can take the lock and wait in `settle`.
        lock.unlock();
        Status done = step();
        // The step's captures go before the caller may reuse what they point at.
        step = nullptr;
        lock.lock();
        if (!done && !m_failure)
            m_failure = std::move(done).error();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace pelk
