/*
 * Plays a cloud folder in which a path counts as local unless it is in the placeholder set. A
 * download request is logged, then fails, brings the file at once, or is parked as pending until
 * the test delivers it. Threads waiting for a file sleep on one condition variable, which is
 * notified when files may have become local.
 */
#include "tests/doubles/ScriptedCloudFiles.h"

#include <chrono>

namespace pelk::test {

void ScriptedCloudFiles::markPlaceholder(const std::filesystem::path& url)
{
    std::lock_guard lock(m_mutex);
    m_placeholders.insert(url);
}

bool ScriptedCloudFiles::isDataless(const std::filesystem::path& url) const
{
    std::lock_guard lock(m_mutex);
    return m_placeholders.count(url) != 0;
}

Status ScriptedCloudFiles::download(const std::filesystem::path& url)
{
    std::lock_guard lock(m_mutex);
    // Logged before the failure check, so requests() also lists the failed ones and repeats.
    m_requests.push_back(url);
    if (m_failure)
        return *m_failure;
    if (m_hold)
        m_pending.insert(url);
    else
        m_placeholders.erase(url);
    m_changed.notify_all();
    return success();
}

void ScriptedCloudFiles::holdDownloads(bool hold)
{
    std::lock_guard lock(m_mutex);
    // Turning the hold off does not release what is already pending; that still needs deliver or
    // deliverAll.
    m_hold = hold;
}

void ScriptedCloudFiles::failDownloads(std::optional<Error> failure)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(failure);
}

void ScriptedCloudFiles::deliver(const std::filesystem::path& url)
{
    std::lock_guard lock(m_mutex);
    m_pending.erase(url);
    m_placeholders.erase(url);
    m_changed.notify_all();
}

void ScriptedCloudFiles::deliverAll()
{
    std::lock_guard lock(m_mutex);
    // Only requested files arrive; a placeholder that nobody asked for stays one.
    for (const auto& url : m_pending)
        m_placeholders.erase(url);
    m_pending.clear();
    m_changed.notify_all();
}

std::vector<std::filesystem::path> ScriptedCloudFiles::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool ScriptedCloudFiles::waitUntilLocal(const std::filesystem::path& url, double seconds) const
{
    std::unique_lock lock(m_mutex);
    // The result is the condition's last value, so a file that is local by the deadline gives
    // true.
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return m_placeholders.count(url) == 0; });
}

void ScriptedCloudFiles::awaitReadable(const std::filesystem::path& url)
{
    std::unique_lock lock(m_mutex);
    // Counted before the wait, so a test can see that the read has begun while it is still
    // blocked. The wait has no time limit and releases the mutex, which lets deliver run.
    ++m_readStarts[url];
    m_changed.wait(lock, [&] { return m_placeholders.count(url) == 0; });
}

int ScriptedCloudFiles::readStarts(const std::filesystem::path& url) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_readStarts.find(url);
    return it == m_readStarts.end() ? 0 : it->second;
}

BackupDestination::Cloud ScriptedCloudFiles::cloud(double downloadTimeout)
{
    return {.isDataless = [this](const std::filesystem::path& url) { return isDataless(url); },
            .download = [this](const std::filesystem::path& url) { return download(url); },
            .downloadTimeout = downloadTimeout};
}

} // namespace pelk::test
