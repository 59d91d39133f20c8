#pragma once

#include "app/HUD/State/FieldCommand.h"
#include "app/HUD/State/HUDActions.h"
#include "app/Platform/KeyPress.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace pelk {

class Strings;

class KeyboardLayouts;
class Preferences;
struct RecentFile;

// Every key the panel answers itself, as tables over HUDActions: the two
// interceptors that see a key first, the key equivalents (chords with Ctrl),
// the plain keys, and the commands of the query field and of the drop
// screen's card field. Each handler answers whether it consumed the key;
// a key it passes on goes on through the toolkit's own handling, so text
// fields keep their editing keys.
//
// Order for one key-down in the panel: interceptPreviewKey, then
// interceptQueryFieldKey; then handleKeyEquivalent for a chord; then the
// focused field, whose commands go to the command handlers first; last
// handleKeyDown. The tables keep no state of their own. Main thread only.
class HUDKeyTables {
public:
    enum class InterfaceSizeStep { larger, smaller, actualSize };

    // What has the keyboard in the key's window, as the interceptors ask.
    struct KeyFocus {
        // A one-line text field is being edited.
        bool inOneLineField = false;
        // An input method is composing in the focused text editor.
        bool hasMarkedText = false;
        // The one-line field's text.
        QString fieldText{};
    };

    // `preferences` hold the interface size; `layouts` give the Latin
    // letter of a chord's key under other scripts; `strings` say the
    // footer's flashes. All must outlive the tables.
    HUDKeyTables(HUDActions actions, Preferences& preferences, const KeyboardLayouts& layouts, const Strings& strings);

    // Escape while the preview is open closes the preview only, unless an
    // input method is composing.
    bool interceptPreviewKey(const KeyPress& key, const KeyFocus& focus);
    // Space in the empty query field previews the selection.
    bool interceptQueryFieldKey(const KeyPress& key, const KeyFocus& focus);
    // Chords with Ctrl; anything else is passed on untouched.
    bool handleKeyEquivalent(const KeyPress& key);
    // A key no responder took.
    bool handleKeyDown(const KeyPress& key);
    bool handleQueryFieldCommand(const FieldCommand& command);
    bool handleDropFieldCommand(const FieldCommand& command);

    // Ctrl+= and Ctrl++ (also Ctrl+Shift++) enlarge, Ctrl+- shrinks, Ctrl+0
    // goes back to the actual size; `chord` is the stored mask of the four
    // chord modifiers.
    static std::optional<InterfaceSizeStep> interfaceSizeStep(const QString& character, std::uint32_t chord);
    // Steps through the interface size choices; beeps past either end, and
    // for the actual size when already there.
    void stepInterfaceSize(InterfaceSizeStep step);

private:
    bool handleReorder(const KeyPress& key, std::uint32_t chord);
    bool handleDelete(const KeyPress& key, std::uint32_t chord);
    bool handleCharacter(const QString& character, std::uint32_t chord);
    bool typeToSearch(const KeyPress& key);
    void togglePinned();
    void openExternalFile(const RecentFile& file);

    HUDActions m_actions;
    Preferences& m_preferences;
    const KeyboardLayouts& m_layouts;
    const Strings& m_strings;
};

} // namespace pelk
