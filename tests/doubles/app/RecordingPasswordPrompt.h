#pragma once

#include "app/Platform/PasswordPrompt.h"

#include <string_view>
#include <utility>
#include <vector>

namespace pelk::test {

// A password dialog the test answers by hand: it records what it was asked
// and how often it was dismissed.
class RecordingPasswordPrompt final : public PasswordPrompt {
public:
    struct Asked {
        QString reason;
        QString user;
    };

    std::vector<Asked> asked;
    int dismissals = 0;

    bool isShowing() const { return m_showing; }

    void ask(const QString& reason, const QString& user, Handlers handlers) override
    {
        asked.push_back({reason, user});
        m_handlers = std::move(handlers);
        m_showing = true;
    }

    void dismiss() override
    {
        if (!m_showing)
            return;
        ++dismissals;
        m_showing = false;
        m_handlers = {};
    }

    // OK with `password` typed.
    void type(std::string_view password)
    {
        m_showing = false;
        Handlers handlers = std::exchange(m_handlers, {});
        if (handlers.answered)
            handlers.answered(SecretBytes(asBytes(password)));
    }

    // The Cancel button.
    void cancel()
    {
        m_showing = false;
        Handlers handlers = std::exchange(m_handlers, {});
        if (handlers.cancelled)
            handlers.cancelled();
    }

private:
    Handlers m_handlers;
    bool m_showing = false;
};

} // namespace pelk::test
