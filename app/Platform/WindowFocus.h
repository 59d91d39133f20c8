#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

// A top-level window the window manager manages, as EWMH describes it.
struct ClientWindow {
    std::uint64_t id = 0;
    // _NET_WM_PID, when the program set it.
    std::optional<std::uint32_t> pid;
    // Where the client window lies on the root, without the manager's frame.
    QRect frame;
    // _NET_WM_DESKTOP: the workspace it is on, `allDesktops` for every one,
    // none when the manager keeps no workspaces for it.
    std::optional<std::uint32_t> desktop;
    // _NET_WM_WINDOW_TYPE is normal, or is not set (which means normal for
    // a window without a transient parent).
    bool normal = true;
    // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (minimised, shaded away).
    bool hidden = false;
    // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN.
    bool fullScreen = false;

    friend bool operator==(const ClientWindow&, const ClientWindow&) = default;
};

// The window manager's view of the desktop's windows, and the keyboard
// focus: which window is active and whose it is, the workspaces, the
// stacking order, and asking for a window to become active. Main thread
// only; the X backend speaks over Qt's own connection, so its requests
// follow Qt's (an unmap, then a look at the focus) in order.
class WindowFocus {
public:
    // _NET_WM_DESKTOP's value for a window on every workspace.
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

    virtual ~WindowFocus() = default;

    // The managed windows front to back, by X window id, as the window
    // manager lists them in _NET_CLIENT_LIST_STACKING; none without an X
    // connection or a window manager that keeps the list. Over Qt's
    // connection, for callers that hold no WindowFocus.
    static std::optional<std::vector<std::uint64_t>> stackingFrontToBack();

    // _NET_ACTIVE_WINDOW; none when the manager names none.
    virtual std::optional<std::uint64_t> activeWindow() const = 0;
    // _NET_WM_PID of a window; none when it is not set or the window is gone.
    virtual std::optional<std::uint32_t> windowPid(std::uint64_t window) const = 0;
    // _NET_CURRENT_DESKTOP; none without a manager that keeps workspaces.
    virtual std::optional<std::uint32_t> currentDesktop() const = 0;
    // The managed windows front to back (_NET_CLIENT_LIST_STACKING, each
    // with its EWMH properties); empty without a window manager.
    virtual std::vector<ClientWindow> clients() const = 0;

    // Asks the window manager to activate `window` (a _NET_ACTIVE_WINDOW
    // message from a pager, source 2, which managers honour without the
    // focus-stealing checks they apply to programs).
    virtual void activate(std::uint64_t window) = 0;
    // Gives `window` the keyboard focus directly (XSetInputFocus, reverting
    // to the root's pointer), as an unmanaged window must take it.
    virtual void setInputFocus(std::uint64_t window) = 0;
    // The window holding the keyboard focus: 0 for none, 1 for whatever
    // lies under the pointer (PointerRoot).
    virtual std::uint64_t inputFocus() const = 0;
    // The root window.
    virtual std::uint64_t rootWindow() const = 0;
};

} // namespace pelk
