/*
 * Checks how the program settles on a Qt platform at start and what it says about it.
 * QtPlatformChoice::decide takes the session's environment and a callback that tells whether an X
 * display answers, and yields a platform to force, or none, with a reason for the log. That
 * platform travels through arguments() and QtArguments into the argument list Qt reads, and
 * logLine() compares the choice with the platform in use. Further tests cover who manages the
 * panel, the message for a failed start, and the X display probe, which runs against real sockets
 * opened here.
 */
#include "app/Platform/SessionPlatform.h"

#include "core/Platform/FileIO.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sessionPlatformTest {

using namespace pelk;

namespace {

TEST(SessionPlatformTest, AWaylandDisplayWithAnXServerThatAnswersRunsOnXcbUnlessThePlatformIsSet)
{
    struct Case {
        const char* what;
        // The values are, in order, the session type, the Wayland display, the X display and the
        // user's QT_QPA_PLATFORM; {} leaves the last one unset, which differs from an empty
        // string.
        SessionEnvironment session;
        bool xAnswers;
        // Empty where nothing is forced, so that the user's setting or Qt's own default stands.
        std::optional<std::string> platform;
        bool nativeWayland;
        // Plain X11 sessions stay quiet, even with xcb set by the user; in a Wayland session the
        // same setting is logged.
        bool logged;
    };
    // Either sign of Wayland is enough: the type "wayland" with no display name, or a display name
    // with the type "tty" or none. With an X display that answers, both lead to xcb. A platform
    // set by the user leaves the choice empty in each case, even where it equals what would have
    // been chosen.
    const Case cases[] = {
        {"a Wayland session with XWayland", {"wayland", "wayland-0", ":1", {}}, true, "xcb", false, true},
        {"Sway from a console login", {"tty", "wayland-1", ":0", {}}, true, "xcb", false, true},
        {"a compositor that sets no type", {"", "wayland-1", ":0", {}}, true, "xcb", false, true},
        {"the session type alone", {"wayland", "", ":0", {}}, true, "xcb", false, true},
        {"an X display that does not answer", {"tty", "wayland-1", ":0", {}}, false, std::nullopt, true, true},
        {"no XWayland", {"wayland", "wayland-0", "", {}}, true, std::nullopt, true, true},
        {"native Wayland forced", {"wayland", "wayland-0", ":1", "wayland"}, true, std::nullopt, true, true},
        {"native Wayland forced with a fallback",
         {"tty", "wayland-1", ":0", "wayland-egl;xcb"},
         true,
         std::nullopt,
         true,
         true},
        {"xcb set by the user", {"wayland", "wayland-0", ":1", "xcb"}, true, std::nullopt, false, true},
        {"an X11 session", {"x11", "", ":0", {}}, true, std::nullopt, false, false},
        {"startx from a console", {"tty", "", ":0", {}}, true, std::nullopt, false, false},
        {"xcb set in an X11 session", {"x11", "", ":0", "xcb"}, true, std::nullopt, false, false},
        {"Wayland forced with no Wayland display", {"", "", "", "wayland"}, false, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records each probe, so that the test sees not only the decision but also whether a
        // connection would have been tried.
        std::vector<std::string> asked;
        const QtPlatformChoice choice = QtPlatformChoice::decide(c.session, [&](const std::string& display) {
            asked.push_back(display);
            return c.xAnswers;
        });
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.nativeWayland, c.nativeWayland);
        EXPECT_EQ(choice.worthLogging, c.logged);
        // Only the X display named is asked, and only where its answer
        // decides.
        for (const std::string& display : asked)
            EXPECT_EQ(display, c.session.xDisplay);
        // Here the outcome is settled without the probe: the user has chosen, there is no Wayland
        // to avoid, or there is no X display to run on.
        if (c.session.qtPlatform || !c.session.hasWaylandDisplay() || c.session.xDisplay.empty()) {
            EXPECT_TRUE(asked.empty());
        }
        if (c.platform) {
            EXPECT_NE(choice.reason.find("running on xcb through XWayland"), std::string::npos) << choice.reason;
        }
        // What a native Wayland client loses is said in the log.
        if (c.nativeWayland) {
            EXPECT_NE(choice.reason.find("top edge"), std::string::npos) << choice.reason;
            EXPECT_NE(choice.reason.find("global keys"), std::string::npos) << choice.reason;
        }
    }
}

// The log names the platform Qt runs on: a -platform of the user's own wins
// over pelk's choice and over QT_QPA_PLATFORM, and the log says so.
TEST(SessionPlatformTest, TheLogNamesThePlatformInUse)
{
    // Stands in for the probe, so the choices below do not depend on a running X server.
    const auto answers = [](const std::string&) { return true; };
    const QtPlatformChoice xwayland = QtPlatformChoice::decide({"wayland", "wayland-0", ":1", {}}, answers);
    // When Qt runs on the platform that was chosen, the line is the stored reason, unchanged.
    EXPECT_EQ(xwayland.logLine("xcb"), xwayland.reason);
    const auto overridden = xwayland.logLine("wayland");
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->find("running on xcb"), std::string::npos) << *overridden;
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(overridden->rfind("Qt platform wayland as the command line asks, not xcb (session wayland", 0), 0u)
        << *overridden;
    EXPECT_NE(overridden->find("top edge"), std::string::npos) << *overridden;

