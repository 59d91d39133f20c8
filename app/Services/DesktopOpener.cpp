#include "app/Services/DesktopOpener.h"

#include "core/Platform/MainQueue.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace pelk {

DesktopOpener::DesktopOpener(MainQueue& queue, QString program) : m_queue(queue), m_program(std::move(program)) { }

void DesktopOpener::open(const QUrl& url, std::function<void(Outcome)> then)
{
    // Only the first answer counts: the program's end, its failure to
    // start, or the settle time.
    auto once = std::make_shared<std::function<void(Outcome)>>(std::move(then));
    auto answer = [once](Outcome outcome) {
        if (!*once)
            return;
        auto call = std::exchange(*once, {});
        call(outcome);
    };
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        m_queue.post([answer] { answer(Outcome::noOpener); });
        return;
    }
    // Left to end on its own: it may run the chosen program until that
    // program quits, and is deleted only then (never killed at quit).
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(Outcome::noOpener);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0 ? Outcome::opened : Outcome::noProgram);
        process->deleteLater();
    });
    process->start();
    m_queue.postAfter(MainQueue::Seconds(settleSeconds), [answer] { answer(Outcome::opened); });
}

} // namespace pelk
