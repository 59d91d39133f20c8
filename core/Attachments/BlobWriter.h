#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Overlap.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace pelk {

// Writes one sealed attachment blob: the 16-byte header, then the plaintext
// in 1 MiB records sealed under the blob's own content key. Plaintext comes
// in pieces of any size; the record boundaries depend only on the total
// length. Records are written on a thread of their own while the next one
// is sealed: at most two records are held, one being written and one being
// filled. A failed write shows at the next call.
//
// Calling order: create, append any number of times, finish once. The file
// is complete and durable only after finish() returned. A writer released
// unfinished leaves its file behind for the caller to remove.
class BlobWriter {
public:
    // "PELKBLB2", format version 2, chunk size 1 MiB, two reserved zero
    // bytes; identical in every blob.
    static constexpr std::array<std::uint8_t, 16> header = {
        'P', 'E', 'L', 'K', 'B', 'L', 'B', '2', 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
    };
    static constexpr std::int64_t headerBytes = 16;
    // A record: one chunk's ciphertext followed by its tag.
    static constexpr std::int64_t recordBytes = 1048576 + 16;

    // Creates a new file (mode 0600) at `path` and writes the header. An
    // existing file or link at `path` is never followed or replaced: the
    // creation fails instead, with VaultArchiveError::cannotWrite(path)
    // carrying the creation's POSIX error as its cause.
    static Result<BlobWriter> create(const std::filesystem::path& path, ByteView key);

    BlobWriter(BlobWriter&& other) noexcept;
    BlobWriter& operator=(BlobWriter&& other) noexcept;
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;
    ~BlobWriter();

    // ChunkedBlobError::invalid once finished (or after a failed write);
    // ChunkedBlobError::tooLarge, writing nothing, when the total would pass
    // 4 GiB. byteSize() counts the bytes of a call before any record of it
    // is written.
    [[nodiscard]] Status append(ByteView data);
    // Seals what is pending as the final record, flushes the file to stable
    // storage and closes it.
    [[nodiscard]] Status finish();

    // Plaintext bytes accepted so far.
    std::int64_t byteSize() const { return m_byteSize; }
    bool isFinished() const { return m_finished; }
    const std::filesystem::path& path() const { return m_path; }

private:
    BlobWriter(FileIO::Descriptor fd, std::filesystem::path path, AesGcm cipher, const Digest& prefix);
    Status emit(ByteView chunk, bool final);
    // Hands the sealed record in m_buffer to the writing thread and takes
    // the other buffer for what follows.
    Status writeBehind(std::size_t size);
    static Status writeRecord(int fd, const std::filesystem::path& path, const std::uint8_t* record, std::size_t size,
                              std::int64_t offset);
    void release();

    FileIO::Descriptor m_output;
    std::filesystem::path m_path;
    AesGcm m_cipher;
    Digest m_prefix{};
    // One record's room: pending plaintext is sealed in place, then written.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    // The record being written, once a blob has more than one.
    std::unique_ptr<std::uint8_t[]> m_writing;
    std::int64_t m_written = headerBytes;
    std::size_t m_pending = 0;
    std::uint64_t m_index = 0;
    bool m_finished = false;
    // A record that failed half-way leaves the buffer and the file in an
    // unknown state; nothing more may be written after it.
    bool m_broken = false;
    std::int64_t m_byteSize = 0;
    // Declared last: destroyed first, so the writing thread stops before the
    // buffer and descriptor it uses go.
    std::unique_ptr<Overlap> m_overlap;
};

} // namespace pelk
