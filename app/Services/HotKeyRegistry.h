#pragma once

#include "app/Platform/HotKeyBackend.h"
#include "app/Services/GlobalHotKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace pelk {

class MainQueue;

// What the global hot keys of the application share: the backend, the
// identifiers (counted from 1, one per `GlobalHotKey` created, never
// reused), the registrations by identifier (held weakly: their managers own
// them) and the one press handler and binding handler, installed with the
// first registration and kept. A press runs its action on the main queue,
// after the backend's handler has returned, and only when the registration
// is still alive by then; a later answer of the desktop reaches its
// registration the same way. Main thread only; the backend and the queue
// must outlive it, and it must outlive every `GlobalHotKey` it made.
class HotKeyRegistry {
public:
    HotKeyRegistry(HotKeyBackend& backend, MainQueue& queue);
    ~HotKeyRegistry();
    HotKeyRegistry(const HotKeyRegistry&) = delete;
    HotKeyRegistry& operator=(const HotKeyRegistry&) = delete;

    // A registration with the next identifier, not yet registered.
    std::shared_ptr<GlobalHotKey> create(GlobalHotKey::Action action);
    // Registers `hotKey` with the backend under the request's name,
    // description, chord and exclusivity (its identifier is the hot key's);
    // when it is bound, or the desktop is still asking, it is recorded:
    // pressing the chord runs its action and later answers reach it.
    HotKeyBackend::Binding registerHotKey(const std::shared_ptr<GlobalHotKey>& hotKey, HotKeyBackend::Request request);

    HotKeyBackend::Kind kind() const { return m_backend.kind(); }
    std::uint32_t nextIdentifier() const { return m_nextIdentifier; }
    // The status of the most recent registration; none before the first.
    std::optional<HotKeyBackend::Status> lastStatus() const { return m_lastStatus; }

private:
    friend class GlobalHotKey;
    using Entries = std::map<std::uint32_t, std::weak_ptr<GlobalHotKey>>;

    void installHandlers();
    void release(GlobalHotKey& hotKey);
    static void fire(const Entries& entries, const HotKeyBackend::Press& press);
    static void answer(const Entries& entries, std::uint32_t identifier, const HotKeyBackend::Binding& binding);

    HotKeyBackend& m_backend;
    MainQueue& m_queue;
    // Shared with the presses waiting on the main queue, which find it gone
    // after the registry.
    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    std::uint32_t m_nextIdentifier = 1;
    bool m_handlerInstalled = false;
    std::optional<HotKeyBackend::Status> m_lastStatus;
};

} // namespace pelk
