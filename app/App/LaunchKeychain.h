#pragma once

#include "core/Platform/Keychain.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk {

// The keyring as the launch reads it. Each keyring read is a few round trips
// to the keyring service, which the main thread would wait for once the
// drawer is open; `readAhead` reads the items the launch asks for then on a
// thread of its own while the drawer opens, and the first `find` of each is
// answered from what it read. Only answers the keyring gave (an item or
// none) are kept, each for one find and only until the first write through
// this keychain or `forget`; everything else goes to the keyring as it
// comes. Any thread.
class LaunchKeychain final : public Keychain {
public:
    using Item = std::pair<std::string, std::string>; // service, account

    explicit LaunchKeychain(std::unique_ptr<Keychain> keychain);
    // Waits for a read ahead still under way.
    ~LaunchKeychain() override;
    LaunchKeychain(const LaunchKeychain&) = delete;
    LaunchKeychain& operator=(const LaunchKeychain&) = delete;

    // Begins reading `items`; nothing while a read ahead is under way.
    void readAhead(std::vector<Item> items);
    // Drops what was read ahead and not yet asked for.
    void forget();
    // Since when the keyring has had a call of this keychain under way
    // without a break; none while it has none. Any thread.
    std::optional<std::chrono::steady_clock::time_point> busySince() const;

    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override;
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status createCollection() override;

private:
    using Answers = std::map<Item, std::optional<KeychainItem>>;

    // Waits for the read ahead, if one runs, and takes its answers. Under
    // m_mutex.
    void settle();
    // Counts a call to the keyring from its start to its end.
    class Underway;

    std::unique_ptr<Keychain> m_keychain;
    std::mutex m_mutex;
    std::vector<Item> m_pendingItems;
    std::future<Answers> m_pending;
    Answers m_answers;
    mutable std::mutex m_busyMutex;
    int m_callsUnderway = 0;
    std::chrono::steady_clock::time_point m_busySince;
};

} // namespace pelk