    // Only the first entry of the user's list counts as the choice: "wayland-egl;xcb" is named
    // wayland-egl below, and running on xcb is reported as a departure from it although xcb is in
    // the list.
    const QtPlatformChoice forced =
        QtPlatformChoice::decide({"wayland", "wayland-0", ":1", "wayland-egl;xcb"}, answers);
    EXPECT_EQ(forced.logLine("wayland"), forced.reason) << "wayland-egl runs as wayland";
    const auto toXcb = forced.logLine("xcb");
    ASSERT_TRUE(toXcb);
    EXPECT_EQ(toXcb->rfind("Qt platform xcb as the command line asks, not wayland-egl", 0), 0u) << *toXcb;
    EXPECT_EQ(toXcb->find("top edge"), std::string::npos) << *toXcb;

    // An X11 session says nothing, unless the platform in use is another.
    const QtPlatformChoice x11 = QtPlatformChoice::decide({"x11", "", ":0", "xcb"}, answers);
    // Nothing was worth logging and Qt runs where it was expected to, so there is no line at all;
    // the offscreen check below shows that a mismatch brings one even here.
    EXPECT_FALSE(x11.logLine("xcb"));
    EXPECT_TRUE(x11.logLine("offscreen"));
    const QtPlatformChoice own = QtPlatformChoice::decide({"x11", "", ":0", {}}, answers);
    EXPECT_FALSE(own.logLine("xcb"));
}

// pelk's platform reaches Qt on the command line, right after the program's
// name, so a -platform of the user's own comes later and wins; the
// environment the programs pelk starts inherit is left as the user had it.
TEST(SessionPlatformTest, TheChoiceGoesToQtsCommandLineAndLeavesTheEnvironment)
{
    // Writable arrays, since argv holds char* and a string literal does not convert to that. They
    // outlive the loop, in which the argument lists only point at them.
    char program[] = "pelk";
    char autostart[] = "--autostart";
    char platformFlag[] = "-platform";
    char wayland[] = "wayland";
    struct Case {
        const char* what;
        std::vector<char*> given;
        std::optional<std::string> platform;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"xcb chosen", {program, autostart}, "xcb", {"pelk", "-platform", "xcb", "--autostart"}},
        {"nothing chosen", {program, autostart}, std::nullopt, {"pelk", "--autostart"}},
        {"the user's own comes after",
         {program, platformFlag, wayland},
         "xcb",
         {"pelk", "-platform", "xcb", "-platform", "wayland"}},
        {"no arguments at all", {}, "xcb", {}},
    };
    // In the last case there is no program name to insert behind, so the list stays empty although
    // xcb was chosen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* before = std::getenv("QT_QPA_PLATFORM");
        // Copied into a string, because the pointer from getenv may show a changed value once the
        // environment is altered.
        const std::optional<std::string> userValue = before ? std::optional<std::string>(before) : std::nullopt;
        QtPlatformChoice choice;
        choice.platform = c.platform;
        // A copy per case: the table is const, while an argv needs a pointer to writable entries.
        std::vector<char*> given = c.given;
        QtArguments arguments(static_cast<int>(given.size()), given.data(), choice.arguments());
        // Must stop the test on a mismatch, or the loop below could read past the end of the list.
        ASSERT_EQ(arguments.count(), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_STREQ(arguments.values()[i], c.expected[i].c_str());
        EXPECT_EQ(arguments.values()[arguments.count()], nullptr) << "Qt reads argv up to its null";
        const char* after = std::getenv("QT_QPA_PLATFORM");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, userValue);
    }
}

