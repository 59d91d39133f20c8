#include "app/Services/HotKeyRegistry.h"

#include "core/Platform/MainQueue.h"

#include <utility>

namespace pelk {

HotKeyRegistry::HotKeyRegistry(HotKeyBackend& backend, MainQueue& queue) : m_backend(backend), m_queue(queue) {}

HotKeyRegistry::~HotKeyRegistry()
{
    if (m_handlerInstalled)
        m_backend.setPressHandler({});
}

std::shared_ptr<GlobalHotKey> HotKeyRegistry::create(GlobalHotKey::Action action)
{
    const std::uint32_t identifier = m_nextIdentifier++;
    return std::shared_ptr<GlobalHotKey>(new GlobalHotKey(*this, identifier, std::move(action)));
}

HotKeyBackend::Status HotKeyRegistry::registerHotKey(const std::shared_ptr<GlobalHotKey>& hotKey,
                                                     std::uint32_t keyCode, std::uint32_t modifiers, bool exclusive)
{
    if (!m_handlerInstalled) {
        m_handlerInstalled = true;
        // The action never runs inside the backend's handler: it waits for
        // the main queue, and then only if the registration still lives.
        m_backend.setPressHandler([queue = &m_queue, entries = std::weak_ptr<Entries>(m_entries)](
                                      std::uint32_t identifier) {
            queue->post([entries, identifier] {
                if (const std::shared_ptr<Entries> live = entries.lock())
                    fire(*live, identifier);
            });
        });
    }
    const HotKeyBackend::Status status = m_backend.registerHotKey(hotKey->identifier(), keyCode, modifiers, exclusive);
    m_lastStatus = status;
    if (status == HotKeyBackend::Status::ok) {
        hotKey->m_registered = true;
        (*m_entries)[hotKey->identifier()] = hotKey;
    }
    return status;
}

void HotKeyRegistry::release(GlobalHotKey& hotKey)
{
    if (hotKey.m_registered)
        m_backend.unregisterHotKey(hotKey.identifier());
    m_entries->erase(hotKey.identifier());
}

void HotKeyRegistry::fire(const Entries& entries, std::uint32_t identifier)
{
    const auto found = entries.find(identifier);
    if (found == entries.end())
        return;
    // Held while the action runs: it may release its own registration.
    const std::shared_ptr<GlobalHotKey> hotKey = found->second.lock();
    if (hotKey && hotKey->m_action)
        hotKey->m_action();
}

} // namespace pelk
