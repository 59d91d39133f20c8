/*
 * Talks to the child in lines over its standard streams: the constructor blocks for the first
 * line, and a query writes a command, then takes the next line as its answer.
 */
#include "tests/doubles/app/FakeLogindProcess.h"

namespace pelk::test {

namespace {

// Empty when ten seconds pass without new output or the process has ended; each arrival restarts
// the limit.
QString nextLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10'000))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

FakeLogindProcess::FakeLogindProcess(const QString& program, const QString& busAddress, const QStringList& options)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, QStringList{QStringLiteral("--bus"), busAddress} + options);
    m_ready = nextLine(m_process) == QLatin1String("ready");
}

FakeLogindProcess::~FakeLogindProcess()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
}

void FakeLogindProcess::send(const QString& command)
{
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten();
}

QString FakeLogindProcess::inhibitors()
{
    send(QStringLiteral("inhibitors"));
    return nextLine(m_process);
}

int FakeLogindProcess::openInhibitors()
{
    const QStringList words = inhibitors().split(QLatin1Char(' '));
    // "inhibitors 2 a b" gives 2; an empty reply splits into one empty word, so it gives -1.
    return words.size() >= 2 && words[0] == QLatin1String("inhibitors") ? words[1].toInt() : -1;
}

} // namespace pelk::test
