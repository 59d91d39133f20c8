#pragma once

#include "app/Platform/HotKeyBackend.h"

#include <memory>

struct xcb_connection_t;

namespace pelk {

// Global hot keys as key grabs on the X server's root window. Every chord
// is grabbed once per state of Caps Lock and Num Lock, so the locks do not
// change what fires; presses reach the application through a native event
// filter on the connection Qt's event loop reads. X has no shared grab: a
// chord another client grabbed first is `exists` whether or not the
// registration asked to be exclusive.
//
// The stored `command` is Ctrl, `option` Alt (Mod1), `control` Super (Mod4).
class X11HotKeyBackend final : public HotKeyBackend {
public:
    ~X11HotKeyBackend() override;
    X11HotKeyBackend(const X11HotKeyBackend&) = delete;
    X11HotKeyBackend& operator=(const X11HotKeyBackend&) = delete;

    // Grabs over Qt's own connection, which must outlive the backend; its
    // events must pass through the application's native event filters. A
    // null connection makes every registration fail.
    static std::unique_ptr<X11HotKeyBackend> onQtConnection(xcb_connection_t* connection);

    // Without a display connection it grabs nothing: `none`.
    Kind kind() const override;
    void setPressHandler(PressHandler handler) override;
    // A grab is answered at once: there is never a later answer.
    void setBindingHandler(BindingHandler) override { }
    Binding registerHotKey(const Request& request) override;
    void unregisterHotKey(std::uint32_t identifier) override;

private:
    struct Private;
    explicit X11HotKeyBackend(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace pelk
