/*
 * Runs its jobs on a pool of one worker, which is what keeps them in order, and builds the
 * blocking hand-over on top of `async`.
 */
#include "core/Platform/SerialQueue.h"

#include <future>

namespace pelk {

SerialQueue::SerialQueue(std::string label) : m_label(label), m_pool(1, std::move(label)) { }

void SerialQueue::async(std::function<void()> job) { m_pool.post(std::move(job)); }

void SerialQueue::runAndWait(void (*call)(void*), void* body)
{
    // On the queue's own thread this would wait for itself forever; `sync` tests `isCurrent`
    // first.
    std::promise<void> done;
    auto future = done.get_future();
    // Capturing locals by reference works because this frame waits for the job.
    async([&] {
        try {
            call(body);
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    future.get();
}

bool SerialQueue::isCurrent() const { return m_pool.isCurrent(); }

} // namespace pelk
