#pragma once

#include "app/Platform/SessionPlatform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// Which backend the global hot keys use in this session, decided once at
// start-up. X key grabs see keys only while an X client has the keyboard,
// so in a Wayland session (XWayland included) they would look registered
// and never fire: there only the desktop's portal binds chords, and without
// it the chords are unavailable. In an X11 session the grab binds exactly
// the chord set, with no dialog, and stays the backend.
struct HotKeyBackendChoice {
    enum class Backend { portal, grab, none };

    Backend backend = Backend::none;
    // Why, as the log line gives it.
    std::string reason;

    // `session` is the environment the application started in (an X11
    // session is an X connection without a Wayland display, whatever
    // XDG_SESSION_TYPE says: startx from a console leaves "tty");
    // `portalVersion` the GlobalShortcuts version the session bus offers;
    // `hasX11` whether the application has an X connection.
    static HotKeyBackendChoice decide(const SessionEnvironment& session, std::optional<std::uint32_t> portalVersion,
                                      bool hasX11);
    // Whether the portal's version matters to `decide`: not in an X11
    // session, where asking would only start the portal for nothing.
    static bool asksPortal(const SessionEnvironment& session, bool hasX11);
    // Whether the choice is worth a log line: the X grab of an X11 session
    // is the ordinary case and says nothing.
    bool worthLogging() const { return backend != Backend::grab; }
};

} // namespace pelk
