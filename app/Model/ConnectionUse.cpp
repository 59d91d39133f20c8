/*
 * Counts borrowers under one mutex: enter adds one, leaveOnce takes one away, and close sets its
 * flag before waiting for zero, so no newcomer can prolong the wait.
 */
#include "app/Model/ConnectionUse.h"

namespace pelk {

ConnectionUse::Pass::Pass(Pass&& other) noexcept : m_use(std::move(other.m_use)) { }

ConnectionUse::Pass& ConnectionUse::Pass::operator=(Pass&& other) noexcept
{
    if (this != &other) {
        leave();
        m_use = std::move(other.m_use);
    }
    return *this;
}

ConnectionUse::Pass::~Pass() { leave(); }

void ConnectionUse::Pass::leave()
{
    // Moving the pointer out first empties the pass, so a second leave or the destructor does
    // nothing.
    if (auto use = std::move(m_use))
        use->leaveOnce();
}

std::shared_ptr<ConnectionUse> ConnectionUse::make() { return std::shared_ptr<ConnectionUse>(new ConnectionUse()); }

std::optional<ConnectionUse::Pass> ConnectionUse::enter()
{
    std::lock_guard lock(m_mutex);
    if (m_closing)
        return std::nullopt;
    ++m_users;
    return Pass(shared_from_this());
}

void ConnectionUse::close()
{
    std::unique_lock lock(m_mutex);
    m_closing = true;
    // The wait releases the mutex, which leaveOnce needs to count down.
    m_left.wait(lock, [this] { return m_users == 0; });
}

bool ConnectionUse::isClosing() const
{
    std::lock_guard lock(m_mutex);
    return m_closing;
}

int ConnectionUse::users() const
{
    std::lock_guard lock(m_mutex);
    return m_users;
}

void ConnectionUse::leaveOnce()
{
    std::lock_guard lock(m_mutex);
    if (--m_users == 0)
        m_left.notify_all();
}

} // namespace pelk
