#include "tests/doubles/app/XClients.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

namespace pelk::test {

bool haveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

std::optional<QByteArray> runClient(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QByteArray> readSelection(const QString& selection, const QString& target)
{
    return runClient(QStringLiteral("xclip"),
                     {QStringLiteral("-o"), QStringLiteral("-selection"), selection, QStringLiteral("-t"), target});
}

QStringList selectionTargets(const QString& selection)
{
    const std::optional<QByteArray> listed = readSelection(selection, QStringLiteral("TARGETS"));
    return listed ? QString::fromUtf8(*listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

bool waitUntilUnownedQuietly(const QString& selection)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                                              QStringLiteral("-t"), QStringLiteral("TARGETS")});
        if (!xclip.waitForFinished(20000))
            return false;
        if (xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() != 0)
            return true;
    }
    return false;
}

XClipCopy::XClipCopy(const QString& selection, const QByteArray& text)
{
    // -quiet keeps xclip in the foreground, a child of ours to end.
    m_process.start(QStringLiteral("xclip"),
                    {QStringLiteral("-i"), QStringLiteral("-selection"), selection, QStringLiteral("-quiet")});
    if (!m_process.waitForStarted())
        return;
    m_process.write(text);
    m_process.closeWriteChannel();
    // xclip takes the selection only once it read all of its input.
    QElapsedTimer waited;
    waited.start();
    while (!m_started && waited.elapsed() < 20000 && m_process.state() == QProcess::Running)
        m_started = readSelection(selection, QStringLiteral("text/plain")) == text;
}

bool XClipCopy::waitForExit() { return m_started && m_process.waitForFinished(20000); }

XClipCopy::~XClipCopy()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace pelk::test
