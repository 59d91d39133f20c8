/*
 * Picks the Qt platform plugin from the session's environment variables and turns a failed Qt
 * start into one log line and an exit. The variables are first read into a plain struct; the
 * decision works on that struct and a probe function passed in, then yields command-line arguments
 * for before the start and a log line for after it. The probe takes a DISPLAY string apart and
 * tries the socket it names. The start watch shares one file-wide state with its message handler,
 * so it must be made before the application is constructed and only one may live at a time.
 */
#include "app/Platform/SessionPlatform.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/Log.h"

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelk {

namespace {

// Unset and empty variables both come back as an empty string; building a std::string from
// getenv's null pointer would be undefined.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The first plugin of QT_QPA_PLATFORM's list ("wayland;xcb",
// "wayland:option"), by name.
std::string firstPlatform(const std::string& platforms)
{
    // "wayland:option;xcb" is cut to "wayland:option" and then to "wayland". Without a separator,
    // find gives npos and substr keeps the whole text.
    const std::string first = platforms.substr(0, platforms.find(';'));
    return first.substr(0, first.find(':'));
}

const char* const nativeWaylandLimits =
    "the top edge and the panel's place and keyboard grab need X and do not work, and global keys work only "
    "where the desktop's portal binds them";

// Connects a socket of `family` to `address` within a second; true when
// the connection was accepted.
bool accepts(int family, const sockaddr* address, socklen_t length)
{
    // Non-blocking, so that connect returns at once and the poll below sets the time limit.
    FileIO::Descriptor endpoint(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!endpoint.valid())
        return false;
    if (::connect(endpoint.get(), address, length) == 0)
        return true;
    // Only a connection still under way is worth waiting for; any other error is a final no.
    if (errno != EINPROGRESS)
        return false;
    pollfd wait{endpoint.get(), POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // A failed connection also wakes the poll, so SO_ERROR must tell success from refusal. A
    // timeout (0) or an interrupted poll (-1) counts as no answer.
    return ::poll(&wait, 1, 1000) == 1 && ::getsockopt(endpoint.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0
           && error == 0;
}

// A local socket by path, or in the abstract namespace (a leading NUL),
// where X servers on Linux listen too.
bool localAccepts(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // Leaves one byte spare: the terminating NUL of a path that is a file.
    if (path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is bounded by the length alone, so a trailing NUL would become part of it.
    // For the 17 bytes of "/tmp/.X11-unix/X0" both forms count 18: a leading NUL in one, a
    // terminating NUL in the other.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return accepts(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpAccepts(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    // Addresses are tried in the resolver's order until one accepts. Each may take the full
    // second, so a silent host with three addresses costs about three.
    for (const addrinfo* a = found; a && !answered; a = a->ai_next)
        answered = accepts(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return answered;
}

} // namespace

SessionEnvironment SessionEnvironment::current()
{
    SessionEnvironment session{variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY"), {}};
    // An empty QT_QPA_PLATFORM leaves the optional unset, so decide() does not take it for a
    // user's choice.
    if (std::string platform = variable("QT_QPA_PLATFORM"); !platform.empty())
        session.qtPlatform = std::move(platform);
    return session;
}

std::string SessionEnvironment::sessionText() const
{
    return "session " + (sessionType.empty() ? std::string("unknown") : sessionType);
}

std::string SessionEnvironment::displaysText() const
{
    return sessionText() + (waylandDisplay.empty() ? "" : ", WAYLAND_DISPLAY=" + waylandDisplay)
           + (xDisplay.empty() ? ", DISPLAY unset" : ", DISPLAY=" + xDisplay);
}

QtPlatformChoice QtPlatformChoice::decide(const SessionEnvironment& session,
                                          const std::function<bool(const std::string&)>& answers)
{
    const std::string where = session.displaysText();
    // Checked before anything else so that the user's setting wins: no platform is returned, which
    // makes arguments() empty, and the probe is not called.
    if (session.qtPlatform) {
        const std::string first = firstPlatform(*session.qtPlatform);
        const bool native = first.starts_with("wayland");
        std::string reason = "Qt platform " + *session.qtPlatform + " as QT_QPA_PLATFORM sets it (" + where + ")";
        if (native)
            reason += ": a native Wayland client, where " + std::string(nativeWaylandLimits);
        return {std::nullopt, native, std::move(reason), native || session.hasWaylandDisplay(), first, where};
    }
    if (!session.hasWaylandDisplay())
        return {std::nullopt, false,        "Qt platform: Qt's own choice, no Wayland display (" + where + ")",
                false,        std::nullopt, where};
    // The one outcome that sets a platform. An empty DISPLAY short-circuits the test, so the probe
    // gets a real name and is not called without need.
    if (!session.xDisplay.empty() && answers(session.xDisplay))
        return {"xcb", false, "Wayland session: running on xcb through XWayland (" + where + ")", true, "xcb", where};
    const std::string missing =
        session.xDisplay.empty() ? "no X display" : "no X server answers on " + session.xDisplay;
    return {std::nullopt,
            true,
            "Wayland session with " + missing + ": Qt's own choice, a native Wayland client, where "
                + nativeWaylandLimits + " (" + where + ")",
            true,
            std::nullopt,
            where};
}

std::optional<std::string> QtPlatformChoice::logLine(const std::string& inUse) const
{
    // "wayland-egl" and its kin run as "wayland".
    const auto family = [](const std::string& name) {
        return name.starts_with("wayland") ? std::string("wayland") : name;
    };
    // A mismatch is logged even when worthLogging is false. With "wayland-egl" expected and
    // "wayland" in use the families agree, and the ordinary reason stands.
    if (expected && !inUse.empty() && family(*expected) != family(inUse)) {
        std::string line = "Qt platform " + inUse + " as the command line asks, not " + *expected + " (" + where + ")";
        if (family(inUse) == "wayland")
            line += ": a native Wayland client, where " + std::string(nativeWaylandLimits);
        return line;
    }
    if (!worthLogging)
        return std::nullopt;
    return reason;
}

std::vector<std::string> QtPlatformChoice::arguments() const
{
    if (!platform)
        return {};
    return {"-platform", *platform};
}

// m_values points into the strings of m_added, so m_added must not change after this. The argv
// strings are not copied and must outlive the object. "pelk -platform wayland" with "-platform
// xcb" added becomes "pelk -platform xcb -platform wayland", a count of 5.
QtArguments::QtArguments(int argc, char** argv, std::vector<std::string> added) : m_added(std::move(added))
{
    for (int i = 0; i < argc; ++i) {
        m_values.push_back(argv[i]);
        if (i == 0) {
            for (std::string& argument : m_added)
                m_values.push_back(argument.data());
        }
    }
    // Counted before the closing null pointer goes in, since argc does not include it.
    m_count = static_cast<int>(m_values.size());
    m_values.push_back(nullptr);
}

bool xDisplayAnswers(const std::string& display)
{
    // [protocol/][host]:number[.screen]; "::" (DECnet) is not served.
    const std::size_t colon = display.rfind(':');
    // The last colon divides host from number: "tcp/host:10.0" gives "tcp/host" and "10.0", then
    // the digits "10" and port 6010.
    if (colon == std::string::npos || colon + 1 == display.size())
        return false;
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::string digits = rest.substr(0, rest.find('.'));
    // At most five digits, so the atoi below cannot overflow.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (!host.empty() && host.back() == ':')
        return false;
    const int number = std::atoi(digits.c_str());
    std::string protocol;
    // A slash at the very front marks a socket path, not a protocol, and must stay in the host for
    // the next test.
    if (const std::size_t slash = host.find('/'); slash != std::string::npos && host.front() != '/') {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (!host.empty() && host.front() == '/')
        return localAccepts(host, false);
    // No host, or a name for the local machine, means the local socket: the abstract one first,
    // then the file.
    if (host.empty() || host == "unix" || protocol == "unix" || protocol == "local") {
        const std::string path = "/tmp/.X11-unix/X" + digits;
        return localAccepts(path, true) || localAccepts(path, false);
    }
    return tcpAccepts(host, 6000 + number);
}

std::string platformStartFailure(const SessionEnvironment& session, const std::string& qtMessage,
                                 const std::function<bool(const std::string&)>& answers)
{
    const std::string where = " (" + session.displaysText() + ")";
    // With WAYLAND_DISPLAY set the X display is not probed, and Qt's own message is given instead.
    if (session.waylandDisplay.empty() && (session.xDisplay.empty() || !answers(session.xDisplay)))
        return "no display to open windows on" + where
               + ": start pelk within a desktop session, or set DISPLAY to a display that answers";
    return "Qt could not start on the display" + where + ": " + qtMessage.substr(0, qtMessage.find('\n'));
}

namespace {

// The watch's state, for a message handler that is a plain function.
struct StartWatch {
    SessionEnvironment session;
    QtMessageHandler previous = nullptr;
};
std::optional<StartWatch> startWatch;

void watchStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings and other messages that are not fatal go on to the handler that was there before.
    if (type != QtFatalMsg) {
        startWatch->previous(type, context, message);
        return;
    }
    // A fatal message must not return to Qt, which would then abort. _Exit ends the process
    // without running destructors or atexit handlers.
    logLine("cannot start: " + platformStartFailure(startWatch->session, message.toStdString(), xDisplayAnswers));
    // Qt starts before pelk writes anything, so nothing is left half
    // done; the launch's early keyring thread is not waited for.
    std::_Exit(1);
}

} // namespace

QtStartWatch::QtStartWatch(SessionEnvironment session)
{
    // The state comes first because the handler dereferences it as soon as it is installed.
    startWatch.emplace(StartWatch{std::move(session), nullptr});
    startWatch->previous = qInstallMessageHandler(watchStartMessage);
}

QtStartWatch::~QtStartWatch()
{
    // The reverse order of the constructor: the handler is taken out before the state it reads is
    // destroyed.
    qInstallMessageHandler(startWatch->previous);
    startWatch.reset();
}

bool desktopManagesPanel(const SessionEnvironment& session, const std::string& qtPlatform)
{
    // False in a plain X11 session and for a native Wayland client; the name must be exactly
    // "xcb".
    return session.hasWaylandDisplay() && qtPlatform == "xcb";
}

} // namespace pelk
