#include "tests/doubles/app/PrivateBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace pelk::test {

namespace {

// A session-like bus: anyone may own any name and talk to anyone, and no
// service files, so no name is ever started on demand.
constexpr const char* configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    const QString folder = QString::fromStdString(m_folder.path().string());
    const QString configPath = folder + QStringLiteral("/bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(QString::fromLatin1(configuration).arg(folder).toUtf8()) < 0)
        return;
    config.close();
    // Run as root it says it cannot raise its descriptor limit; of no
    // matter here.
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
    QByteArray output;
    while (!output.contains('\n') && m_daemon.waitForReadyRead(10'000))
        output += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(output).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10'000))
            m_daemon.kill();
    }
}

QDBusConnection PrivateBus::connect()
{
    static int count = 0;
    const QString name = QStringLiteral("pelk-test-bus-%1").arg(++count);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace pelk::test
