#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace pelk {

struct BlobReadResult {
    std::int64_t size = 0; // plaintext bytes
    Digest digest{};       // SHA-256 of the sealed file as stored (zero when not asked for)
};

// Whether a read digests the sealed bytes. Readers that only want the
// plaintext skip it: hashing every byte costs more than decrypting it.
enum class BlobDigest { compute, skip };

// Checks and opens a sealed attachment blob in one pass.
namespace BlobReader {

// Handed each chunk's plaintext in order; an error it returns ends the read.
// The view is valid only during the call.
using ChunkHandler = std::function<Status(ByteView plaintext)>;
// Polled before every record and once after the last; true cancels.
using CancellationPoll = std::function<bool()>;

// Opens `path` without following a link, refuses anything but a regular
// file whose size gives a valid layout (and equals `expectedSize` when
// given) before decrypting anything, then decrypts record by record,
// digesting the sealed bytes as they are read.
//
// Errors: ChunkedBlobError::invalid for a link, a non-regular file, a bad
// header or layout, a wrong expected size, an early end or a byte after the
// last record; ChunkedBlobError::tooLarge past 4 GiB; BackupError::cancelled
// when the poll answers true; the cipher's authentication failure for a
// damaged record or a wrong key; POSIX errors of open and read; whatever
// `onChunk` returns. Chunks delivered before a failure must be discarded.
Result<BlobReadResult> read(const std::filesystem::path& path, ByteView key, std::optional<std::int64_t> expectedSize,
                            const CancellationPoll& isCancelled, const ChunkHandler& onChunk,
                            BlobDigest digest = BlobDigest::compute);

// The same with a poll that never cancels.
Result<BlobReadResult> read(const std::filesystem::path& path, ByteView key, std::optional<std::int64_t> expectedSize,
                            const ChunkHandler& onChunk);

} // namespace BlobReader

} // namespace pelk
