#pragma once

#include "app/Platform/LoginItemService.h"

#include "core/Platform/Error.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace pelk::test {

// A login-item service kept in memory. Registering makes the status
// enabled and unregistering notRegistered, unless a failure is set; the
// test counts the calls and may hold reads back to see what happens while
// one is under way.
class MemoryLoginItemService final : public LoginItemService {
public:
    LoginItemStatus readStatus() override
    {
        std::unique_lock lock(m_mutex);
        ++m_readsStarted;
        m_changed.notify_all();
        if (std::exchange(m_holdNextRead, false))
            m_changed.wait(lock, [this] { return m_released; });
        m_released = false;
        return m_status;
    }

    Status registerItem() override
    {
        std::lock_guard lock(m_mutex);
        ++m_registers;
        return outcome(LoginItemStatus::enabled);
    }

    Status unregisterItem() override
    {
        std::lock_guard lock(m_mutex);
        ++m_unregisters;
        return outcome(LoginItemStatus::notRegistered);
    }

    void openSettings() override
    {
        std::lock_guard lock(m_mutex);
        ++m_settingsOpened;
    }

    void setStatus(LoginItemStatus status)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    // The next registrations and unregistrations fail with `error`.
    void failWith(std::optional<Error> error)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(error);
    }

    // The next read waits until `releaseRead`, and then answers the status
    // as it is at that moment; the reads after it pass.
    void holdNextRead()
    {
        std::lock_guard lock(m_mutex);
        m_holdNextRead = true;
        m_released = false;
    }
    void releaseRead()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits until `count` reads have started in all.
    void waitForReads(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_readsStarted >= count; });
    }

    int readsStarted() const { return locked(m_readsStarted); }
    int registers() const { return locked(m_registers); }
    int unregisters() const { return locked(m_unregisters); }
    int settingsOpened() const { return locked(m_settingsOpened); }

private:
    Status outcome(LoginItemStatus onSuccess)
    {
        if (m_failure)
            return *m_failure;
        m_status = onSuccess;
        return success();
    }
    int locked(const int& counter) const
    {
        std::lock_guard lock(m_mutex);
        return counter;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    LoginItemStatus m_status = LoginItemStatus::notRegistered;
    std::optional<Error> m_failure;
    bool m_holdNextRead = false;
    bool m_released = false;
    int m_readsStarted = 0;
    int m_registers = 0;
    int m_unregisters = 0;
    int m_settingsOpened = 0;
};

} // namespace pelk::test
