/*
 * Guards one flag with a mutex, so threads can set and read it concurrently.
 */
#include "app/Model/SessionCancellation.h"

namespace pelk {

void SessionCancellation::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
}

bool SessionCancellation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace pelk
