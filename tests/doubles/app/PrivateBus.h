#pragma once

#include "tests/doubles/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelk::test {

// A D-Bus daemon of the test's own, standing in for the system or the
// session bus: nothing else is on it, and nothing is started on demand.
// Without dbus-daemon on the machine it is not `available`, and the test
// skips.
class PrivateBus {
public:
    PrivateBus();
    // Closes the connections made through it, then ends the daemon.
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool available() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A new connection to the bus, under a name of its own.
    QDBusConnection connect();

private:
    TempDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace pelk::test
