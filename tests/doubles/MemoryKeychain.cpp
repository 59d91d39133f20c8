/*
 * Keeps keychain items in a map under service and account, and answers calls the way a test has
 * set it up. The find, update and add calls pass through one gate that counts the call and may
 * refuse it before the map is touched. The other methods set up refusals, missed finds and the
 * hook, or reach the items directly past that gate. One mutex guards all of this state, so calls
 * may come from several threads.
 */
#include "tests/doubles/MemoryKeychain.h"

#include <algorithm>

namespace pelk::test {

// Counts before it decides, so refused calls show up in calls() too. A locked keychain wins over a
// failure set for the operation. The caller must already hold m_mutex, which is not recursive.
std::optional<Error> MemoryKeychain::refusal(Operation operation)
{
    ++m_calls[operation];
    if (m_locked)
        return Error(KeychainError::withStatus(KeychainStatus::locked));
    if (auto it = m_failures.find(operation); it != m_failures.end())
        return Error(KeychainError::withStatus(it->second));
    return std::nullopt;
}

Result<std::optional<KeychainItem>> MemoryKeychain::find(const std::string& service, const std::string& account)
{
    std::lock_guard lock(m_mutex);
    if (auto e = refusal(Operation::find))
        return *e;
    auto it = m_items.find({service, account});
    // A miss is used up even when the item is absent, and max keeps the count from going below
    // zero. After missNextFinds(2), two finds answer none and the third looks at the map. A
    // refused find returned earlier and uses up no miss.
    if (it == m_items.end() || m_missedFinds > 0) {
        m_missedFinds = std::max(0, m_missedFinds - 1);
        return std::optional<KeychainItem>();
    }
    return std::optional<KeychainItem>(it->second);
}

void MemoryKeychain::missNextFinds(int count)
{
    std::lock_guard lock(m_mutex);
    m_missedFinds = count;
}

Status MemoryKeychain::update(const std::string& service, const std::string& account, const KeychainItem& item)
{
    std::lock_guard lock(m_mutex);
    if (auto e = refusal(Operation::update))
        return *e;
    auto it = m_items.find({service, account});
    if (it == m_items.end())
        return KeychainError::withStatus(KeychainStatus::noSuchItem);
    it->second = item;
    return success();
}

Status MemoryKeychain::add(const std::string& service, const std::string& account, const KeychainItem& item)
{
    std::function<void(MemoryKeychain&)> hook;
    {
        std::lock_guard lock(m_mutex);
        // Taking the hook out makes it run once, so an add made inside the hook does not start it
        // again.
        hook = std::exchange(m_beforeAdd, nullptr);
    }
    // Runs with the mutex released, because the hook calls back into this keychain and would
    // otherwise deadlock. It also runs when the add is then refused.
    if (hook)
        hook(*this);
    std::lock_guard lock(m_mutex);
    if (auto e = refusal(Operation::add))
        return *e;
    // try_emplace leaves an existing item as it is, so a rival item put by the hook survives and
    // this add reports alreadyExists.
    if (!m_items.try_emplace({service, account}, item).second)
        return KeychainError::withStatus(KeychainStatus::alreadyExists);
    return success();
}

Status MemoryKeychain::createCollection()
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_failures, [](const auto& failure) { return failure.second == KeychainStatus::noCollection; });
    return success();
}

void MemoryKeychain::setLocked(bool locked)
{
    std::lock_guard lock(m_mutex);
    m_locked = locked;
}

void MemoryKeychain::failOperation(Operation operation, std::optional<KeychainStatus> status)
{
    std::lock_guard lock(m_mutex);
    if (status)
        m_failures[operation] = *status;
    else
        m_failures.erase(operation);
}

void MemoryKeychain::setBeforeAdd(std::function<void(MemoryKeychain&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeAdd = std::move(hook);
}

std::optional<KeychainItem> MemoryKeychain::item(const std::string& service, const std::string& account) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_items.find({service, account});
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

void MemoryKeychain::put(const std::string& service, const std::string& account, KeychainItem item)
{
    std::lock_guard lock(m_mutex);
    m_items[{service, account}] = std::move(item);
}

std::size_t MemoryKeychain::itemCount() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

int MemoryKeychain::calls(Operation operation) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

int MemoryKeychain::totalCalls() const
{
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (const auto& [op, n] : m_calls)
        total += n;
    return total;
}

} // namespace pelk::test
