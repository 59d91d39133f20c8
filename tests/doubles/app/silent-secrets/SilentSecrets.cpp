// A Secret Service that never answers, as a keyring daemon stuck at login or
// a password manager waiting for its user to unlock its database does: it
// owns org.freedesktop.secrets on the session bus and takes every call to
// its objects without ever replying, so each caller waits until its own
// time-out.
//
//   pelk_silent_secrets
//
// It prints "ready" once it owns the name, then "call MEMBER" for each call
// it took, and quits when its standard input closes.
#include "tests/doubles/app/QuitWhenInputCloses.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

namespace {

class Silent final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        std::printf("call %s\n", qPrintable(message.member()));
        std::fflush(stdout);
        // Taken, and left unanswered.
        return true;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "pelk_silent_secrets: no session bus\n");
        return 1;
    }
    Silent silent;
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &silent, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "pelk_silent_secrets: cannot own org.freedesktop.secrets\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    pelk::test::quitWhenInputCloses(input);
    return QCoreApplication::exec();
}
