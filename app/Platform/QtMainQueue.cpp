#include "app/Platform/QtMainQueue.h"

#include "core/Platform/Log.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>

namespace pelk {

namespace {

// Nothing may throw out of a queued call: it would end the process from
// inside the event loop.
void runGuarded(const MainQueue::Job& job)
{
    try {
        job();
    } catch (const std::exception& e) {
        logLine(std::string("main queue job failed — ") + e.what());
    } catch (...) {
        logLine("main queue job failed");
    }
}

} // namespace

QtMainQueue::QtMainQueue(QObject* context) : m_context(context) { m_clock.start(); }

void QtMainQueue::post(Job job)
{
    QObject* context = m_context.data();
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context, [job = std::move(job)] { runGuarded(job); }, Qt::QueuedConnection);
}

MainQueue::Pending QtMainQueue::postAfter(Seconds delay, Job job)
{
    Pending pending = Pending::make();
    QObject* context = m_context.data();
    if (!context)
        return pending;
    auto guarded = [pending, job = std::move(job)] {
        if (!pending.isCancelled())
            runGuarded(job);
    };
    if (delay <= Seconds(0)) {
        QMetaObject::invokeMethod(context, std::move(guarded), Qt::QueuedConnection);
        return pending;
    }
    auto interval = std::chrono::ceil<std::chrono::milliseconds>(delay);
    // A timer belongs to the thread that starts it: start it on the main
    // thread so that callers on worker threads may schedule too.
    QMetaObject::invokeMethod(
        context,
        [context, interval, guarded = std::move(guarded)]() mutable {
            QTimer::singleShot(interval, Qt::PreciseTimer, context, std::move(guarded));
        },
        Qt::QueuedConnection);
    return pending;
}

MainQueue::Seconds QtMainQueue::now() const
{
    return std::chrono::duration_cast<Seconds>(std::chrono::nanoseconds(m_clock.nsecsElapsed()));
}

} // namespace pelk
