#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace pelk {

// The process's table of timed reads of sync folder files and of running
// blob copies. A read that outlives its caller keeps running on its own
// thread and stays in the table, so the next caller for that file joins it
// instead of starting a second one; a copy's key stays taken until its
// work ends. The composition root owns one table and hands it to every
// engine, so engines made later join reads an earlier one started.
class SyncReads {
public:
    // Limits a caller gives: small descriptors and key wraps, and the
    // sealed files (logs, snapshots, restores).
    static constexpr std::size_t descriptorLimit = 64 * 1024;
    static constexpr std::size_t fileLimit = std::size_t{256} * 1024 * 1024;

    // Cloud operations; all optional. `awaitLocal` runs on the read's own
    // thread before the file is opened, where a cloud mount would block.
    struct Cloud {
        std::function<bool(const std::filesystem::path&)> isDataless;
        std::function<Status(const std::filesystem::path&)> download;
        std::function<void(const std::filesystem::path&)> awaitLocal;
    };

    enum class Outcome {
        bytes,   // the file, whole
        absent,  // nothing came in time: missing, unreadable, late, cancelled
        refused, // the file arrived but is no regular file or is over the limit
    };
    struct Answer {
        Outcome outcome = Outcome::absent;
        std::shared_ptr<const Bytes> bytes; // set for Outcome::bytes
        // This call started the read rather than joining one already running,
        // which may have opened the file before it last changed.
        bool started = false;
        explicit operator bool() const { return outcome == Outcome::bytes; }
        ByteView view() const { return bytes ? ByteView(*bytes) : ByteView(); }
    };

    explicit SyncReads(Cloud cloud = {});
    ~SyncReads();
    SyncReads(const SyncReads&) = delete;
    SyncReads& operator=(const SyncReads&) = delete;

    // The file's bytes, read on a thread of its own and waited for at most
    // `timeout` seconds, polling `isCancelled` every 0.05 s. Reads at most
    // `limit` + 1 bytes of a regular file and never follows a link.
    Answer read(const std::filesystem::path& url, double timeout, std::size_t limit,
                const std::function<bool()>& isCancelled = {});

    // Asks for a placeholder's bytes; returns at once, failures ignored.
    void requestDownload(const std::filesystem::path& url) const;

    // Reads of files still registered (running, or finished and not yet
    // collected by a waiter).
    std::size_t registeredReads() const;

    using Finish = std::function<Status(const std::filesystem::path&)>;
    struct CopyOptions {
        std::optional<Bytes> digest;    // SHA-256 the source must have
        std::int64_t maximumBytes = -1; // a longer source fails like a mismatch
        double stallSeconds = 120;      // no progress this long gives up
        double sliceSeconds = 1;        // how often progress is looked at
        Finish finish;                  // runs on the copy's thread after the checks
    };
    // Copies `source` to `destination` (created 0600) in 1 MiB pieces on a
    // thread of its own. False when a copy under `key` is running, or the
    // copy failed, stalled or was cancelled; a failed copy leaves no
    // destination behind once its work ends.
    bool boundedCopy(const std::filesystem::path& source, const std::filesystem::path& destination,
                     const std::filesystem::path& key, const CopyOptions& options,
                     const std::function<bool()>& isCancelled);

    bool isCopying(const std::filesystem::path& key) const;

private:
    struct Read;
    struct Table;
    Cloud m_cloud;
    std::shared_ptr<Table> m_table;
};

} // namespace pelk
