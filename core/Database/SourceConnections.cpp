/*
 * Keeps a count of granted admissions behind one mutex and lets a caller refuse new ones and wait
 * for the count to reach zero. `admit` raises the count and returns an object with a strong
 * reference to its instance; releasing that object lowers the count through `releaseOne`, which
 * wakes the wait in `closeAndDrain`. A registry table under a lock of its own maps standardized
 * folder paths to instances. After a successful drain, `reopen` must be called before `admit`
 * grants anything again.
 */
#include "core/Database/SourceConnections.h"

#include "core/Platform/FileTree.h"

#include <chrono>
#include <cmath>
#include <map>

namespace pelk {

void SourceConnections::Admission::release()
{
    // The owner leaves the member under the lock and is told after it, so of several calls at once
    // just one lowers the count, and the two mutexes are not held together.
    std::shared_ptr<SourceConnections> owner;
    {
        std::lock_guard lock(m_mutex);
        owner = std::move(m_owner);
        m_owner.reset();
    }
    if (owner)
        owner->releaseOne();
}

bool SourceConnections::Admission::isReleased() const
{
    std::lock_guard lock(m_mutex);
    return !m_owner;
}

std::string SourceConnections::standardizedPath(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return FileTree::standardized(error ? folder : absolute).string();
}

struct SourceConnections::Registry::Table {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<SourceConnections>> entries;
};

SourceConnections::Registry::Registry() : m_table(std::make_shared<Table>()) { }

std::shared_ptr<SourceConnections> SourceConnections::Registry::forFolder(const std::filesystem::path& folder) const
{
    const std::string key = standardizedPath(folder);
    std::lock_guard lock(m_table->lock);
    // `operator[]` puts a null pointer under a new key; filling it before the lock goes gives
    // simultaneous callers one instance.
    std::shared_ptr<SourceConnections>& entry = m_table->entries[key];
    if (!entry)
        entry = std::make_shared<SourceConnections>();
    return entry;
}

std::shared_ptr<SourceConnections::Admission> SourceConnections::admit()
{
    std::lock_guard lock(m_mutex);
    if (!m_isOpen)
        return nullptr;
    ++m_admitted;
    return std::make_shared<Admission>(shared_from_this());
}

void SourceConnections::releaseOne()
{
    {
        std::lock_guard lock(m_mutex);
        --m_admitted;
    }
    m_condition.notify_all();
}

bool SourceConnections::closeAndDrain(double timeoutSeconds)
{
    // The wait runs on the real monotonic clock, since a condition variable
    // cannot wait on an injected one. Timeouts beyond any real use mean
    // "wait until drained"; a NaN is no time at all.
    constexpr double unbounded = 1e9;
    const double seconds = std::isnan(timeoutSeconds) ? 0.0 : std::max(timeoutSeconds, 0.0);
    const auto drained = [this] { return m_admitted < 1; };

    std::unique_lock lock(m_mutex);
    m_isOpen = false;
    // A finite wait stays below 1e9 seconds, or 1e18 nanoseconds, which fits a 64-bit nanosecond
    // clock; a huge timeout turned into a deadline would overflow.
    if (seconds >= unbounded) {
        m_condition.wait(lock, drained);
        return true;
    }
    const auto deadline =
        std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // The count is tested before any waiting, so a zero timeout still succeeds when nothing is
    // admitted.
    if (m_condition.wait_until(lock, deadline, drained))
        return true;
    // A failed restore attempt must never leave the drawer closed.
    m_isOpen = true;
    return false;
}

void SourceConnections::reopen()
{
    std::lock_guard lock(m_mutex);
    m_isOpen = true;
}

std::int64_t SourceConnections::count() const
{
    std::lock_guard lock(m_mutex);
    return m_admitted;
}

bool SourceConnections::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_isOpen;
}

std::unique_lock<std::mutex> SourceConnections::tryOpeningLock()
{
    return std::unique_lock<std::mutex>(m_openingLock, std::try_to_lock);
}

} // namespace pelk
