#pragma once

#include "app/Platform/Shortcut.h"
#include "app/Services/GlobalHotKey.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pelk {

class HotKeyRegistry;

// One global shortcut (the HUD's, or the scratchpad's): at most one
// registration at a time, whose presses run the action the manager was
// made with. Main thread only; the registry must outlive it.
class HotKeyManager {
public:
    HotKeyManager(HotKeyRegistry& registry, GlobalHotKey::Action action);
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Replaces the registration with the chord `keyCode` + `modifiers`
    // (Carbon form). None: registered exclusively. `shared`: registered,
    // but not exclusively. `taken`: held elsewhere, nothing registered.
    // `failed`: nothing registered, for any other reason. The previous
    // chord is given back first, so applying it again succeeds and a
    // failure leaves no registration at all.
    std::optional<HotKeyProblem> apply(std::uint32_t keyCode, std::uint32_t modifiers);
    // Gives the chord back at once.
    void unregister();

    bool isRegistered() const { return m_hotKey != nullptr; }

private:
    HotKeyRegistry& m_registry;
    const GlobalHotKey::Action m_action;
    // The one strong owner of the registration.
    std::shared_ptr<GlobalHotKey> m_hotKey;
};

} // namespace pelk
