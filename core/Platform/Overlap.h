#pragma once

#include "core/Platform/Error.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pelk {

// One step at a time on a thread of its own, beside the caller: a stream
// reads or writes its next piece there while the caller seals, opens or
// hashes the last one. At most one step runs; `start` waits for the step
// before, so a caller that alternates two buffers never touches the one in
// use. The thread is made by the first step and joined by the destructor,
// after the running step.
class Overlap {
public:
    Overlap() = default;
    ~Overlap();
    Overlap(const Overlap&) = delete;
    Overlap& operator=(const Overlap&) = delete;

    // Waits for the step before; when it failed, returns its error and runs
    // nothing more, else starts `step` and returns success.
    [[nodiscard]] Status start(std::function<Status()> step);
    // Waits for the running step, if any; the first failure of any step,
    // else success.
    [[nodiscard]] Status finish();

private:
    void run();
    // Called with the lock held: waits until no step runs.
    void settle(std::unique_lock<std::mutex>& lock);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<Status()> m_step;
    bool m_busy = false;
    bool m_stopping = false;
    std::optional<Error> m_failure;
    std::thread m_thread;
};

} // namespace pelk
