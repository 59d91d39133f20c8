#include "core/Platform/SerialQueue.h"

#include "core/Platform/Log.h"

#include <exception>

namespace pelk {

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
    , m_state(std::make_shared<State>())
{
    m_state->label = m_label;
    m_thread = std::thread([state = m_state] { run(state); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable())
        return;
    if (isCurrent())
        m_thread.detach(); // the job that destroys us is still running on this thread
    else
        m_thread.join();
}

void SerialQueue::async(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

void SerialQueue::run(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            if (state->jobs.empty())
                return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        // An exception must not leave the thread (that would end the
        // process); `sync` hands it to its caller through the task instead.
        try {
            job();
        } catch (const std::exception& e) {
            logLine("a job on queue " + state->label + " threw: " + e.what());
        } catch (...) {
            logLine("a job on queue " + state->label + " threw");
        }
    }
}

} // namespace pelk
