#pragma once

#include <mutex>

namespace pelk {

// The cancellation flag of one unlocked stretch of the drawer. Set once, at
// the lock that ends it, and never cleared: the next unlock makes a new one.
// Asked from any thread.
class SessionCancellation {
public:
    void cancel();
    bool isCancelled() const;

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
};

} // namespace pelk
