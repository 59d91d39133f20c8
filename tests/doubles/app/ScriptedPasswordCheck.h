#pragma once

#include "app/Platform/Authenticator.h"
#include "app/Platform/PasswordCheck.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk::test {

// A password check with one right password, or one that fails every check
// as `failEveryCheck` says. `hold` keeps checks waiting (on the checking
// thread) until `release`, so a test can act while one runs. Records each
// check as user and password.
class ScriptedPasswordCheck final : public PasswordCheck {
public:
    explicit ScriptedPasswordCheck(std::string rightPassword) : m_right(std::move(rightPassword)) { }

    // What canCheck() answers; success by default.
    void setReadiness(Status readiness)
    {
        std::lock_guard lock(m_mutex);
        m_readiness = std::move(readiness);
    }

    Status canCheck() const override
    {
        std::lock_guard lock(m_mutex);
        return m_readiness;
    }

    Status check(const std::string& user, const SecretBytes& password) override
    {
        std::unique_lock lock(m_mutex);
        m_checked.emplace_back(user, std::string(asText(password.view())));
        m_changed.wait(lock, [this] { return !m_holding; });
        if (m_failure)
            return *m_failure;
        if (asText(password.view()) == m_right)
            return success();
        return AuthenticationError(AuthenticationError::Code::authenticationFailed);
    }

    void failEveryCheck(Status failure)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }

    std::vector<std::pair<std::string, std::string>> checked() const
    {
        std::lock_guard lock(m_mutex);
        return m_checked;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_right;
    Status m_readiness;
    std::optional<Status> m_failure;
    bool m_holding = false;
    std::vector<std::pair<std::string, std::string>> m_checked;
};

} // namespace pelk::test
