#include "app/HUD/State/KeyActions.h"

#include "app/Platform/KeyCodes.h"

#include "core/Platform/ScopeExit.h"

namespace pelk {

void KeyActions::performShortcut(const ShortcutChord& chord)
{
    const KeyPress key = chord.keyPress();
    setDeliveringClick(true);
    // Cleared on every way out, so that no later typed key passes for a click.
    const ScopeExit delivered([this] { setDeliveringClick(false); });
    if ((chord.modifiers & KeyCodes::command) != 0)
        handleKeyEquivalent(key);
    else
        handleKeyDown(key);
}

} // namespace pelk
