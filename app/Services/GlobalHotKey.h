#pragma once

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
    using Action = std::function<void()>;

    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    std::uint32_t identifier() const { return m_identifier; }
    // The backend holds its chord.
    bool isRegistered() const { return m_registered; }

private:
    friend class HotKeyRegistry;
    GlobalHotKey(HotKeyRegistry& registry, std::uint32_t identifier, Action action);

    HotKeyRegistry& m_registry;
    const std::uint32_t m_identifier;
    const Action m_action;
    bool m_registered = false;
};

} // namespace pelk
