#pragma once

#include "app/Platform/HotKeyBackend.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace pelk {

class HotKeyRegistry;

// One registration of a chord, successful or attempted, under an identifier
// its registry never hands out again. It stays registered until it is
// released: then it gives its chord back and leaves the registry, so a
// press already on its way finds nothing to run.
class GlobalHotKey {
public:
    // Runs for a press, with the desktop's activation token (empty when it
    // gave none).
    using Action = std::function<void(const QString& activationToken)>;
    // Runs when the desktop answers a pending registration, or changes it.
    using BindingChanged = std::function<void(const HotKeyBackend::Binding& binding)>;

    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    std::uint32_t identifier() const { return m_identifier; }
    // The backend holds its chord, or is still asking the desktop for it.
    bool isRegistered() const { return m_registered; }
    // The desktop's latest answer.
    const HotKeyBackend::Binding& binding() const { return m_binding; }
    void setBindingChanged(BindingChanged changed) { m_bindingChanged = std::move(changed); }

private:
    friend class HotKeyRegistry;
    GlobalHotKey(HotKeyRegistry& registry, std::uint32_t identifier, Action action);

    HotKeyRegistry& m_registry;
    const std::uint32_t m_identifier;
    const Action m_action;
    BindingChanged m_bindingChanged;
    bool m_registered = false;
    HotKeyBackend::Binding m_binding;
};

} // namespace pelk
