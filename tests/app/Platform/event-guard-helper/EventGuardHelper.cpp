// Throws from a slot and from jobs on the main queue under pelk's own
// application, then says "alive" on standard output and quits with 0 once
// each has run: the process outliving them is what the test looks for.
#include "app/Platform/GuardedApplication.h"
#include "app/Platform/QtMainQueue.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pelk::GuardedApplication qt(argc, argv);
    pelk::QtMainQueue queue(&qt);

    bool slotRan = false;
    int jobsRan = 0;
    QTimer thrower;
    thrower.setSingleShot(true);
    QObject::connect(&thrower, &QTimer::timeout, &qt, [&slotRan] {
        slotRan = true;
        throw std::runtime_error("thrown from a slot");
    });
    thrower.start(0);
    queue.post([&jobsRan] {
        ++jobsRan;
        throw std::runtime_error("thrown from a posted job");
    });
    queue.postAfter(pelk::MainQueue::Seconds(0.01), [&jobsRan] {
        ++jobsRan;
        throw std::logic_error("thrown from a delayed job");
    });

    // Polls until everything above has run; the loop must still be turning.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &qt, [&] {
        if (!slotRan || jobsRan < 2)
            return;
        std::puts("alive");
        std::fflush(stdout);
        qt.quit();
    });
    watcher.start(1);
    return QApplication::exec();
}
