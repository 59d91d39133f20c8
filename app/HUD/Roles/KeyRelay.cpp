#include "app/HUD/Roles/KeyRelay.h"

#include "app/HUD/Roles/QueryReplay.h"
#include "app/HUD/State/HUDState.h"

namespace pelk {

KeyRelay::KeyRelay(HUDState& state, PanelActions& panel, MainQueue& queue, QObject* parent)
    : QObject(parent), m_state(state), m_panel(panel), m_queue(queue)
{
}

bool KeyRelay::handleKeyDown(const KeyPress& key) { return m_handlers.keyDown && m_handlers.keyDown(key); }

bool KeyRelay::handleKeyEquivalent(const KeyPress& key)
{
    return m_handlers.keyEquivalent && m_handlers.keyEquivalent(key);
}

bool KeyRelay::handleQueryFieldCommand(const FieldCommand& command)
{
    return m_handlers.queryFieldCommand && m_handlers.queryFieldCommand(command);
}

bool KeyRelay::handleDropFieldCommand(const FieldCommand& command)
{
    return m_handlers.dropFieldCommand && m_handlers.dropFieldCommand(command);
}

void KeyRelay::beginTypingInQueryField(const std::optional<KeyPress>& key)
{
    m_state.setScreen(HUDScreen::search);
    m_state.setOpenCardID(std::nullopt);
    // The search's rows with the selection at the top, then the field and
    // the key that began the typing, which was taken here.
    QueryReplay::begin(m_panel, *this, m_queue, key);
}

} // namespace pelk
