#pragma once

#include "app/Model/Landing.h"

#include "core/Platform/Keychain.h"

#include <chrono>
#include <functional>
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
// to the keyring service, which the main thread would wait for (minutes,
// when the keyring waits for its user); `readAhead` reads the items the
// launch asks for on a thread of its own while the drawer opens (or while
// the lock screen waits), the launch goes on once it has landed
// (`whenReadAhead`), and the first `find` of each is answered from what it
// read. Each answer, a failure too, is kept for one find and only until the
// first write through this keychain or `forget`: the launch's own find then
// never goes to a keyring that did not answer. Everything else goes to the
// keyring as it comes. Any thread.
class LaunchKeychain final : public Keychain {
public:
    using Item = std::pair<std::string, std::string>; // service, account

    explicit LaunchKeychain(std::unique_ptr<Keychain> keychain);
    // Waits for the reads ahead still under way, forgotten ones too.
    ~LaunchKeychain() override;
    LaunchKeychain(const LaunchKeychain&) = delete;
    LaunchKeychain& operator=(const LaunchKeychain&) = delete;

    // Begins reading `items`; nothing while a read ahead is under way.
    void readAhead(std::vector<Item> items);
    // `landed` runs once, on the read's thread when the read ahead under
    // way ends, or now when none is; it replaces what waited before.
    void whenReadAhead(std::function<void()> landed);
    // Drops what was read ahead and not yet asked for, without waiting: a
    // read still under way ends on its own thread, its answers and what
    // waited for it dropped.
    void forget();
    // Since when the keyring has had a call of this keychain under way
    // without a break; none while it has none. Any thread.
    std::optional<std::chrono::steady_clock::time_point> busySince() const;

    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override;
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status createCollection() override;

private:
    using Answers = std::map<Item, Result<std::optional<KeychainItem>>>;

    // Waits for the read ahead, if one runs, and takes its answers. Under
    // m_mutex.
    void settle();
    // Drops the read ahead under way, if one runs. Under m_mutex.
    void abandon();
    // Counts a call to the keyring from its start to its end.
    class Underway;

    std::unique_ptr<Keychain> m_keychain;
    std::mutex m_mutex;
    std::vector<Item> m_pendingItems;
    std::future<Answers> m_pending;
    std::shared_ptr<Landing> m_landing;
    // Reads dropped by `forget` that may still run.
    std::vector<std::future<Answers>> m_abandoned;
    Answers m_answers;
    mutable std::mutex m_busyMutex;
    int m_callsUnderway = 0;
    std::chrono::steady_clock::time_point m_busySince;
};

} // namespace pelk
