/*
 * Keeps one shortcut registered by owning its hot key: dropping the pointer is what gives the
 * chord back. Applying a chord tries an exclusive registration first and a shared one only when
 * the chord is already held. A hot key that is bound or still pending is kept, and its later
 * answers are translated into problems and passed to the manager's callback.
 */
#include "app/Services/HotKeyManager.h"

#include "app/Services/HotKeyRegistry.h"

#include <utility>

namespace pelk {

namespace {

using BackendStatus = HotKeyBackend::Status;

std::optional<HotKeyProblem> problemOf(BackendStatus status)
{
    switch (status) {
    case BackendStatus::ok:
    case BackendStatus::pending:
        // Pending is no problem yet: the desktop's verdict arrives later through the binding
        // callback.
        return std::nullopt;
    case BackendStatus::exists:
        return HotKeyProblem::taken;
    case BackendStatus::refused:
        return HotKeyProblem::refused;
    case BackendStatus::failed:
        return HotKeyProblem::failed;
    }
    return HotKeyProblem::failed;
}

} // namespace

HotKeyManager::HotKeyManager(HotKeyRegistry& registry, GlobalHotKey::Action action, Identity identity)
    : m_registry(registry), m_action(std::move(action)), m_identity(std::move(identity))
{
}

HotKeyManager::~HotKeyManager() = default;

std::optional<HotKeyProblem> HotKeyManager::apply(std::uint32_t keyCode, std::uint32_t modifiers)
{
    // Given back first, so the same chord never collides with itself.
    m_hotKey.reset();
    // The identifier given here does not matter: registerHotKey overwrites it with the hot key's
    // own, in both attempts.
    HotKeyBackend::Request request{0, m_identity.name, m_identity.description, {keyCode, modifiers}, true};
    std::shared_ptr<GlobalHotKey> exclusive = m_registry.create(m_action);
    const BackendStatus first = m_registry.registerHotKey(exclusive, request).status;
    if (first == BackendStatus::ok || first == BackendStatus::pending)
        keep(std::move(exclusive));
    // Success leaves here too: for ok and pending problemOf gives none, and the hot key was kept
    // just above. Only exists goes on to the second attempt.
    if (first != BackendStatus::exists)
        return problemOf(first);
    exclusive.reset();
    // Held elsewhere: ask once more without exclusivity, under a fresh
    // identifier. (X has no shared grab and answers the same again.)
    request.exclusive = false;
    std::shared_ptr<GlobalHotKey> shared = m_registry.create(m_action);
    const BackendStatus second = m_registry.registerHotKey(shared, request).status;
    // Returning here destroys the second hot key as well, so m_hotKey stays empty after a failure.
    if (second != BackendStatus::ok && second != BackendStatus::pending)
        return problemOf(second);
    keep(std::move(shared));
    return HotKeyProblem::shared;
}

void HotKeyManager::keep(std::shared_ptr<GlobalHotKey> hotKey)
{
    // The registration dies with the manager, so the callback never
    // outlives it.
    hotKey->setBindingChanged([this](const HotKeyBackend::Binding& binding) {
        // Called through a copy, so the callback may replace itself with setChanged while it runs.
        if (const Changed changed = m_changed)
            changed(problemOf(binding.status), binding.status == BackendStatus::ok ? binding.trigger : std::nullopt);
    });
    m_hotKey = std::move(hotKey);
}

void HotKeyManager::unregister() { m_hotKey.reset(); }

bool HotKeyManager::isPending() const { return m_hotKey && m_hotKey->binding().status == BackendStatus::pending; }

std::optional<QString> HotKeyManager::trigger() const
{
    // A pending registration is kept too, so a non-null m_hotKey alone does not mean that the
    // chord is bound.
    if (!m_hotKey || m_hotKey->binding().status != BackendStatus::ok)
        return std::nullopt;
    return m_hotKey->binding().trigger;
}

} // namespace pelk
