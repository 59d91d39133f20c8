#pragma once

#include "app/Platform/HotKeyBackend.h"
#include "app/Platform/Shortcut.h"

#include <deque>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelk::test {

// A desktop in memory that registers chords as a desktop with shared
// registration would: a chord another program holds is refused when asked
// for exclusively, and allowed beside it when that program shares it; a
// chord one of our registrations holds is refused either way. Answers can
// also be scripted. Presses go straight to the handler, as the backend's
// event callback would deliver them. As a desktop that binds chords itself
// (`Kind::desktop`), it may answer `pending` and settle later through
// `answerLater`.
class ManualHotKeyBackend final : public HotKeyBackend {
public:
    struct Call {
        std::uint32_t identifier;
        Shortcut chord;
        bool exclusive;
        Status status;
        QString name;
    };

    explicit ManualHotKeyBackend(Kind kind = Kind::grab) : m_kind(kind) { }

    Kind kind() const override { return m_kind; }

    void setPressHandler(PressHandler handler) override
    {
        m_handler = std::move(handler);
        ++m_handlersSet;
    }

    void setBindingHandler(BindingHandler handler) override { m_bindingHandler = std::move(handler); }

    Binding registerHotKey(const Request& request) override
    {
        const std::uint32_t identifier = request.identifier;
        const Shortcut chord = request.chord;
        const bool exclusive = request.exclusive;
        Status status = Status::ok;
        if (!m_answers.empty()) {
            status = m_answers.front();
            m_answers.pop_front();
        } else if (const auto elsewhere = m_elsewhere.find(chord); elsewhere != m_elsewhere.end()) {
            status = exclusive || !elsewhere->second ? Status::exists : Status::ok;
        } else {
            for (const auto& [id, held] : m_registered) {
                if (held == chord)
                    status = Status::exists;
            }
        }
        if (status == Status::ok || status == Status::pending)
            m_registered[identifier] = chord;
        m_calls.push_back({identifier, chord, exclusive, status, request.name});
        return {status, std::nullopt};
    }

    // The desktop answers, or changes its answer for, `identifier`, as the
    // backend's callback would deliver it.
    void answerLater(std::uint32_t identifier, const Binding& binding)
    {
        if (binding.status != Status::ok && binding.status != Status::pending)
            m_registered.erase(identifier);
        if (const BindingHandler handler = m_bindingHandler)
            handler(identifier, binding);
    }

    void unregisterHotKey(std::uint32_t identifier) override
    {
        m_registered.erase(identifier);
        m_unregistered.push_back(identifier);
    }

    // Another program holds `chord`; `shares` lets others register it
    // beside it, not exclusively.
    void holdElsewhere(Shortcut chord, bool shares = false) { m_elsewhere[chord] = shares; }
    // The next registrations answer these, in order, whatever the chord.
    void answerNext(Status status) { m_answers.push_back(status); }

    // Presses `chord`: true when one of our registrations holds it.
    bool press(Shortcut chord)
    {
        for (const auto& [id, held] : m_registered) {
            if (held == chord) {
                deliver(id);
                return true;
            }
        }
        return false;
    }
    // Delivers a press of `identifier` whether or not it is registered, as
    // one already under way when it was given back.
    void deliver(std::uint32_t identifier, const QString& activationToken = QString())
    {
        if (const PressHandler handler = m_handler)
            handler({identifier, activationToken});
    }

    const std::vector<Call>& calls() const { return m_calls; }
    const std::map<std::uint32_t, Shortcut>& registered() const { return m_registered; }
    const std::vector<std::uint32_t>& unregistered() const { return m_unregistered; }
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    int handlersSet() const { return m_handlersSet; }

private:
    Kind m_kind;
    PressHandler m_handler;
    BindingHandler m_bindingHandler;
    int m_handlersSet = 0;
    std::unordered_map<Shortcut, bool> m_elsewhere;
    std::deque<Status> m_answers;
    std::map<std::uint32_t, Shortcut> m_registered;
    std::vector<std::uint32_t> m_unregistered;
    std::vector<Call> m_calls;
};

} // namespace pelk::test
