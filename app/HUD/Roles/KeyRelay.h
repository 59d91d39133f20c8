#pragma once

#include "app/HUD/State/KeyActions.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pelk {

class HUDState;
class MainQueue;
class PanelActions;

// The keys as the views hand them on: each goes to the key tables through
// the handlers the composition root plugs in (a key with no handler is not
// taken), and typing begun on another screen moves into the query field.
// Main thread only.
class KeyRelay final : public QObject, public KeyActions {
public:
    // The key tables' entry points, which read the focused widget.
    struct Handlers {
        std::function<bool(const KeyPress&)> keyDown;
        std::function<bool(const KeyPress&)> keyEquivalent;
        std::function<bool(const FieldCommand&)> queryFieldCommand;
        std::function<bool(const FieldCommand&)> dropFieldCommand;
    };

    // Everything outlives the relay.
    KeyRelay(HUDState& state, PanelActions& panel, MainQueue& queue, QObject* parent = nullptr);

    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    // --- KeyActions
    bool handleKeyDown(const KeyPress& key) override;
    bool handleKeyEquivalent(const KeyPress& key) override;
    bool handleQueryFieldCommand(const FieldCommand& command) override;
    bool handleDropFieldCommand(const FieldCommand& command) override;
    void beginTypingInQueryField(const std::optional<KeyPress>& key) override;
    bool deliveringClick() const override { return m_deliveringClick; }
    void setDeliveringClick(bool delivering) override { m_deliveringClick = delivering; }

private:
    HUDState& m_state;
    PanelActions& m_panel;
    MainQueue& m_queue;
    Handlers m_handlers;
    bool m_deliveringClick = false;
};

} // namespace pelk
