// main() of the tests that need an X server: a private Xvfb started before
// the application, so that Qt's xcb platform connects to it and nothing
// reaches the desktop's display. Without Xvfb the application runs
// offscreen, and the tests, finding no xcb platform, skip. Listing the
// tests starts no server.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Xvfb on the first free display, which it reports on a pipe once it
// accepts connections; -noreset keeps it up when a short-lived client such
// as xdotool leaves.
class Xvfb {
public:
    Xvfb()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        const int readEnd = ends[0];
        const int writeEnd = ::fcntl(ends[1], F_DUPFD, 3); // this copy the server inherits
        ::close(ends[1]);
        const std::string fd = std::to_string(writeEnd);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                              "-screen", "0", "1024x768x24", nullptr};
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(writeEnd);
        if (spawned != 0) {
            m_pid = -1;
            ::close(readEnd);
            return;
        }
        std::string number;
        pollfd ready{readEnd, POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 20000) > 0 && ::read(readEnd, &c, 1) == 1 && c != '\n')
            number += c;
        ::close(readEnd);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~Xvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

bool listingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<Xvfb> server;
    if (!listingOnly(argc, argv))
        server = std::make_unique<Xvfb>();
    if (server && !server->display().empty()) {
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
