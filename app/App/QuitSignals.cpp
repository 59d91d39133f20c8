/*
 * Carries a Unix signal from its handler to the Qt event loop through a non-blocking pipe. The
 * constructor hooks the handler up, and drain empties the pipe when the notifier fires. The
 * handler is a plain function without an object, so it finds the pipe through a file-wide
 * descriptor.
 */
#include "app/App/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pelk {

namespace {

constexpr std::array<int, 3> quitSignals{SIGINT, SIGTERM, SIGHUP};

// The write end for the handler; one instance at a time.
volatile sig_atomic_t handlerFd = -1;
std::array<struct sigaction, 3> previous{};

extern "C" void onQuitSignal(int number)
{
    // The write may change errno while the interrupted code still has to read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request: dropping this one loses nothing.
    [[maybe_unused]] ssize_t written = ::write(handlerFd, &byte, 1);
    errno = saved;
}

} // namespace

std::unique_ptr<QuitSignals> QuitSignals::install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::unique_ptr<QuitSignals>(new QuitSignals(fds[0], fds[1]));
}

QuitSignals::QuitSignals(int readEnd, int writeEnd)
    : m_readEnd(readEnd), m_writeEnd(writeEnd), m_notifier(new QSocketNotifier(readEnd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    // Set before the handlers go in, so that a signal arriving at once finds the pipe.
    handlerFd = m_writeEnd;
    for (std::size_t i = 0; i < quitSignals.size(); ++i) {
        struct sigaction action { };
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(quitSignals[i], &action, &previous[i]);
    }
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &previous[i], nullptr);
    handlerFd = -1;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void QuitSignals::drain()
{
    unsigned char byte = 0;
    int last = 0;
    // Signals that pile up give one emission with the last number: SIGINT then SIGTERM, bytes 2
    // and 15, emits 15 once.
    while (::read(m_readEnd, &byte, 1) == 1)
        last = byte;
    if (last != 0)
        Q_EMIT quitRequested(last);
}

} // namespace pelk
