#include "app/Platform/LoginItem.h"

#include "core/Platform/MainQueue.h"

namespace pelk {

LoginItem::LoginItem(LoginItemService& service, MainQueue& mainQueue, QObject* parent)
    : QObject(parent), m_service(service), m_mainQueue(mainQueue)
{
}

LoginItem::~LoginItem() = default;

LoginItemStatus LoginItem::status()
{
    if (!m_known)
        m_known = m_service.readStatus();
    return *m_known;
}

void LoginItem::setEnabled(bool on)
{
    m_error.reset();
    m_known.reset();
    ++m_generation;
    Status outcome;
    if (on) {
        // Registering again while the user's approval is awaited would only
        // ask again.
        m_known = m_service.readStatus();
        if (!showsOn(*m_known))
            outcome = m_service.registerItem();
    } else {
        outcome = m_service.unregisterItem();
    }
    if (!outcome)
        m_error = outcome.error();
    m_known.reset();
    ++m_generation;
    Q_EMIT changed();
}

void LoginItem::forgetStatus()
{
    m_known.reset();
    ++m_generation;
    Q_EMIT changed();
}

void LoginItem::recheck()
{
    if (m_rechecking)
        return;
    m_rechecking = true;
    const std::uint64_t startedAt = m_generation;
    m_reads.async([this, startedAt, alive = std::weak_ptr<int>(m_alive)] {
        // The item waits for this job before it goes, so the service is
        // still there; the answer may come back after it has gone.
        const LoginItemStatus read = m_service.readStatus();
        m_mainQueue.post([this, startedAt, read, alive] {
            if (!alive.expired())
                finishRecheck(startedAt, read);
        });
    });
}

void LoginItem::finishRecheck(std::uint64_t startedAt, LoginItemStatus read)
{
    m_rechecking = false;
    if (m_generation != startedAt || m_known == read)
        return;
    m_known = read;
    ++m_generation;
    Q_EMIT changed();
}

void LoginItem::openSettings() { m_service.openSettings(); }

} // namespace pelk
