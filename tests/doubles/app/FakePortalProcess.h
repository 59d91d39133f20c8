#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelk::test {

// The portal double (pelk_fake_portal) as a process of the test's, under a
// bus name of its own so that tests running side by side (and a real portal
// on a developer's bus) never meet. Its input takes commands; what it
// prints after "ready" is kept for `waitForLine`.
class FakePortalProcess {
public:
    explicit FakePortalProcess(const QStringList& flags)
    {
        static int count = 0;
        m_name = QStringLiteral("org.pelk.test.Portal.p%1.n%2").arg(QCoreApplication::applicationPid()).arg(++count);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PELK_FAKE_PORTAL), QStringList{QStringLiteral("--name"), m_name} + flags);
        while (!m_ready && m_process.waitForReadyRead(10'000)) {
            m_output += m_process.readAll();
            const qsizetype at = m_output.indexOf("ready\n");
            if (at >= 0) {
                m_ready = true;
                m_output.remove(0, at + 6);
            }
        }
    }

    ~FakePortalProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10'000))
            m_process.kill();
    }

    FakePortalProcess(const FakePortalProcess&) = delete;
    FakePortalProcess& operator=(const FakePortalProcess&) = delete;

    bool ready() const { return m_ready; }
    const QString& name() const { return m_name; }

    void command(const QString& line)
    {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten();
    }

    // The lines printed so far, without "ready".
    QStringList lines()
    {
        // The double prints each line before it replies, so a reply already
        // read finds its lines in the pipe; the process object takes them in
        // only as the event loop notices, which may come after the reply.
        while (m_process.waitForReadyRead(0)) { }
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_name;
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

} // namespace pelk::test
