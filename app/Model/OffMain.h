#pragma once

#include "core/Model/BackupError.h"
#include "core/Platform/Error.h"

#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace pelk {

// Runs a long job on a worker thread while the main thread keeps handling
// events, and hands back the job's result as if it had run in place. The
// caller may call the wait off: it then gets `BackupError::cancelled()` at
// once, and the job's late value, which nobody reads, goes to `abandoned`
// on a worker thread (a staged restore is discarded there, say).
//
// Main thread only, with a Qt application object. `calledOff` is asked on
// the main thread at least every 20 ms while the job runs.
template <class T> struct OffMainAbandoned {
    using Type = std::function<void(T)>;
};
template <> struct OffMainAbandoned<void> {
    using Type = std::function<void()>;
};

template <class T> struct OffMain {
    using Job = std::function<Result<T>()>;
    using CalledOff = std::function<bool()>;
    // Takes the abandoned value; nothing for a job without one.
    using Abandoned = typename OffMainAbandoned<T>::Type;

    static constexpr int pollMilliseconds = 20;

    static Result<T> run(const CalledOff& calledOff, Abandoned abandoned, Job job)
    {
        auto turn = std::make_shared<Turn>();
        auto dispose = std::make_shared<Abandoned>(std::move(abandoned));
        QEventLoop loop;
        turn->wake = &loop;
        // A worker that finds the wait abandoned hands the value on itself.
        turn->dispose = dispose;
        QThreadPool::globalInstance()->start([turn, job = std::move(job)] { turn->finish(job()); });

        if (!turn->answered()) {
            QTimer poll;
            poll.setInterval(pollMilliseconds);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (turn->answered())
                    loop.quit();
                else if (calledOff && calledOff() && turn->abandon())
                    loop.exit(1);
            });
            poll.start();
            if (!turn->answered())
                loop.exec();
        }
        turn->releaseWake();
        if (turn->isAbandoned())
            return BackupError::cancelled();

        Result<T> answer = turn->take();
        if (calledOff && calledOff()) {
            if constexpr (std::is_void_v<T>) {
                if (answer && *dispose)
                    QThreadPool::globalInstance()->start([dispose] { (*dispose)(); });
            } else {
                if (answer && *dispose) {
                    auto value = std::make_shared<T>(std::move(answer).value());
                    QThreadPool::globalInstance()->start([dispose, value] { (*dispose)(std::move(*value)); });
                }
            }
            return BackupError::cancelled();
        }
        return answer;
    }

private:
    // Shared by the waiting main thread and the worker.
    struct Turn {
        std::mutex mutex;
        std::optional<Result<T>> answer;
        bool abandoned = false;
        QEventLoop* wake = nullptr; // the main thread's loop while it waits
        std::shared_ptr<Abandoned> dispose;

        // Stores the job's result unless the wait was given up; a value of
        // an abandoned wait goes to the abandon step here, on the worker.
        void finish(Result<T> result)
        {
            std::shared_ptr<Abandoned> toDispose;
            {
                std::lock_guard lock(mutex);
                if (!abandoned) {
                    answer.emplace(std::move(result));
                    if (wake)
                        QMetaObject::invokeMethod(wake, &QEventLoop::quit, Qt::QueuedConnection);
                    return;
                }
                toDispose = dispose;
            }
            if (result && toDispose && *toDispose) {
                if constexpr (std::is_void_v<T>)
                    (*toDispose)();
                else
                    (*toDispose)(std::move(result).value());
            }
        }
        // Gives up the wait unless the answer is in already.
        bool abandon()
        {
            std::lock_guard lock(mutex);
            if (answer)
                return false;
            abandoned = true;
            return true;
        }
        bool answered()
        {
            std::lock_guard lock(mutex);
            return answer.has_value();
        }
        bool isAbandoned()
        {
            std::lock_guard lock(mutex);
            return abandoned;
        }
        void releaseWake()
        {
            std::lock_guard lock(mutex);
            wake = nullptr;
        }
        Result<T> take()
        {
            std::lock_guard lock(mutex);
            return std::move(*answer);
        }
    };
};

} // namespace pelk
