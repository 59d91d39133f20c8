#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// File operations the backup jobs share, knowing nothing of folders.
namespace BackupFiles {

constexpr std::size_t chunkBytes = 1048576;

// What tells a changed file: its size and modification time (milliseconds
// since 1970, truncated), from the file itself, never a link's target.
struct Identity {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};
// None when the file's status cannot be read.
std::optional<Identity> identity(const std::filesystem::path& url);

struct Streamed {
    Digest digest{};
    std::int64_t size = 0;
};

using IsCancelled = std::function<bool()>;
using DidWrite = std::function<void(std::int64_t)>;

// When a copy reaches stable storage: before `stream` returns, or later, by
// a caller that flushes many copies together (`synchronize`) before anything
// names them, so one copy's flush does not wait out the disk before the next
// copy begins.
enum class Flush { beforeReturn, byCaller };

// Reads `from` once in 1 MiB chunks, hashing it, and when `to` is given
// copies it there (a new file, mode 0600; the kernel is asked to write each
// chunk out as it goes, and the file is flushed once, at the end or by the
// caller). A copy is made inside the kernel where the two file systems
// allow it, and then the digest is of the copy's bytes as read back, so it
// proves what was written. Only a regular file is read: a FIFO or device never blocks the
// caller. The cancellation test runs before each chunk is used
// (`BackupError::cancelled`) and `didWrite` after each chunk written. A
// failure leaves what was written in `to`, which the caller either renames
// after checking the digest or leaves for `BackupFolder::removePartials`.
// Failing to create `to` is FileError fileWriteUnknown naming it; other
// errors pass through.
[[nodiscard]] Result<Streamed> stream(const std::filesystem::path& from, const std::optional<std::filesystem::path>& to,
                                      const IsCancelled& isCancelled, const DidWrite& didWrite = {},
                                      Flush flush = Flush::beforeReturn);

// Makes copies streamed with `Flush::byCaller` durable: every file's bytes,
// then the entries of every folder holding them (so their renames last).
// Links are not followed. Stops at the first failure and returns it.
[[nodiscard]] Status synchronize(const std::vector<std::filesystem::path>& files);

// Lower-case hexadecimal, two digits per byte.
std::string hex(ByteView bytes);

} // namespace BackupFiles

} // namespace pelk
