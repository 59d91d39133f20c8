#include "core/Attachments/BlobWriter.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Attachments/AttachmentLimits.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelk {

namespace {

constexpr std::size_t chunkSize = static_cast<std::size_t>(ChunkedAEAD::chunkBytes);

// The blob file could not be created at all. The creation's POSIX error is
// kept as the cause, so a missing folder stays recognisable as no-such-file
// and an existing entry as EEXIST.
Error cannotWrite(const std::filesystem::path& path, Error creation)
{
    return Error(VaultArchiveError::cannotWrite(path), std::move(creation));
}

} // namespace

Result<BlobWriter> BlobWriter::create(const std::filesystem::path& path, ByteView key)
{
    // A key the cipher refuses must not leave an empty file behind.
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    PELK_TRY_ASSIGN(const Digest prefix, Crypto::sha256(header));

    // Blobs are written into folders that backups and sync also reach: a
    // link planted at the target must never redirect the write, and an
    // existing file is never replaced.
    auto created = FileIO::createExclusive(path, 0600);
    if (!created) {
        if (FileIO::notCreated(created.error()))
            return cannotWrite(path, std::move(created).error());
        return std::move(created).error();
    }
    BlobWriter writer(std::move(created).value(), path, std::move(cipher), prefix);
    PELK_TRY(FileIO::writeAll(writer.m_output.get(), header, path));
    return writer;
}

BlobWriter::BlobWriter(FileIO::Descriptor fd, std::filesystem::path path, AesGcm cipher, const Digest& prefix)
    : m_output(std::move(fd))
    , m_path(std::move(path))
    , m_cipher(std::move(cipher))
    , m_prefix(prefix)
    , m_buffer(new std::uint8_t[chunkSize + Crypto::tagSize])
{
}

BlobWriter::BlobWriter(BlobWriter&& other) noexcept
    : m_output(std::move(other.m_output))
    , m_path(std::move(other.m_path))
    , m_cipher(std::move(other.m_cipher))
    , m_prefix(other.m_prefix)
    , m_buffer(std::move(other.m_buffer))
    , m_writing(std::move(other.m_writing))
    , m_written(other.m_written)
    , m_pending(std::exchange(other.m_pending, 0))
    , m_index(other.m_index)
    , m_finished(other.m_finished)
    , m_broken(other.m_broken)
    , m_byteSize(other.m_byteSize)
    , m_overlap(std::move(other.m_overlap))
{
}

BlobWriter& BlobWriter::operator=(BlobWriter&& other) noexcept
{
    if (this != &other) {
        release();
        m_output = std::move(other.m_output);
        m_path = std::move(other.m_path);
        m_cipher = std::move(other.m_cipher);
        m_prefix = other.m_prefix;
        m_buffer = std::move(other.m_buffer);
        m_writing = std::move(other.m_writing);
        m_written = other.m_written;
        m_pending = std::exchange(other.m_pending, 0);
        m_index = other.m_index;
        m_finished = other.m_finished;
        m_broken = other.m_broken;
        m_byteSize = other.m_byteSize;
        m_overlap = std::move(other.m_overlap);
    }
    return *this;
}

BlobWriter::~BlobWriter() { release(); }

void BlobWriter::release()
{
    // The record in flight still uses the descriptor.
    if (m_overlap)
        (void)m_overlap->finish();
    m_overlap.reset();
    m_output.reset();
    if (m_buffer && m_pending > 0)
        secureWipe(m_buffer.get(), m_pending);
    m_pending = 0;
}

Status BlobWriter::append(ByteView data)
{
    if (m_finished || m_broken || !m_buffer)
        return ChunkedBlobError::invalid();
    const auto room = static_cast<std::uint64_t>(AttachmentLimits::singleBytes - m_byteSize);
    if (data.size() > room)
        return ChunkedBlobError::tooLarge();
    m_byteSize += static_cast<std::int64_t>(data.size());

    std::size_t offset = 0;
    while (offset < data.size()) {
        // A full chunk is sealed only once more plaintext follows it, so the
        // last chunk always waits for finish() and is marked final there.
        if (m_pending == chunkSize) {
            PELK_TRY(emit({m_buffer.get(), chunkSize}, false));
            m_pending = 0;
        }
        const std::size_t remaining = data.size() - offset;
        if (m_pending == 0 && remaining > chunkSize) {
            // Seal straight from the caller's bytes into the record buffer:
            // no staging copy for chunks that are whole in the input.
            PELK_TRY(emit(data.subspan(offset, chunkSize), false));
            offset += chunkSize;
            continue;
        }
        const std::size_t take = std::min(chunkSize - m_pending, remaining);
        std::memcpy(m_buffer.get() + m_pending, data.data() + offset, take);
        m_pending += take;
        offset += take;
    }
    return success();
}

Status BlobWriter::emit(ByteView chunk, bool final)
{
    const Bytes aad = ChunkedAEAD::aad(m_prefix, m_index, final);
    // The chunk is either the pending plaintext (sealed in place) or a slice
    // of the caller's data; either way the record lands in m_buffer.
    if (Status s = ChunkedAEAD::sealInto(m_cipher, chunk, ChunkedAEAD::nonce(m_index), aad, m_buffer.get()); !s) {
        m_broken = true;
        return s;
    }
    const std::size_t size = chunk.size() + Crypto::tagSize;
    // The last record goes after the one in flight: both move the file's
    // offset.
    Status written = success();
    if (!final)
        written = writeBehind(size);
    else if (m_overlap)
        written = m_overlap->finish();
    if (final && written)
        written = writeRecord(m_output.get(), m_path, m_buffer.get(), size, m_written);
    if (!written) {
        m_broken = true;
        return written;
    }
    m_written += static_cast<std::int64_t>(size);
    ++m_index;
    return success();
}

Status BlobWriter::writeBehind(std::size_t size)
{
    if (!m_overlap) {
        m_overlap = std::make_unique<Overlap>();
        m_writing.reset(new std::uint8_t[chunkSize + Crypto::tagSize]);
    }
    // Waits for the record before, whose buffer then takes what follows.
    // By value: a writer moved meanwhile keeps the same descriptor and buffers.
    PELK_TRY(m_overlap->start([fd = m_output.get(), path = m_path, record = m_buffer.get(), size, offset = m_written] {
        return writeRecord(fd, path, record, size, offset);
    }));
    std::swap(m_buffer, m_writing);
    return success();
}

Status BlobWriter::writeRecord(int fd, const std::filesystem::path& path, const std::uint8_t* record, std::size_t size,
                               std::int64_t offset)
{
    PELK_TRY(FileIO::writeAll(fd, {record, size}, path));
    DurableFile::startWriteback(fd, offset, static_cast<std::int64_t>(size));
    return success();
}

Status BlobWriter::finish()
{
    if (m_finished || m_broken || !m_buffer)
        return ChunkedBlobError::invalid();
    // An empty plaintext still gets one record: the tag of an empty chunk.
    PELK_TRY(emit({m_buffer.get(), m_pending}, true));
    m_pending = 0;
    if (Status s = DurableFile::synchronize(m_output.get()); !s) {
        m_broken = true;
        return s;
    }
    // An interrupted close has still released the descriptor, and the data
    // is already flushed.
    if (Status closed = m_output.close(m_path); !closed && posixCode(closed.error()) != EINTR) {
        m_broken = true;
        return closed;
    }
    m_finished = true;
    return success();
}

} // namespace pelk
