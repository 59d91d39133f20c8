#include "core/Attachments/BlobReader.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Model/BackupError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Overlap.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::BlobReader {

namespace {

constexpr std::int64_t headerSize = BlobWriter::headerBytes;
constexpr std::int64_t recordSize = BlobWriter::recordBytes;
constexpr std::int64_t tagSize = static_cast<std::int64_t>(Crypto::tagSize);

struct Layout {
    std::int64_t records = 0;
    std::int64_t lastRecord = 0;
    std::int64_t plaintext = 0;
};

// The record layout follows from the file size alone, so a wrong, cut or
// padded file is refused before any record is decrypted.
Result<Layout> layoutFor(std::int64_t fileSize)
{
    if (fileSize < headerSize + tagSize)
        return ChunkedBlobError::invalid();
    Layout layout;
    // Rounded up without adding to the size first: a file system may report
    // sizes up to the largest 64-bit value.
    const std::int64_t body = fileSize - headerSize;
    layout.records = body / recordSize + (body % recordSize != 0 ? 1 : 0);
    layout.lastRecord = (fileSize - headerSize) - (layout.records - 1) * recordSize;
    if (layout.lastRecord < tagSize || layout.lastRecord > recordSize)
        return ChunkedBlobError::invalid();
    // An empty final chunk is written only for an empty plaintext.
    if (layout.lastRecord == tagSize && layout.records > 1)
        return ChunkedBlobError::invalid();
    layout.plaintext = fileSize - headerSize - tagSize * layout.records;
    if (layout.plaintext > AttachmentLimits::singleBytes)
        return ChunkedBlobError::tooLarge();
    return layout;
}

// Repeats short reads; an end of file before `count` bytes means the file is
// shorter than its layout promised.
Status exact(int fd, std::uint8_t* out, std::int64_t count, const std::filesystem::path& path)
{
    const auto wanted = static_cast<std::size_t>(count);
    PELK_TRY_ASSIGN(const std::size_t done, FileIO::readUpTo(fd, out, wanted, path));
    if (done < wanted)
        return ChunkedBlobError::invalid();
    return success();
}

// Opens without following a final link, and without blocking on a FIFO or
// device planted at the path: what was opened is judged by fstat, so a link
// swapped in after any earlier check cannot redirect the read.
Result<FileIO::Descriptor> openRegular(const std::filesystem::path& path, std::int64_t& size)
{
    Result<FileIO::RegularFile> file = FileIO::openRegularFile(path, FileIO::Links::refuse);
    if (!file) {
        const PosixError* posix = file.error().as<PosixError>();
        if ((posix && posix->code == ELOOP) || file.error().is<FileError>(FileError::Code::fileReadCorruptFile))
            return ChunkedBlobError::invalid();
        return std::move(file).error();
    }
    size = file->size;
    return std::move(file->fd);
}

} // namespace

