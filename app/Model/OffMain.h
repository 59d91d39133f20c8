#pragma once

#include "core/Model/BackupError.h"
#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"

#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace pelk {

// Runs a long job on a worker thread and hands its result to a
// continuation on the main queue: `start` returns at once, so no event is
// handled inside its caller's frame. The caller may call the wait off: it
// then gets `BackupError::cancelled()` at once, and the job's late value,
// which nobody reads, goes to `abandoned` on a worker thread (a staged
// restore is discarded there, say).
//
// Main thread only. `calledOff` is asked on the main queue at least every
// 20 ms while the job runs.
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

    using Then = std::function<void(Result<T>)>;

    static constexpr int pollMilliseconds = 20;

    // Starts `job` and calls `then` on `main` with its result, or with
    // `BackupError::cancelled()` as soon as `calledOff` answers true. `main`
    // outlives the job unless the job is called off.
    static void start(MainQueue& main, CalledOff calledOff, Abandoned abandoned, Job job, Then then)
    {
        auto turn = std::make_shared<Turn>();
        turn->dispose = std::make_shared<Abandoned>(std::move(abandoned));
        // Main thread only; emptied by its one call.
        auto answer = std::make_shared<Then>(std::move(then));
        auto offered = std::make_shared<CalledOff>(std::move(calledOff));
        QThreadPool::globalInstance()->start([turn, answer, offered, &main, job = std::move(job)] {
            if (turn->finish(job()))
                main.post([turn, answer, offered] {
                    if (auto call = std::exchange(*answer, {}))
                        call(deliver(*turn, *offered));
                });
        });
        if (*offered)
            watch(main, turn, answer, offered);
    }

private:
    struct Turn;

    // The answer of a job that ran to its end: its own, unless the wait was
    // called off meanwhile; the value then goes to the abandon step on a
    // worker, never on the main thread.
    static Result<T> deliver(Turn& turn, const CalledOff& calledOff)
    {
        Result<T> answer = turn.take();
        if (!calledOff || !calledOff())
            return answer;
        const std::shared_ptr<Abandoned> dispose = turn.dispose;
        if (answer && dispose && *dispose) {
            if constexpr (std::is_void_v<T>) {
                QThreadPool::globalInstance()->start([dispose] { (*dispose)(); });
            } else {
                auto value = std::make_shared<T>(std::move(answer).value());
                QThreadPool::globalInstance()->start([dispose, value] { (*dispose)(std::move(*value)); });
            }
        }
        return BackupError::cancelled();
    }

    // Asks `calledOff` every 20 ms on the main queue until the job answers;
    // a call-off answers at once and leaves the job's value to the worker.
    static void watch(MainQueue& main, const std::shared_ptr<Turn>& turn, const std::shared_ptr<Then>& answer,
                      const std::shared_ptr<CalledOff>& calledOff)
    {
        main.postAfter(MainQueue::Seconds(pollMilliseconds / 1000.0), [&main, turn, answer, calledOff] {
            if (!*answer)
                return;
            if ((*calledOff)() && turn->abandon()) {
                if (auto call = std::exchange(*answer, {}))
                    call(BackupError::cancelled());
                return;
            }
            if (!turn->answered())
                watch(main, turn, answer, calledOff);
        });
    }

    // Shared by the main thread and the worker.
    struct Turn {
        std::mutex mutex;
        std::optional<Result<T>> answer;
        bool abandoned = false;
        std::shared_ptr<Abandoned> dispose;

        // Stores the job's result unless the wait was given up; a value of
        // an abandoned wait goes to the abandon step here, on the worker.
        // True when the result was stored for the waiting side.
        bool finish(Result<T> result)
        {
            std::shared_ptr<Abandoned> toDispose;
            {
                std::lock_guard lock(mutex);
                if (!abandoned) {
                    answer.emplace(std::move(result));
                    return true;
                }
                toDispose = dispose;
            }
            if (result && toDispose && *toDispose) {
                if constexpr (std::is_void_v<T>)
                    (*toDispose)();
                else
                    (*toDispose)(std::move(result).value());
            }
            return false;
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
        Result<T> take()
        {
            std::lock_guard lock(mutex);
            return std::move(*answer);
        }
    };
};

} // namespace pelk
