#pragma once

#include "core/Platform/Keychain.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace pelk::test {

// An in-memory keychain. Tests can lock it (every call fails as a locked
// keyring does), make one kind of call fail with a status, run a hook just
// before an add (to stage a competing writer) and count the calls made.
class MemoryKeychain final : public Keychain {
public:
    enum class Operation { find, update, add };

    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override;
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override;
    // Clears a failure of every call that says there is no collection, as
    // the Secret Service's keyring does once one is made.
    Status createCollection() override;

    void setLocked(bool locked);
    // Every later call of `operation` fails with `status`; none clears it.
    void failOperation(Operation operation, std::optional<KeychainStatus> status);
    void setBeforeAdd(std::function<void(MemoryKeychain&)> hook);
    // The next `count` finds answer "none" whatever the keychain holds, as a
    // read that came back empty from a keyring still being set up did.
    void missNextFinds(int count);

    // Direct access that bypasses locks, failures and counting.
    std::optional<KeychainItem> item(const std::string& service, const std::string& account) const;
    void put(const std::string& service, const std::string& account, KeychainItem item);
    std::size_t itemCount() const;
    int calls(Operation operation) const;
    int totalCalls() const;

private:
    using Key = std::pair<std::string, std::string>;
    std::optional<Error> refusal(Operation operation); // under m_mutex

    mutable std::mutex m_mutex;
    std::map<Key, KeychainItem> m_items;
    bool m_locked = false;
    std::map<Operation, KeychainStatus> m_failures;
    std::map<Operation, int> m_calls;
    std::function<void(MemoryKeychain&)> m_beforeAdd;
    int m_missedFinds = 0;
};

} // namespace pelk::test
