#pragma once

#include "app/Platform/Shortcut.h"
#include "app/Services/GlobalHotKey.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pelk {

class HotKeyRegistry;

// One global shortcut (the HUD's, or the scratchpad's): at most one
// registration at a time, whose presses run the action the manager was
// made with. Main thread only; the registry must outlive it.
class HotKeyManager {
public:
    // How the shortcut presents itself to a desktop that lists it: a name
    // stable across runs, and what it does.
    struct Identity {
        QString name;
        QString description;
    };
    // Where the registration stands after the desktop answered later: the
    // problem (none when it answers), and the trigger the desktop names.
    using Changed = std::function<void(std::optional<HotKeyProblem> problem, std::optional<QString> trigger)>;

    HotKeyManager(HotKeyRegistry& registry, GlobalHotKey::Action action, Identity identity = {});
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Replaces the registration with the chord `keyCode` + `modifiers`
    // (stored form). None: registered exclusively, or asked of a desktop
    // that answers later (through `setChanged`'s callback). `shared`:
    // registered, but not exclusively. `taken`: held elsewhere, nothing
    // registered. `refused`: the desktop declined. `failed`: nothing
    // registered, for any other reason. The previous chord is given back
    // first, so applying it again succeeds and a failure leaves no
    // registration at all.
    std::optional<HotKeyProblem> apply(std::uint32_t keyCode, std::uint32_t modifiers);
    // Gives the chord back at once.
    void unregister();
    void setChanged(Changed changed) { m_changed = std::move(changed); }

    bool isRegistered() const { return m_hotKey != nullptr; }
    // The desktop has not answered yet.
    bool isPending() const;
    // The trigger the desktop named for the registration; none from a
    // backend that binds the chord asked for, or when nothing is bound.
    std::optional<QString> trigger() const;

private:
    void keep(std::shared_ptr<GlobalHotKey> hotKey);

    HotKeyRegistry& m_registry;
    const GlobalHotKey::Action m_action;
    const Identity m_identity;
    Changed m_changed;
    // The one strong owner of the registration.
    std::shared_ptr<GlobalHotKey> m_hotKey;
};

} // namespace pelk
