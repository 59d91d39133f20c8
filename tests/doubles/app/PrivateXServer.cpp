/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor
 * forks, waits for the number and stores it as the display name; the destructor ends and reaps the
 * child.
 */
#include "tests/doubles/app/PrivateXServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pelk::test {

PrivateXServer::PrivateXServer()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    // Built before the fork, leaving the child only system calls to make before exec.
    const std::string fd = std::to_string(pipeFds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        // -noreset: a short-lived client's leaving (setxkbmap, xclip,
        // xdotool) must not reset the server under the connection the test
        // makes next.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    // Kept before the number arrives, so a child that never reports one is still reaped.
    m_pid = pid;
    std::string number;
    pollfd watch{pipeFds[0], POLLIN, 0};
    char c = 0;
    // Reads up to the newline, end of file or 20 seconds of silence: "99\n" becomes display ":99".
    // A failed exec closes the pipe, leaving the number empty.
    while (::poll(&watch, 1, 20000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeFds[0]);
    if (!number.empty())
        m_display = QByteArray(":") + QByteArray::fromStdString(number);
}

PrivateXServer::~PrivateXServer()
{
    // Still -1 if the pipe or fork failed; kill with -1 would signal every process it may reach.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool PrivateXServer::setLayout(const char* layout) const
{
    const QStringList arguments{QStringLiteral("-display"), QString::fromLatin1(m_display), QStringLiteral("-layout"),
                                QString::fromLatin1(layout)};
    return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
}

} // namespace pelk::test
