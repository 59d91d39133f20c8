#pragma once

#include "core/Platform/Keychain.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace pelk::test {

// A keychain over another whose calls wait while it is held, as calls to a
// keyring that does not answer do, and go through once it is released.
class HeldKeychain final : public Keychain {
public:
    // `keychain` outlives this one.
    explicit HeldKeychain(Keychain& keychain) : m_keychain(keychain) { }

    void hold()
    {
        std::lock_guard guard(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard guard(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // The calls waiting now.
    int waiting() const
    {
        std::lock_guard guard(m_mutex);
        return m_waiting;
    }

    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override
    {
        pass();
        return m_keychain.find(service, account);
    }
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override
    {
        pass();
        return m_keychain.update(service, account, item);
    }
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override
    {
        pass();
        return m_keychain.add(service, account, item);
    }
    Status createCollection() override
    {
        pass();
        return m_keychain.createCollection();
    }

private:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_held; });
        --m_waiting;
    }

    Keychain& m_keychain;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_waiting = 0;
};

} // namespace pelk::test
