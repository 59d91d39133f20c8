/*
 * Ties a registration to its object's lifetime: destruction calls back into the registry, which
 * must therefore still exist.
 */
#include "app/Services/GlobalHotKey.h"

#include "app/Services/HotKeyRegistry.h"

#include <utility>

namespace pelk {

GlobalHotKey::GlobalHotKey(HotKeyRegistry& registry, std::uint32_t identifier, Action action)
    : m_registry(registry), m_identifier(identifier), m_action(std::move(action))
{
}

GlobalHotKey::~GlobalHotKey() { m_registry.release(*this); }

} // namespace pelk
