#include "app/Platform/PasswordAuthenticator.h"

#include "app/Platform/PasswordCheck.h"
#include "app/Platform/PasswordPrompt.h"
#include "app/Platform/SessionEvents.h"

#include "core/Platform/MainQueue.h"

namespace pelk {

PasswordAuthenticator::PasswordAuthenticator(PasswordCheck& check, PasswordPrompt& prompt, MainQueue& mainQueue,
                                             SessionEvents& events, QString user, QObject* parent)
    : QObject(parent), m_check(check), m_prompt(prompt), m_mainQueue(mainQueue), m_user(std::move(user))
{
    // Nobody is there to type: the dialog goes, as the system's own does
    // when the screen locks.
    connect(&events, &SessionEvents::walkAway, this, [this] { end(AuthenticationError::Code::systemCancel); });
}

// Also when no request is pending: the last one's answer may have ended
// the authenticator before it closed the prompt.
PasswordAuthenticator::~PasswordAuthenticator() { m_prompt.dismiss(); }

AuthenticationAvailability PasswordAuthenticator::availability() { return availabilityOf(m_check); }

AuthenticationAvailability PasswordAuthenticator::availabilityOf(const PasswordCheck& check)
{
    const Status ready = check.canCheck();
    return authenticationAvailability(ready.ok(), ready.ok() ? nullptr : &ready.error());
}

void PasswordAuthenticator::authenticate(const QString& reason, Completion completion)
{
    if (m_pending) {
        complete(std::move(completion),
                 AuthenticationError(AuthenticationError::Code::systemCancel, "another authentication is under way"));
        return;
    }
    Status ready = m_check.canCheck();
    if (!ready) {
        complete(std::move(completion), std::move(ready));
        return;
    }
    const std::uint64_t id = ++m_serial;
    m_pending = Request{id, std::move(completion)};
    m_prompt.ask(reason, m_user,
                 {[this, id](SecretBytes password) { answered(id, std::move(password)); },
                  [this, id] {
                      if (m_pending && m_pending->id == id)
                          end(AuthenticationError::Code::userCancel);
                  }});
}

void PasswordAuthenticator::cancel() { end(AuthenticationError::Code::appCancel); }

void PasswordAuthenticator::answered(std::uint64_t id, SecretBytes password)
{
    if (!m_pending || m_pending->id != id || m_pending->checking)
        return;
    m_pending->checking = true;
    m_checks.async(
        [this, id, user = m_user.toStdString(), password = std::move(password), alive = std::weak_ptr<int>(m_alive)] {
            // The authenticator waits for this job before it goes, so the check
            // is still there; the answer may come back after it has gone.
            Status outcome = m_check.check(user, password);
            m_mainQueue.post([this, id, outcome = std::move(outcome), alive] {
                if (!alive.expired())
                    checked(id, outcome);
            });
        });
}

void PasswordAuthenticator::checked(std::uint64_t id, Status outcome)
{
    if (!m_pending || m_pending->id != id)
        return;
    // Told in the prompt, which has held the keyboard since OK: closed,
    // it would leave the keys typed on to the window behind it.
    if (!outcome && outcome.error().is<AuthenticationError>(AuthenticationError::Code::authenticationFailed)) {
        m_pending->checking = false;
        m_prompt.retry();
        return;
    }
    Completion completion = std::move(m_pending->completion);
    m_pending.reset();
    // The answer first, the prompt closed after: the caller takes the
    // keyboard while the prompt still holds it, so the desktop never hands
    // it elsewhere in between. Unless the answer asked again, in the same
    // prompt.
    const std::weak_ptr<int> alive = m_alive;
    completion(std::move(outcome));
    if (!alive.expired() && !m_pending)
        m_prompt.dismiss();
}

void PasswordAuthenticator::end(AuthenticationError::Code code)
{
    if (!m_pending)
        return;
    Completion completion = std::move(m_pending->completion);
    m_pending.reset();
    m_prompt.dismiss();
    complete(std::move(completion), AuthenticationError(code));
}

void PasswordAuthenticator::complete(Completion completion, Status outcome)
{
    // Never inside the caller's own call: it may be in the middle of
    // changing its state.
    m_mainQueue.post([completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); });
}

} // namespace pelk
