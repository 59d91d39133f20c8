#pragma once

#include "core/Platform/Bytes.h"

#include <QString>

#include <functional>

namespace pelk {

// The dialog that asks the user for their login password: it shows why it
// asks and for which user, and gives back what was typed, or that the user
// cancelled. One at a time. Main thread only.
class PasswordPrompt {
public:
    struct Handlers {
        // OK: the typed password. The prompt has closed and kept no copy.
        std::function<void(SecretBytes password)> answered;
        // Cancel, Escape or the window's close button. The prompt has
        // closed.
        std::function<void()> cancelled;
    };

    virtual ~PasswordPrompt() = default;

    // Shows the prompt, empty, in front of other windows; replaces the
    // handlers of an earlier one.
    virtual void ask(const QString& reason, const QString& user, Handlers handlers) = 0;
    // Closes it without calling a handler, wiping anything typed. Nothing
    // when it is not showing.
    virtual void dismiss() = 0;
};

} // namespace pelk
