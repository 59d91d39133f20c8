#pragma once

#include "app/Platform/WindowFocus.h"

#include <vector>

namespace pelk::test {

// A window manager the test describes: the active window, the PIDs, the
// workspaces and the clients front to back. Activations and focus changes
// are recorded; an activation makes the window active and gives it the
// focus, as a manager would.
class ManualWindowFocus : public WindowFocus {
public:
    std::optional<std::uint64_t> activeWindow() const override { return active; }
    std::optional<std::uint32_t> windowPid(std::uint64_t window) const override
    {
        for (const ClientWindow& client : clientList)
            if (client.id == window)
                return client.pid;
        return std::nullopt;
    }
    std::optional<std::uint32_t> currentDesktop() const override { return desktop; }
    std::vector<ClientWindow> clients() const override { return clientList; }

    void activate(std::uint64_t window) override
    {
        activated.push_back(window);
        active = window;
        focus = window;
    }
    void setInputFocus(std::uint64_t window) override
    {
        focused.push_back(window);
        focus = window;
    }
    std::uint64_t inputFocus() const override { return focus; }
    std::uint64_t rootWindow() const override { return root; }

    // A client window of `pid` on the first workspace.
    static ClientWindow client(std::uint64_t id, std::uint32_t pid)
    {
        ClientWindow window;
        window.id = id;
        window.pid = pid;
        window.desktop = 0;
        return window;
    }

    std::optional<std::uint64_t> active;
    std::optional<std::uint32_t> desktop = 0;
    std::vector<ClientWindow> clientList;
    std::uint64_t focus = 1;
    std::uint64_t root = 0x100;
    // What was asked, in order.
    std::vector<std::uint64_t> activated;
    std::vector<std::uint64_t> focused;
};

} // namespace pelk::test
