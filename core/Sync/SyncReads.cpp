/*
 * Reads and copies files that may block for long, by working on detached threads while the caller
 * waits in short steps. Callers that want the same path share one running read through the table,
 * whereas a copy is exclusive to its key. Workers share ownership of the table and of their own
 * state, so a caller that times out or is cancelled simply leaves while the work goes on. Where a
 * table lock and a read lock are both needed, the table's is taken first.
 */
#include "core/Sync/SyncReads.h"

#include "core/Model/BackupError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Cancellation is polled and wakes no one, so this bounds how long a waiting caller takes to
// notice it.
constexpr auto pollStep = std::chrono::milliseconds(50);
// Abandonment is checked and progress counted once per piece, so this size sets how finely both
// are seen.
constexpr std::size_t copyPieceBytes = 1048576;

// Negative values count as zero.
SteadyClock::duration seconds(double value)
{
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(value, 0.0)));
}

// Only these errors turn a failed read into `refused`; the others leave it `absent`.
bool isRefusal(const Error& error)
{
    return error.is<FileError>(FileError::Code::fileReadCorruptFile)
           || error.is<FileError>(FileError::Code::fileReadTooLarge);
}

// Runs `work` on a thread of its own: a read stuck in the kernel must not
// hold up reads of other files, as it would on a small fixed pool.
bool spawn(std::function<void()> work)
{
    // The constructor throws when no thread can be started. The caller then gets false and must
    // undo what it registered for the work.
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

// One read shared by its callers; `lock` guards every field. The worker sets the outcome and bytes
// in the same locked step as `finished`.
struct SyncReads::Read {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    Outcome outcome = Outcome::absent;
    std::shared_ptr<const Bytes> bytes;
    // Callers that have not yet left; the last to leave a finished read drops its bytes.
    int waiters = 0;
};

// `lock` guards both collections. An entry in `byURL` is a read still running or one whose result
// its waiters are collecting.
struct SyncReads::Table {
    mutable std::mutex lock;
    std::map<std::filesystem::path, std::shared_ptr<Read>> byURL;
    std::set<std::filesystem::path> copying;
};

SyncReads::SyncReads(Cloud cloud) : m_cloud(std::move(cloud)), m_table(std::make_shared<Table>()) { }

// Running work holds the table itself, so it may outlive this object.
SyncReads::~SyncReads() = default;

std::size_t SyncReads::registeredReads() const
{
    std::lock_guard lock(m_table->lock);
    return m_table->byURL.size();
}

// Stays true after boundedCopy has given up, until the worker has ended.
bool SyncReads::isCopying(const std::filesystem::path& key) const
{
    std::lock_guard lock(m_table->lock);
    return m_table->copying.contains(key);
}

void SyncReads::requestDownload(const std::filesystem::path& url) const
{
    if (m_cloud.isDataless && m_cloud.isDataless(url) && m_cloud.download)
        (void)m_cloud.download(url);
}

// Joins the running read of this path or starts one, then waits for its end, the timeout or
// cancellation. A caller that leaves early gets no bytes, but the read goes on and a later call
// can join it. The limit of the call that started the read holds for those who join.
SyncReads::Answer SyncReads::read(const std::filesystem::path& url, double timeout, std::size_t limit,
                                  const std::function<bool()>& isCancelled)
{
    requestDownload(url);
    const auto deadline = SteadyClock::now() + seconds(timeout);
    std::shared_ptr<Read> read;
    bool started = false;
    {
        std::lock_guard tableLock(m_table->lock);
        auto it = m_table->byURL.find(url);
        if (it != m_table->byURL.end()) {
            std::lock_guard readLock(it->second->lock);
            // A finished read is not joined but replaced below, so a new call reads the file
            // afresh.
            if (!it->second->finished) {
                read = it->second;
                ++read->waiters;
            }
        }
        if (!read) {
            read = std::make_shared<Read>();
            // Counted before the thread starts, because a worker that finds no waiter drops its
            // bytes.
            read->waiters = 1;
            started = true;
            m_table->byURL[url] = read;
            auto work = [table = m_table, read, url, limit, awaitLocal = m_cloud.awaitLocal] {
                if (awaitLocal)
                    awaitLocal(url);
                Outcome outcome = Outcome::absent;
                std::shared_ptr<const Bytes> bytes;
                struct stat status { };
                // lstat looks at a link itself, so a symbolic link is refused just as a directory
                // is, and not reported as absent.
                if (::lstat(url.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
                    outcome = Outcome::refused;
                } else if (auto data = FileIO::readRegularFile(url, limit, FileIO::Links::refuse)) {
                    outcome = Outcome::bytes;
                    bytes = std::make_shared<const Bytes>(std::move(data).value());
                } else if (isRefusal(data.error())) {
                    outcome = Outcome::refused;
                }
                // With both locks held no caller can join or leave between the publishing of the
                // result and the look at `waiters`.
                std::lock_guard workTableLock(table->lock);
                std::lock_guard workReadLock(read->lock);
                read->finished = true;
                read->outcome = outcome;
                // Bytes no one waits for are never handed on: drop them now.
                if (read->waiters > 0) {
                    read->bytes = std::move(bytes);
                } else if (auto entry = table->byURL.find(url); entry != table->byURL.end() && entry->second == read) {
                    table->byURL.erase(entry);
                }
                read->done.notify_all();
            };
            if (!spawn(std::move(work))) {
                // No thread would ever finish this entry, and later callers would join it and wait
                // in vain.
                m_table->byURL.erase(url);
                return {};
            }
        }
    }

    Answer answer;
    answer.started = started;
    for (;;) {
        {
            std::unique_lock readLock(read->lock);
            // Looked at before cancellation and deadline, so a result that is ready is returned
            // even with a timeout of zero.
            if (read->finished) {
                answer.outcome = read->outcome;
                answer.bytes = read->bytes;
                break;
            }
        }
        if (isCancelled && isCancelled())
            break;
        const auto remaining = deadline - SteadyClock::now();
        if (remaining <= SteadyClock::duration::zero())
            break;
        std::unique_lock readLock(read->lock);
        read->done.wait_for(readLock, std::min<SteadyClock::duration>(remaining, pollStep),
                            [&] { return read->finished; });
    }

    std::lock_guard tableLock(m_table->lock);
    std::lock_guard readLock(read->lock);
    --read->waiters;
    // An unfinished read keeps its entry for others to join, and the worker removes it if no one
    // waits by then. The answer holds its own share of the bytes, so the reset does not take them
    // away.
    if (read->finished) {
        if (read->waiters == 0)
            read->bytes.reset();
        // A newer call may have replaced the finished read under this path; its entry must stay.
        if (auto it = m_table->byURL.find(url); it != m_table->byURL.end() && it->second == read)
            m_table->byURL.erase(it);
    }
    if (answer.outcome != Outcome::bytes)
        answer.bytes.reset();
    return answer;
}

namespace {

// Shared by the copying thread and the waiting caller, with `lock` guarding all fields. The caller
// sets `abandoned`, the worker the rest.
struct CopyState {
    std::mutex lock;
    std::condition_variable done;
    std::int64_t bytes = 0;
    bool abandoned = false;
    bool finished = false;
    bool succeeded = false;

    bool isAbandoned()
    {
        std::lock_guard guard(lock);
        return abandoned;
    }
};

// Copies piece by piece and hashes on the way, then checks the digest and runs `finish`. A failure
// can leave a partial destination behind, which the worker in boundedCopy removes.
Status copyWork(const std::filesystem::path& source, const std::filesystem::path& destination,
                const SyncReads::CopyOptions& options, CopyState& state)
{
    FileIO::Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.valid())
        return FileError(FileError::Code::fileWriteUnknown, destination.string());
    // The mode given to open applies only to a file it creates; this sets it on one that already
    // existed too.
    if (::fchmod(out.get(), 0600) != 0)
        return posixError("fchmod", destination.string());
    PELK_TRY_ASSIGN(FileIO::RegularFile in, FileIO::openRegularFile(source, FileIO::Links::refuse));

    Sha256 hash;
    Bytes piece(copyPieceBytes);
    std::int64_t total = 0;
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t n, FileIO::readUpTo(in.fd.get(), piece.data(), piece.size(), source));
        if (n == 0)
            break;
        // The read may have blocked for long, so this is asked after it and before more is
        // written.
        if (state.isAbandoned())
            return BackupError::cancelled();
        total += static_cast<std::int64_t>(n);
        // Longer than any sealed blob can be: it cannot match, and copying
        // on would only fill the disk.
        if (options.maximumBytes >= 0 && total > options.maximumBytes)
            return ChunkedBlobError(ChunkedBlobError::Code::invalid);
        hash.update(piece.data(), n);
        PELK_TRY(FileIO::writeAll(out.get(), ByteView(piece.data(), n), destination));
        std::lock_guard guard(state.lock);
        state.bytes += static_cast<std::int64_t>(n);
    }
    // Closed before `finish` gets the path, and explicitly, so that an error on closing fails the
    // copy.
    PELK_TRY(out.close(destination));
    PELK_TRY_ASSIGN(const Digest digest, hash.finish());
    if (options.digest && !std::equal(digest.begin(), digest.end(), options.digest->begin(), options.digest->end()))
        return ChunkedBlobError(ChunkedBlobError::Code::invalid);
    if (state.isAbandoned())
        return BackupError::cancelled();
    if (options.finish)
        PELK_TRY(options.finish(destination));
    return success();
}

} // namespace

