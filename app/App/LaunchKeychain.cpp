#include "app/App/LaunchKeychain.h"

#include <algorithm>
#include <optional>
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
    // Each future of a read waits for its thread as it goes.
    m_abandoned.clear();
}

void LaunchKeychain::readAhead(std::vector<Item> items)
{
    std::lock_guard guard(m_mutex);
    if (m_pending.valid())
        return;
    // Reads forgotten earlier that have ended are let go.
    std::erase_if(m_abandoned, [](const std::future<Answers>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto landing = std::make_shared<Landing>();
    try {
        // The keychain waits for the read before it goes.
        m_pending = std::async(std::launch::async, [this, items, landing] {
            Answers answers;
            // A failure is kept too, and answers the items after it without
            // asking: a keyring that did not answer would hold the read, and
            // whoever waits for it, for another time-out each.
            std::optional<Error> failed;
            for (const auto& [service, account] : items) {
                if (failed) {
                    answers.insert_or_assign(Item(service, account), *failed);
                    continue;
                }
                const Underway underway(*this);
                auto found = m_keychain->find(service, account);
                if (!found)
                    failed = found.error();
                answers.insert_or_assign(Item(service, account), std::move(found));
            }
            // Told before the return: a find after it waits for no more
            // than the hand-over.
            landing->land();
            return answers;
        });
        m_pendingItems = std::move(items);
        m_landing = std::move(landing);
    } catch (const std::system_error&) {
        // No thread to be had: every find asks the keyring.
    }
}

void LaunchKeychain::whenReadAhead(std::function<void()> landed)
{
    std::shared_ptr<Landing> landing;
    {
        std::lock_guard guard(m_mutex);
        landing = m_pending.valid() ? m_landing : nullptr;
    }
    if (!landing)
        return landed();
    landing->whenLanded(std::move(landed));
}

void LaunchKeychain::settle()
{
    if (!m_pending.valid())
        return;
    Answers read = m_pending.get();
    m_pendingItems.clear();
    m_landing.reset();
    for (auto& [item, answer] : read)
        m_answers.insert_or_assign(item, std::move(answer));
}

void LaunchKeychain::abandon()
{
    if (!m_pending.valid())
        return;
    m_landing->drop();
    m_landing.reset();
    m_abandoned.push_back(std::move(m_pending));
    m_pendingItems.clear();
}

void LaunchKeychain::forget()
{
    std::lock_guard guard(m_mutex);
    abandon();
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
            Result<std::optional<KeychainItem>> answer = std::move(kept->second);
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