Result<BlobReadResult> read(const std::filesystem::path& path, ByteView key, std::optional<std::int64_t> expectedSize,
                            const CancellationPoll& isCancelled, const ChunkHandler& onChunk, BlobDigest digest)
{
    const bool digesting = digest == BlobDigest::compute;
    std::int64_t fileSize = 0;
    PELK_TRY_ASSIGN(const FileIO::Descriptor guard, openRegular(path, fileSize));
    const int fd = guard.get();
    if (fileSize < headerSize + tagSize)
        return ChunkedBlobError::invalid();

    std::uint8_t head[headerSize];
    PELK_TRY(exact(fd, head, headerSize, path));
    if (std::memcmp(head, BlobWriter::header.data(), sizeof head) != 0)
        return ChunkedBlobError::invalid();

    PELK_TRY_ASSIGN(const Layout layout, layoutFor(fileSize));
    if (expectedSize && *expectedSize != layout.plaintext)
        return ChunkedBlobError::invalid();

    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    PELK_TRY_ASSIGN(const Digest prefix, Crypto::sha256(BlobWriter::header));
    Sha256 fileDigest;
    fileDigest.update(head, sizeof head);

    // A blob of one record is read, digested and opened in place in one
    // buffer. A longer one runs three steps side by side, each on a thread
    // of its own: the next record is read while this one is digested and,
    // from the same bytes, opened into a third buffer and handed over. At
    // most three records are held, whatever the blob's size.
    const bool overlapped = layout.records > 1;
    const auto bufferSize = static_cast<std::size_t>(std::min(recordSize, fileSize - headerSize));
    const auto make = [bufferSize](bool needed) {
        return needed ? std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bufferSize]) : nullptr;
    };
    std::unique_ptr<std::uint8_t[]> buffers[3] = {make(true), make(overlapped), make(overlapped)};
    struct Wipe {
        std::unique_ptr<std::uint8_t[]>* buffers;
        std::size_t size;
        ~Wipe()
        {
            for (int i = 0; i < 3; ++i)
                if (buffers[i])
                    secureWipe(buffers[i].get(), size);
        }
    } wipe{buffers, bufferSize};

    const auto recordBytes = [&](std::int64_t i) {
        return static_cast<std::size_t>(i == layout.records - 1 ? layout.lastRecord : recordSize);
    };
    const auto sealed = [&](std::int64_t i) { return buffers[i % 2].get(); };
    const auto readRecord = [&, fd](std::int64_t i) {
        return exact(fd, sealed(i), static_cast<std::int64_t>(recordBytes(i)), path);
    };
    // The digest names the bytes as stored, so it is taken before the
    // record is authenticated and from the bytes as read.
    const auto digestRecord = [&](std::int64_t i) -> Status {
        fileDigest.update(sealed(i), recordBytes(i));
        return success();
    };
    // Declared after everything their steps touch: they join first.
    Overlap reading;
    Overlap hashing;

    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    for (std::int64_t i = 0; i < layout.records; ++i) {
        if (cancelled())
            return BackupError::cancelled();
        std::uint8_t* plaintext = sealed(i);
        if (!overlapped) {
            PELK_TRY(readRecord(i));
            if (digesting)
                PELK_TRY(digestRecord(i));
        } else {
            if (i == 0)
                PELK_TRY(reading.start([&readRecord] { return readRecord(0); }));
            PELK_TRY(reading.finish());
            // Waits for the digest of the record before, so the read below
            // may take its buffer: that record was opened last time round.
            if (digesting)
                PELK_TRY(hashing.start([&digestRecord, i] { return digestRecord(i); }));
            if (i + 1 < layout.records)
                PELK_TRY(reading.start([&readRecord, next = i + 1] { return readRecord(next); }));
            plaintext = buffers[2].get();
        }
        const bool final = i == layout.records - 1;
        const std::size_t size = recordBytes(i);
        const auto index = static_cast<std::uint64_t>(i);
        const Bytes aad = ChunkedAEAD::aad(prefix, index, final);
        const ByteView record(sealed(i), size);
        PELK_TRY(ChunkedAEAD::openInto(cipher, record, ChunkedAEAD::nonce(index), aad, plaintext));
        if (onChunk)
            PELK_TRY(onChunk(ByteView(plaintext, size - static_cast<std::size_t>(tagSize))));
    }
    PELK_TRY(hashing.finish());
    if (cancelled())
        return BackupError::cancelled();

    // The size was taken when the file was opened; a file that grew since
    // holds bytes no record accounts for.
    std::uint8_t extra = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &extra, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return posixError("read", path.string());
        if (n > 0)
            return ChunkedBlobError::invalid();
        break;
    }

    BlobReadResult result;
    result.size = layout.plaintext;
    if (digesting) {
        PELK_TRY_ASSIGN(result.digest, fileDigest.finish());
    }
    return result;
}

Result<BlobReadResult> read(const std::filesystem::path& path, ByteView key, std::optional<std::int64_t> expectedSize,
                            const ChunkHandler& onChunk)
{
    return read(path, key, expectedSize, CancellationPoll{}, onChunk);
}

} // namespace pelk::BlobReader
