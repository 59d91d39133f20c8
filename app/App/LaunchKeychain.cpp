#include "app/App/LaunchKeychain.h"

#include <algorithm>
#include <system_error>

namespace pelk {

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
        m_pending = std::async(std::launch::async, [keychain = m_keychain.get(), items] {
            Answers answers;
            for (const auto& [service, account] : items) {
                // A failure is not kept: the find that asks meets it again.
                if (auto found = keychain->find(service, account))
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
    return m_keychain->find(service, account);
}

Status LaunchKeychain::update(const std::string& service, const std::string& account, const KeychainItem& item)
{
    forget();
    return m_keychain->update(service, account, item);
}

Status LaunchKeychain::add(const std::string& service, const std::string& account, const KeychainItem& item)
{
    forget();
    return m_keychain->add(service, account, item);
}

Status LaunchKeychain::createCollection()
{
    forget();
    return m_keychain->createCollection();
}

} // namespace pelk
