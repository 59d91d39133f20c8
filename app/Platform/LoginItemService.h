#pragma once

#include "core/Platform/Error.h"

namespace pelk {

// The state of pelk's login item, in the numbering of the service that keeps
// such items: registered and on, not registered, waiting for the user's
// approval (a state some desktops have and XDG autostart does not), or not
// to be found.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// What keeps pelk's login item: read its state, register it, unregister it,
// and show the user where login items are managed. `readStatus` is called
// from the login item's reading thread as well as the main thread.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus readStatus() = 0;
    [[nodiscard]] virtual Status registerItem() = 0;
    [[nodiscard]] virtual Status unregisterItem() = 0;
    virtual void openSettings() = 0;
};

} // namespace pelk
