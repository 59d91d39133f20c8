#include "app/Services/HotKeyManager.h"

#include "app/Services/HotKeyRegistry.h"

#include <utility>

namespace pelk {

HotKeyManager::HotKeyManager(HotKeyRegistry& registry, GlobalHotKey::Action action)
    : m_registry(registry), m_action(std::move(action))
{
}

HotKeyManager::~HotKeyManager() = default;

std::optional<HotKeyProblem> HotKeyManager::apply(std::uint32_t keyCode, std::uint32_t modifiers)
{
    using Status = HotKeyBackend::Status;
    // Given back first, so the same chord never collides with itself.
    m_hotKey.reset();
    std::shared_ptr<GlobalHotKey> exclusive = m_registry.create(m_action);
    switch (m_registry.registerHotKey(exclusive, keyCode, modifiers, true)) {
    case Status::ok: m_hotKey = std::move(exclusive); return std::nullopt;
    case Status::failed: return HotKeyProblem::failed;
    case Status::exists: break;
    }
    exclusive.reset();
    // Held elsewhere: ask once more without exclusivity, under a fresh
    // identifier. (X has no shared grab and answers the same again.)
    std::shared_ptr<GlobalHotKey> shared = m_registry.create(m_action);
    switch (m_registry.registerHotKey(shared, keyCode, modifiers, false)) {
    case Status::ok: m_hotKey = std::move(shared); return HotKeyProblem::shared;
    case Status::exists: return HotKeyProblem::taken;
    case Status::failed: return HotKeyProblem::failed;
    }
    return HotKeyProblem::failed;
}

void HotKeyManager::unregister()
{
    m_hotKey.reset();
}

} // namespace pelk
