#include "app/App/LaunchKeychain.h"

#include <algorithm>
#include <system_error>

namespace pelk {

class LaunchKeychain::Underway {
public:
    explicit Underway(LaunchKeychain& keychain) : m_keychain(keychain)
    {
        std::lock_guard guard(m_keychain.m_busyMutex);
        if (m_keychain.m_callsUnderway++ == 0)
            m_keychain.m_busySince = std::chrono::steady_clock::now();
    }
    ~Underway()
    {
        std::lock_guard guard(m_keychain.m_busyMutex);
        --m_keychain.m_callsUnderway;
    }
    Underway(const Underway&) = delete;
    Underway& operator=(const Underway&) = delete;

private:
    LaunchKeychain& m_keychain;
};

LaunchKeychain::LaunchKeychain(std::unique_ptr<Keychain> keychain) : m_keychain(std::move(keychain)) { }

LaunchKeychain::~LaunchKeychain()
{
    std::lock_guard guard(m_mutex);
    settle();
}

void LaunchKeychain::readAhead(std::vector<Item> items)
{
    std::lock_guard guard(m_mutex);
    if (m_pending.valid())
        return;
    try {
        // The keychain waits for the read before it goes.
        m_pending = std::async(std::launch::async, [this, items] {
            Answers answers;
            for (const auto& [service, account] : items) {
                const Underway underway(*this);
                // A failure is not kept: the find that asks meets it again.
                // Nor are the items after it read: a keyring that did not
                // answer would hold the read, and whoever waits for it, for
                // another time-out each.
                auto found = m_keychain->find(service, account);
                if (!found)
                    break;
                answers.emplace(Item(service, account), std::move(*found));
            }
            return answers;
        });
        m_pendingItems = std::move(items);
    } catch (const std::system_error&) {
        // No thread to be had: every find asks the keyring.
    }
}

void LaunchKeychain::settle()
{
    if (!m_pending.valid())
        return;
    Answers read = m_pending.get();
    m_pendingItems.clear();
    for (auto& [item, answer] : read)
        m_answers.insert_or_assign(item, std::move(answer));
}

void LaunchKeychain::forget()
{
    std::lock_guard guard(m_mutex);
    settle();
    m_answers.clear();
}

Result<std::optional<KeychainItem>> LaunchKeychain::find(const std::string& service, const std::string& account)
{
    {
        std::lock_guard guard(m_mutex);
        const Item item(service, account);
        // Only a find of an item being read ahead waits for the read.
        if (std::find(m_pendingItems.begin(), m_pendingItems.end(), item) != m_pendingItems.end())
            settle();
        if (auto kept = m_answers.find(item); kept != m_answers.end()) {
            std::optional<KeychainItem> answer = std::move(kept->second);
            m_answers.erase(kept);
            return answer;
        }
    }
    const Underway underway(*this);
    return m_keychain->find(service, account);
}

std::optional<std::chrono::steady_clock::time_point> LaunchKeychain::busySince() const
{
    std::lock_guard guard(m_busyMutex);
    if (m_callsUnderway == 0)
        return std::nullopt;
    return m_busySince;
}

Status LaunchKeychain::update(const std::string& service, const std::string& account, const KeychainItem& item)
{
    forget();
    const Underway underway(*this);
    return m_keychain->update(service, account, item);
}

Status LaunchKeychain::add(const std::string& service, const std::string& account, const KeychainItem& item)
{
    forget();
    const Underway underway(*this);
    return m_keychain->add(service, account, item);
}

Status LaunchKeychain::createCollection()
{
    forget();
    const Underway underway(*this);
    return m_keychain->createCollection();
}

} // namespace pelk
