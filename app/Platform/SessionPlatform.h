#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The session as the environment describes it before Qt starts. The
// session type alone does not tell a Wayland desktop: Sway or Hyprland
// started from a console login leave XDG_SESSION_TYPE=tty, and some
// compositors set none, while WAYLAND_DISPLAY names their display.
struct SessionEnvironment {
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string xDisplay;       // DISPLAY
    // QT_QPA_PLATFORM; none when unset or empty (Qt then chooses itself).
    std::optional<std::string> qtPlatform;

    // This process's own variables.
    static SessionEnvironment current();
    // A Wayland compositor is there to connect to.
    bool hasWaylandDisplay() const { return !waylandDisplay.empty() || sessionType == "wayland"; }
    // "session wayland", "session tty", "session unknown": for log lines.
    std::string sessionText() const;
    // The session and its displays, for log lines: "session wayland,
    // WAYLAND_DISPLAY=wayland-0, DISPLAY=:0", "session tty, DISPLAY unset".
    std::string displaysText() const;
};

// The Qt platform plugin to ask for before the application starts, and
// why. With a Wayland display and an X display that answers (XWayland) the
// panel runs on xcb: its placement at the top edge, its keyboard grab and
// focus return, the pointer watch and the selection guard are X protocols
// that Wayland has no general counterpart for (a plain Wayland window is
// placed by the compositor, and only a layer-shell surface may sit at the
// edge). A platform the user set (QT_QPA_PLATFORM) always wins.
struct QtPlatformChoice {
    // The plugin to set; none leaves the user's choice or Qt's own.
    std::optional<std::string> platform;
    // pelk will be a native Wayland client, where the X protocols above
    // and X key grabs do not reach.
    bool nativeWayland = false;
    // The choice as the log gives it.
    std::string reason;
    // Every launch with a Wayland display logs the choice; an X11 session
    // is the ordinary case and says nothing.
    bool worthLogging = true;
    // The platform Qt should run on after the choice (pelk's, or the first
    // in QT_QPA_PLATFORM); none where Qt chooses itself.
    std::optional<std::string> expected;
    // The session as the log gives it ("session wayland, DISPLAY=:0").
    std::string where;

    // `answers` tells whether an X server accepts connections on
    // the display named; asked only when the choice depends on it.
    static QtPlatformChoice decide(const SessionEnvironment& session,
                                   const std::function<bool(const std::string&)>& answers);

    // The choice as Qt's command line takes it ("-platform xcb"), none
    // without a platform to set.
    std::vector<std::string> arguments() const;

    // What the log says once Qt runs, on `inUse` (its platform's name): the
    // reason, or, where the user's own -platform won over the choice, the
    // platform in use and that it was asked for. None when nothing is
    // worth saying.
    std::optional<std::string> logLine(const std::string& inUse) const;
};

// The program's command line with arguments of pelk's own put in after the
// program's name, so that the user's own come later and win (Qt takes the
// last -platform). Holds the strings as long as the application lives, as
// Qt requires.
class QtArguments {
public:
    QtArguments(int argc, char** argv, std::vector<std::string> added);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    int& count() { return m_count; }
    char** values() { return m_values.data(); }

private:
    std::vector<std::string> m_added;
    std::vector<char*> m_values;
    int m_count = 0;
};

// Whether an X server listens on `display` (DISPLAY's form: ":1", "unix:0",
// "localhost:10.0", "host:0"): a connection to its socket is accepted. No
// X protocol is spoken, so no authorisation is needed.
bool xDisplayAnswers(const std::string& display);

// What pelk says, after "cannot start: ", when Qt could not start on the
// session's display. No display that answers is the usual cause (pelk run
// from a console or over ssh, a session that has ended), where Qt's own
// advice, to reinstall, misleads; otherwise Qt's first line stands.
std::string platformStartFailure(const SessionEnvironment& session, const std::string& qtMessage,
                                 const std::function<bool(const std::string&)>& answers);

// While it lives (around the application's construction), Qt giving up on
// every platform ends the process with status 1 and pelk's line for it.
// Qt would abort, and pelk's crash capture would take a missing display
// for a crash and offer a report of it at the next launch. One at a time.
class QtStartWatch {
public:
    explicit QtStartWatch(SessionEnvironment session);
    ~QtStartWatch();
    QtStartWatch(const QtStartWatch&) = delete;
    QtStartWatch& operator=(const QtStartWatch&) = delete;
};

// Whether the desktop, not the panel itself, must manage the panel's
// window: on xcb with a Wayland display (through XWayland) the compositor
// gives the keyboard only to windows it manages.
bool desktopManagesPanel(const SessionEnvironment& session, const std::string& qtPlatform);

} // namespace pelk
