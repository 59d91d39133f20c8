#pragma once

#include "app/Platform/KeyPress.h"

#include <optional>

class QObject;

namespace pelk {

struct HUDActions;
class MainQueue;
class PanelActions;

// Moves typing that began on another screen into the query field without
// losing the key that began it.
namespace QueryReplay {

// Puts the rows for the current query in place with the selection at the
// top; then, on the next turn of `queue` (when the search screen's field
// exists) and only while the controller does, gives the keyboard to the
// panel's first text field with the caret at its end and replays `key`
// there: first to the field's input method, which may compose it, else
// typed at the caret. Without a field, or one that does not edit, the key's
// text goes straight into the query. So the first key is never lost.
void begin(const HUDActions& actions, MainQueue& queue, const std::optional<KeyPress>& key);
// The same for the query field of `panel`, held weakly through `lifetime`.
void begin(PanelActions& panel, QObject& lifetime, MainQueue& queue, const std::optional<KeyPress>& key);

} // namespace QueryReplay

} // namespace pelk
