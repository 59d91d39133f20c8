/*
 * Counts the holders of each URL so that they share one platform access. `start` adds an entry or
 * raises its count, and a holder's destructor calls `release`, which lowers the count or ends the
 * access. Both change the table under one lock.
 */
#include "core/Model/SecurityScopedAccess.h"

namespace pelk {

SecurityScopedAccess::~SecurityScopedAccess()
{
    // Members are destroyed after this body, so the registry is still alive here even if this
    // holder owned the last reference to it.
    if (m_registry)
        m_registry->release(m_url);
}

bool sameAccess(const std::shared_ptr<const SecurityScopedAccess>& a,
                const std::shared_ptr<const SecurityScopedAccess>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

std::shared_ptr<SecurityScopeRegistry> SecurityScopeRegistry::make(std::shared_ptr<SecurityScope> platform)
{
    return std::make_shared<SecurityScopeRegistry>(Passkey{}, std::move(platform));
}

std::shared_ptr<const SecurityScopedAccess> SecurityScopeRegistry::start(const std::filesystem::path& url)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(url.native());
    if (it != m_entries.end()) {
        it->second.count += 1;
        // The constructor is private, which rules out `make_shared`; the registry is a friend and
        // can use `new`.
        return std::shared_ptr<const SecurityScopedAccess>(
            new SecurityScopedAccess(shared_from_this(), it->second.scopedURL));
    }
    if (!m_platform->startAccessing(url))
        return nullptr;
    m_entries.emplace(url.native(), Entry{url, 1});
    return std::shared_ptr<const SecurityScopedAccess>(new SecurityScopedAccess(shared_from_this(), url));
}

std::int64_t SecurityScopeRegistry::holderCount(const std::filesystem::path& url) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(url.native());
    return it == m_entries.end() ? 0 : it->second.count;
}

void SecurityScopeRegistry::release(const std::filesystem::path& url)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(url.native());
    if (it == m_entries.end())
        return;
    if (it->second.count > 1) {
        it->second.count -= 1;
        return;
    }
    // Moved out first because `erase` destroys the entry, and the stop still needs the URL the
    // platform was started with.
    const std::filesystem::path scoped = std::move(it->second.scopedURL);
    m_entries.erase(it);
    m_platform->stopAccessing(scoped);
}

} // namespace pelk