// Returns true only for a copy that finished and passed its checks, and false at once when the key
// is already being copied. There is no limit on the whole duration: a slow copy may go on as long
// as its byte count keeps changing.
bool SyncReads::boundedCopy(const std::filesystem::path& source, const std::filesystem::path& destination,
                            const std::filesystem::path& key, const CopyOptions& options,
                            const std::function<bool()>& isCancelled)
{
    {
        std::lock_guard lock(m_table->lock);
        if (!m_table->copying.insert(key).second)
            return false;
    }
    auto state = std::make_shared<CopyState>();
    auto work = [table = m_table, state, source, destination, key, options] {
        const Status outcome = copyWork(source, destination, options, *state);
        bool keep = false;
        {
            std::lock_guard guard(state->lock);
            keep = outcome.ok() && !state->abandoned;
        }
        // The file goes before the key is freed; otherwise a new copy under this key could lose
        // its destination to this worker. The key in turn is freed before `finished` is set, so a
        // caller with its answer can start again at once.
        if (!keep) {
            std::error_code ignored;
            std::filesystem::remove(destination, ignored);
        }
        {
            std::lock_guard lock(table->lock);
            table->copying.erase(key);
        }
        std::lock_guard guard(state->lock);
        state->finished = true;
        state->succeeded = keep;
        state->done.notify_all();
    };
    if (!spawn(std::move(work))) {
        std::lock_guard lock(m_table->lock);
        m_table->copying.erase(key);
        return false;
    }

    // A thread blocked in a read cannot be stopped from here; it sees the flag when the read
    // returns, and then cleans up itself.
    auto giveUp = [&] {
        std::lock_guard guard(state->lock);
        state->abandoned = true;
        return false;
    };
    std::int64_t lastSeen = 0;
    auto stallStart = SteadyClock::now();
    for (;;) {
        // Progress is judged once per slice: with slices of 2 s and a stall limit of 5 s, a copy
        // that never moves is given up at the third check, after about 6 s.
        const auto sliceEnd = SteadyClock::now() + seconds(options.sliceSeconds);
        for (;;) {
            {
                std::unique_lock guard(state->lock);
                if (state->finished) {
                    if (!state->succeeded)
                        state->abandoned = true;
                    return state->succeeded;
                }
            }
            if (isCancelled && isCancelled())
                return giveUp();
            const auto remaining = sliceEnd - SteadyClock::now();
            if (remaining <= SteadyClock::duration::zero())
                break;
            std::unique_lock guard(state->lock);
            state->done.wait_for(guard, std::min<SteadyClock::duration>(remaining, pollStep),
                                 [&] { return state->finished; });
        }
        std::int64_t seen = 0;
        {
            std::lock_guard guard(state->lock);
            seen = state->bytes;
        }
        if (seen != lastSeen) {
            lastSeen = seen;
            stallStart = SteadyClock::now();
        } else if (SteadyClock::now() - stallStart >= seconds(options.stallSeconds)) {
            return giveUp();
        }
    }
}

} // namespace pelk
