#pragma once

#include "app/Platform/PasswordPrompt.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace pelk::test {

// A password dialog the test answers by hand: it records what it was asked,
// how often it was told to ask again and how often it was dismissed.
class RecordingPasswordPrompt final : public PasswordPrompt {
public:
    struct Asked {
        QString reason;
        QString user;
    };

    std::vector<Asked> asked;
    int retries = 0;
    int dismissals = 0;
    // Called at each `retry`, once it is counted.
    std::function<void()> retried;

    bool isShowing() const { return m_showing; }
    // A password was given and the asker has not answered yet.
    bool isChecking() const { return m_checking; }

    void ask(const QString& reason, const QString& user, Handlers handlers) override
    {
        asked.push_back({reason, user});
        m_handlers = std::move(handlers);
        m_showing = true;
        m_checking = false;
    }

    void retry() override
    {
        if (!m_showing)
            return;
        ++retries;
        m_checking = false;
        if (retried)
            retried();
    }

    void dismiss() override
    {
        if (!m_showing)
            return;
        ++dismissals;
        m_showing = false;
        m_checking = false;
        m_handlers = {};
    }

    // OK with `password` typed; the dialog stays up, checking, as the real
    // one does, and takes no second answer meanwhile.
    void type(std::string_view password)
    {
        if (!m_showing || m_checking)
            return;
        m_checking = true;
        const auto answered = m_handlers.answered;
        if (answered)
            answered(SecretBytes(asBytes(password)));
    }

    // The Cancel button.
    void cancel()
    {
        m_showing = false;
        m_checking = false;
        Handlers handlers = std::exchange(m_handlers, {});
        if (handlers.cancelled)
            handlers.cancelled();
    }

private:
    Handlers m_handlers;
    bool m_showing = false;
    bool m_checking = false;
};

} // namespace pelk::test
