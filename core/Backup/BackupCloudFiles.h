#pragma once

#include "core/Model/BackupError.h"
#include "core/Platform/Error.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>

namespace pelk {

// Files of a backup or sync folder that may live in a cloud drive. Linux has
// no dataless placeholders and no download requests: a FUSE cloud mount
// reads like a folder whose reads may block. What stays is the timed read,
// which keeps a slow read running in the background while its caller gives
// up on time and may collect the result later.
namespace BackupCloudFiles {

struct Failure final : ErrorInfo {
    enum class Code { disconnected, download };
    Code code;
    explicit Failure(Code c) : code(c) { }
    static Failure disconnected() { return Failure(Code::disconnected); }
    static Failure download() { return Failure(Code::download); }
    std::string description() const override;
};

// Whether the file is a placeholder whose bytes are not on this machine.
// Always false here; never fails.
bool isDataless(const std::filesystem::path& url);
// Asks for the file's bytes to be brought down; returns at once. Nothing to
// ask for here.
[[nodiscard]] Status download(const std::filesystem::path& url);

// Submits a job to the queue a read runs on.
using Post = std::function<void(std::function<void()>)>;

// One read running on a queue. The work and every waiter share it; the
// work keeps it alive until it ends, so its result outlives a waiter that
// gave up. The result is set once and never cleared.
template <class T> class Read {
public:
    using Work = std::function<Result<T>()>;

    static std::shared_ptr<Read> start(const Post& post, Work work)
    {
        std::shared_ptr<Read> read(new Read());
        post([read, work = std::move(work)] {
            Result<T> outcome = work();
            {
                std::lock_guard lock(read->m_lock);
                read->m_result.emplace(std::move(outcome));
            }
            read->m_done.release();
        });
        return read;
    }
    static std::shared_ptr<Read> start(SerialQueue& queue, Work work)
    {
        return start([&queue](std::function<void()> job) { queue.async(std::move(job)); }, std::move(work));
    }
    static std::shared_ptr<Read> start(WorkerPool& pool, Work work)
    {
        return start([&pool](std::function<void()> job) { pool.post(std::move(job)); }, std::move(work));
    }

    // The work's value or its own error, once there, even when the caller
    // is cancelled or late. Otherwise BackupError::cancelled when the test
    // answers true, Failure::download once `timeout` seconds have passed;
    // the work goes on either way. Wakes at least every 0.05 s.
    Result<T> value(double timeout, const std::function<bool()>& isCancelled = {})
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline =
            Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(timeout, 0.0)));
        for (;;) {
            if (std::optional<Result<T>> stored = result())
                return std::move(*stored);
            if (isCancelled && isCancelled())
                return BackupError::cancelled();
            const auto remaining = deadline - Clock::now();
            if (remaining <= Clock::duration::zero())
                return Failure::download();
            const auto poll = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(50));
            (void)m_done.try_acquire_for(std::min(remaining, poll));
        }
    }

    // The result when the work has ended, without waiting.
    std::optional<Result<T>> result() const
    {
        std::lock_guard lock(m_lock);
        return m_result;
    }
    bool isFinished() const
    {
        std::lock_guard lock(m_lock);
        return m_result.has_value();
    }

private:
    Read() = default;
    mutable std::mutex m_lock;
    std::counting_semaphore<> m_done{0};
    std::optional<Result<T>> m_result;
};

} // namespace BackupCloudFiles

} // namespace pelk
