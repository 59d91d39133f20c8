/*
 * Routes the backend's events to the hot keys by identifier. The backend's handlers only post to
 * the main queue; the posted step looks the identifier up, locks the weak entry and runs the
 * action or stores the new binding. An entry is added when a registration is bound or pending and
 * erased when its hot key is destroyed, so an event that comes too late finds nothing.
 */
#include "app/Services/HotKeyRegistry.h"

#include "core/Platform/MainQueue.h"

#include <utility>

namespace pelk {

HotKeyRegistry::HotKeyRegistry(HotKeyBackend& backend, MainQueue& queue) : m_backend(backend), m_queue(queue) { }

HotKeyRegistry::~HotKeyRegistry()
{
    // Detaches the backend from the queue. Steps already posted hold only a weak pointer to the
    // entries and do nothing once these are gone.
    if (m_handlerInstalled) {
        m_backend.setPressHandler({});
        m_backend.setBindingHandler({});
    }
}

std::shared_ptr<GlobalHotKey> HotKeyRegistry::create(GlobalHotKey::Action action)
{
    // An identifier is spent even if registration fails: a chord that falls back from exclusive to
    // shared uses two, such as 1 and then 2.
    const std::uint32_t identifier = m_nextIdentifier++;
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<GlobalHotKey>(new GlobalHotKey(*this, identifier, std::move(action)));
}

void HotKeyRegistry::installHandlers()
{
    if (m_handlerInstalled)
        return;
    m_handlerInstalled = true;
    // Nothing runs inside the backend's handlers: it waits for the main
    // queue, and then only if the registration still lives.
    const std::weak_ptr<Entries> entries = m_entries;
    // Captures the queue and the weak entries rather than the registry, so a posted step never
    // touches a registry that has been destroyed.
    m_backend.setPressHandler([queue = &m_queue, entries](const HotKeyBackend::Press& press) {
        queue->post([entries, press] {
            if (const std::shared_ptr<Entries> live = entries.lock())
                fire(*live, press);
        });
    });
    m_backend.setBindingHandler(
        [queue = &m_queue, entries](std::uint32_t identifier, const HotKeyBackend::Binding& binding) {
            queue->post([entries, identifier, binding] {
                if (const std::shared_ptr<Entries> live = entries.lock())
                    answer(*live, identifier, binding);
            });
        });
}

HotKeyBackend::Binding HotKeyRegistry::registerHotKey(const std::shared_ptr<GlobalHotKey>& hotKey,
                                                      HotKeyBackend::Request request)
{
    using BindingStatus = HotKeyBackend::Status;
    // Installed before the backend is asked, so an answer that follows at once already has a
    // handler.
    installHandlers();
    request.identifier = hotKey->identifier();
    const HotKeyBackend::Binding binding = m_backend.registerHotKey(request);
    m_lastStatus = binding.status;
    // Stored for failures too, but only a bound or pending hot key is marked registered and
    // entered in the map.
    hotKey->m_binding = binding;
    if (binding.status == BindingStatus::ok || binding.status == BindingStatus::pending) {
        hotKey->m_registered = true;
        (*m_entries)[hotKey->identifier()] = hotKey;
    }
    return binding;
}

void HotKeyRegistry::release(GlobalHotKey& hotKey)
{
    // A failed attempt holds nothing in the backend, so only a registered one is taken back there;
    // erasing an identifier that was never entered does nothing.
    if (hotKey.m_registered)
        m_backend.unregisterHotKey(hotKey.identifier());
    m_entries->erase(hotKey.identifier());
}

void HotKeyRegistry::fire(const Entries& entries, const HotKeyBackend::Press& press)
{
    const auto found = entries.find(press.identifier);
    if (found == entries.end())
        return;
    // Held while the action runs: it may release its own registration.
    const std::shared_ptr<GlobalHotKey> hotKey = found->second.lock();
    if (hotKey && hotKey->m_action)
        hotKey->m_action(press.activationToken);
}

void HotKeyRegistry::answer(const Entries& entries, std::uint32_t identifier, const HotKeyBackend::Binding& binding)
{
    const auto found = entries.find(identifier);
    if (found == entries.end())
        return;
    const std::shared_ptr<GlobalHotKey> hotKey = found->second.lock();
    // A repeated answer is dropped: pending to ok runs the callback, a second identical ok does
    // not.
    if (!hotKey || hotKey->m_binding == binding)
        return;
    // Updated before the callback runs, so code it calls, such as the manager's isPending() or
    // trigger(), already sees the new answer.
    hotKey->m_binding = binding;
    if (const GlobalHotKey::BindingChanged changed = hotKey->m_bindingChanged)
        changed(binding);
}

} // namespace pelk
