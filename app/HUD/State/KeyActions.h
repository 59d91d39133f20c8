#pragma once

#include "app/HUD/State/FieldCommand.h"
#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/KeyPress.h"

#include <optional>

namespace pelk {

// The keys as the views hand them on to the key tables. Main thread only.
class KeyActions {
public:
    virtual ~KeyActions() = default;

    virtual bool handleKeyDown(const KeyPress& key) = 0;
    virtual bool handleKeyEquivalent(const KeyPress& key) = 0;
    virtual bool handleQueryFieldCommand(const FieldCommand& command) = 0;
    virtual bool handleDropFieldCommand(const FieldCommand& command) = 0;
    // Moves typing that began on another screen into the query field,
    // replaying `key` there.
    virtual void beginTypingInQueryField(const std::optional<KeyPress>& key) = 0;

    // A key made from a click on a key hint is being delivered.
    virtual bool deliveringClick() const = 0;
    virtual void setDeliveringClick(bool delivering) = 0;

    // Replays a clicked chord through the key tables: with Ctrl as a key
    // equivalent, else as a key-down, with `deliveringClick` set meanwhile.
    void performShortcut(const ShortcutChord& chord);
};

} // namespace pelk
