#pragma once

#include "core/Platform/Bytes.h"

#include <QString>

#include <functional>

namespace pelk {

// The dialog that asks the user for their login password: it shows why it
// asks and for which user, and gives back what was typed, or that the user
// cancelled. It keeps the keyboard from the moment it shows until it
// closes, through the check of each password given, so that nothing typed
// for it reaches another window: it closes only when the asker is done
// (`dismiss`) or the user cancels. One at a time. Main thread only.
class PasswordPrompt {
public:
    struct Handlers {
        // OK: the typed password, taken out of the field. The prompt stays
        // up and keeps the keyboard while it is checked, giving no second
        // answer until the asker calls `retry` or `dismiss`; what is typed
        // meanwhile waits in the prompt for the next try.
        std::function<void(SecretBytes password)> answered;
        // Cancel, Escape or the window's close button, also while a password
        // is checked. The prompt has closed.
        std::function<void()> cancelled;
    };

    virtual ~PasswordPrompt() = default;

    // Shows the prompt, empty, in front of other windows; replaces the
    // handlers of an earlier one.
    virtual void ask(const QString& reason, const QString& user, Handlers handlers) = 0;
    // The password given was wrong: the prompt says so in place, keeping
    // what was typed during the check, and the same handlers hear the next
    // answer (at once, if one was typed ahead).
    virtual void retry() = 0;
    // Closes it without calling a handler, wiping anything typed. Nothing
    // when it is not showing.
    virtual void dismiss() = 0;
};

} // namespace pelk
