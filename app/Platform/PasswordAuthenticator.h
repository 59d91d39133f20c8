#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which the core's headers reach.
#ifndef Q_MOC_RUN
#include "app/Platform/Authenticator.h"

#include "core/Platform/Bytes.h"
#include "core/Platform/SerialQueue.h"
#endif

namespace pelk {

class MainQueue;
class PasswordCheck;
class PasswordPrompt;
class SessionEvents;

// The device owner proves who they are with their own login password, typed
// into our prompt and checked by the system off the main thread. The prompt
// stays up while a password is checked; a wrong one is told in the prompt,
// which asks again, so the request goes on. It ends with the check's other
// answers (success, or a check that could not be made), with `userCancel`
// when the prompt is cancelled, with `appCancel` on `cancel()`, and with
// `systemCancel` when the user walks away (sleep, screens off, screen lock,
// session switched out) or a second request comes while one is pending. A
// check still running when the request ended is left to finish and its
// answer dropped.
class PasswordAuthenticator final : public QObject, public Authenticator {
    Q_OBJECT
public:
    // Every collaborator must outlive the authenticator. `user` is the
    // login name the password belongs to.
    PasswordAuthenticator(PasswordCheck& check, PasswordPrompt& prompt, MainQueue& mainQueue, SessionEvents& events,
                          QString user, QObject* parent = nullptr);
    ~PasswordAuthenticator() override;

    AuthenticationAvailability availability() override;
    // What `availability` answers over `check`, before any prompt is made.
    static AuthenticationAvailability availabilityOf(const PasswordCheck& check);
    void authenticate(const QString& reason, Completion completion) override;
    void cancel() override;

    bool isPending() const { return m_pending.has_value(); }

private:
    struct Request {
        std::uint64_t id = 0;
        Completion completion;
        // A password given is being checked; the prompt takes no other.
        bool checking = false;
    };

    void answered(std::uint64_t id, SecretBytes password);
    void checked(std::uint64_t id, Status outcome);
    // Ends the pending request with `code`, closing the prompt.
    void end(AuthenticationError::Code code);
    void complete(Completion completion, Status outcome);

    PasswordCheck& m_check;
    PasswordPrompt& m_prompt;
    MainQueue& m_mainQueue;
    QString m_user;
    std::optional<Request> m_pending;
    std::uint64_t m_serial = 0;
    // Answers that come back after the authenticator is gone find this
    // expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Last, so that it is the first to go: its destructor waits for a check
    // under way, which uses `m_check`.
    SerialQueue m_checks{"pelk.password-check"};
};

} // namespace pelk
