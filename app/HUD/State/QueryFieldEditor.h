#pragma once

#include "app/Platform/KeyPress.h"

#include <QString>

namespace pelk {

// The panel's text fields as the replay of a typed key needs them: the
// panel implements it over its widgets, tests with a recording double.
class QueryFieldEditor {
public:
    virtual ~QueryFieldEditor() = default;

    // Gives the keyboard to the first text field of the panel's content
    // (the content itself first, then its children in order, depth first);
    // false when it holds none.
    virtual bool focusFirstTextField() = 0;
    // The focused field now has an editor that takes typed text.
    virtual bool isEditing() const = 0;
    // Puts the caret after the editor's last character, selecting nothing.
    virtual void moveCaretToEnd() = 0;
    // Offers the key to the editor's input method, so that it can start
    // composing with it; true when the input method took the key.
    virtual bool offerToInputMethod(const KeyPress& key) = 0;
    // Types the text into the editor at the caret.
    virtual void insertAtCaret(const QString& text) = 0;
};

} // namespace pelk
