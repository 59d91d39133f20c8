#pragma once

#include <functional>
#include <mutex>

namespace pelk {

// Tells that work on another thread has ended: `land` once, from that
// thread; `whenLanded` hands over what then runs, there, or at once when the
// work has ended. What waits is told outside the lock, so it may post to the
// main queue or read the work's state. Any thread.
class Landing {
public:
    void land()
    {
        std::function<void()> told;
        {
            std::lock_guard guard(m_mutex);
            m_landed = true;
            told = std::move(m_then);
        }
        if (told)
            told();
    }
    bool hasLanded() const
    {
        std::lock_guard guard(m_mutex);
        return m_landed;
    }
    // Replaces what waited before.
    void whenLanded(std::function<void()> then)
    {
        {
            std::lock_guard guard(m_mutex);
            if (!m_landed) {
                m_then = std::move(then);
                return;
            }
        }
        then();
    }
    // What waited is dropped unrun.
    void drop()
    {
        std::lock_guard guard(m_mutex);
        m_then = {};
    }

private:
    mutable std::mutex m_mutex;
    bool m_landed = false;
    std::function<void()> m_then;
};

} // namespace pelk