TEST(SessionPlatformTest, OnlyThroughXWaylandDoesTheDesktopManageThePanel)
{
    struct Case {
        SessionEnvironment session;
        const char* platform;
        bool desktop;
    };
    // Both conditions are needed: a Wayland session and Qt running on xcb. The same xcb in a plain
    // X11 session gives false, and so do wayland and offscreen in a Wayland session.
    const Case cases[] = {
        {{"wayland", "wayland-0", ":0", {}}, "xcb", true},
        {{"tty", "wayland-1", ":0", {}}, "xcb", true},
        {{"", "wayland-1", ":0", {}}, "xcb", true},
        {{"wayland", "wayland-0", ":0", {}}, "wayland", false},
        {{"x11", "", ":0", {}}, "xcb", false},
        {{"tty", "", ":0", {}}, "xcb", false},
        {{"wayland", "wayland-0", "", {}}, "offscreen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session.sessionType + " " + c.session.waylandDisplay + " on " + c.platform);
        EXPECT_EQ(desktopManagesPanel(c.session, c.platform), c.desktop);
    }
}

TEST(SessionPlatformTest, QtGivingUpIsExplainedAsAMissingDisplayOnlyWhereNoneAnswers)
{
    const std::string qtMessage = "This application failed to start because no Qt platform plugin could be "
                                  "initialized. Reinstalling the application may fix this problem.\n\nAvailable "
                                  "platform plugins are: xcb.";
    // Only the text before the first line break is expected in the result, which keeps the message
    // to one line and drops the list of plugins.
    const std::string qtFirstLine = qtMessage.substr(0, qtMessage.find('\n'));
    struct Case {
        const char* what;
        SessionEnvironment session;
        bool xAnswers;
        std::string expected;
    };
    // The advice about a missing display needs both no Wayland display and an X display that is
    // unset or silent, as with :3. With wayland-0 named, Qt's own words are passed on even though
    // no X display answers. In the parentheses an unset DISPLAY is spelled out, whereas an unset
    // WAYLAND_DISPLAY is left out.
    const Case cases[] = {
        {"from a console",
         {"tty", "", "", {}},
         false,
         "no display to open windows on (session tty, DISPLAY unset): start pelk within a desktop session, or set "
         "DISPLAY to a display that answers"},
        {"a session that has ended",
         {"x11", "", ":3", {}},
         false,
         "no display to open windows on (session x11, DISPLAY=:3): start pelk within a desktop session, or set "
         "DISPLAY to a display that answers"},
        {"a display that answers",
         {"x11", "", ":0", {}},
         true,
         "Qt could not start on the display (session x11, DISPLAY=:0): " + qtFirstLine},
        {"a Wayland display named",
         {"wayland", "wayland-0", "", {}},
         false,
         "Qt could not start on the display (session wayland, WAYLAND_DISPLAY=wayland-0, DISPLAY unset): "
             + qtFirstLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> asked;
        EXPECT_EQ(platformStartFailure(c.session, qtMessage,
                                       [&](const std::string& display) {
                                           asked.push_back(display);
                                           return c.xAnswers;
                                       }),
                  c.expected);
        // An unset DISPLAY or a Wayland display settles it without a connection.
        EXPECT_EQ(asked.size(), c.session.xDisplay.empty() || !c.session.waylandDisplay.empty() ? 0U : 1U);
    }
}

// A listening socket in the abstract namespace where an X server with
// display number `number` listens; invalid when the name is taken.
FileIO::Descriptor listenAsXServer(int number)
{
    FileIO::Descriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // Zeroed, so the first byte of sun_path stays null. On Linux that marks an abstract name,
    // which has no file to clean up and goes away with the socket.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Written from the second byte on, to keep the leading null. There is no length check: the 16
    // fixed characters and the digits have to fit in sun_path.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // An abstract name is as long as the length says, so passing the size of the whole struct
    // would make the trailing zeros part of it. For number 60001 the path has 21 characters, which
    // gives 2 + 1 + 21 = 24 on Linux.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (::bind(server.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0
        || ::listen(server.get(), 4) != 0)
        return {};
    return server;
}

TEST(SessionPlatformTest, AnXDisplayAnswersWhenItsSocketAcceptsAConnection)
{
    // Starts between 60000 and 64999 depending on the process, so that test runs side by side
    // rarely meet and real displays, with their low numbers, are left alone. The loop raises the
    // number before each try and gives up after 50 taken names.
    int number = 60000 + static_cast<int>(::getpid() % 5000);
    FileIO::Descriptor server;
    for (int tries = 0; tries < 50 && !server.valid(); ++tries)
        server = listenAsXServer(++number);
    ASSERT_TRUE(server.valid());
    const std::string display = ":" + std::to_string(number);
    // Nothing here calls accept: a connection succeeds as soon as it enters the listen queue,
    // whose length of 4 is enough for the three probes. The spellings with a screen number and
    // with "unix" in front must reach the same socket.
    EXPECT_TRUE(xDisplayAnswers(display));
    EXPECT_TRUE(xDisplayAnswers(display + ".0"));
    EXPECT_TRUE(xDisplayAnswers("unix" + display));
    // Closing the socket frees the abstract name at once, so the same display must now be silent.
    server.reset();
    EXPECT_FALSE(xDisplayAnswers(display));

    // A display on a host is its TCP port 6000 + number.
    FileIO::Descriptor tcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port stays 0, which lets the kernel pick a free one; getsockname below reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(tcp.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(tcp.get(), 4), 0);
    // Read and written by getsockname, so it must hold the buffer's size before the call.
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(tcp.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    ASSERT_GT(port, 6000) << "an ephemeral port below X's range";
    const std::string tcpDisplay = "127.0.0.1:" + std::to_string(port - 6000);
    EXPECT_TRUE(xDisplayAnswers(tcpDisplay + ".0"));
    tcp.reset();
    EXPECT_FALSE(xDisplayAnswers(tcpDisplay));

    // No colon, no digits, other characters among the digits, a doubled colon or too many digits:
    // each must be refused as a name.
    for (const char* malformed : {"", ":", "0", ":x", ":1x", "host::0", ":123456"}) {
        SCOPED_TRACE(malformed);
        EXPECT_FALSE(xDisplayAnswers(malformed));
    }
}

} // namespace

} // namespace sessionPlatformTest
