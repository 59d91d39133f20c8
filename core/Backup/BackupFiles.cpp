#include "core/Backup/BackupFiles.h"

#include "core/Model/BackupError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <sys/stat.h>

#include <memory>
#include <semaphore>
#include <system_error>
#include <thread>

namespace pelk::BackupFiles {

namespace {

// Hashes a chunk on a second core while the caller writes the same chunk,
// so a copy costs about the slower of the two rather than their sum. The
// chunk is only read by both; the caller waits before reading the next one
// into the buffer.
class ChunkHasher {
public:
    explicit ChunkHasher(Sha256& hash) : m_hash(hash)
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: hash inline.
        }
    }
    ~ChunkHasher()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_go.release();
        m_thread.join();
    }
    ChunkHasher(const ChunkHasher&) = delete;
    ChunkHasher& operator=(const ChunkHasher&) = delete;

    void start(ByteView chunk)
    {
        if (!m_thread.joinable()) {
            m_hash.update(chunk);
            return;
        }
        m_chunk = chunk;
        m_go.release();
    }
    void wait()
    {
        if (m_thread.joinable())
            m_done.acquire();
    }

private:
    void run()
    {
        for (;;) {
            m_go.acquire();
            if (m_stop)
                return;
            m_hash.update(m_chunk);
            m_done.release();
        }
    }

    Sha256& m_hash;
    ByteView m_chunk;
    bool m_stop = false;
    std::binary_semaphore m_go{0};
    std::binary_semaphore m_done{0};
    std::thread m_thread;
};

} // namespace

std::optional<Identity> identity(const std::filesystem::path& url)
{
    struct stat status{};
    if (::lstat(url.c_str(), &status) != 0)
        return std::nullopt;
    const std::int64_t modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000
        + static_cast<std::int64_t>(status.st_mtim.tv_nsec) / 1000000;
    return Identity{static_cast<std::int64_t>(status.st_size), modified};
}

Result<Streamed> stream(const std::filesystem::path& from, const std::optional<std::filesystem::path>& to,
                        const IsCancelled& isCancelled, const DidWrite& didWrite)
{
    // Non-blocking and regular files only: a FIFO or device named like a
    // blob would otherwise stall the destination's queue for good.
    PELK_TRY_ASSIGN(FileIO::RegularFile source, FileIO::openRegularFile(from, FileIO::Links::follow));

    FileIO::Descriptor target;
    if (to) {
        (void)FileTree::removeTree(*to);
        // A backup folder may sit on a disk that cannot hold the mode (FAT).
        Result<FileIO::Descriptor> created = FileIO::createExclusive(*to, 0600, FileIO::ExactMode::bestEffort);
        if (!created)
            return FileError(FileError::Code::fileWriteUnknown, to->string());
        target = std::move(created).value();
    }

    Sha256 hash;
    std::int64_t count = 0;
    // One chunk in memory at a time, whatever the file's size.
    const auto buffer = std::make_unique<std::uint8_t[]>(chunkBytes);
    // A file of one chunk or less is not worth a thread.
    std::optional<ChunkHasher> hasher;
    if (to && source.size > static_cast<std::int64_t>(chunkBytes))
        hasher.emplace(hash);
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t read, FileIO::readUpTo(source.fd.get(), buffer.get(), chunkBytes, from));
        if (read == 0)
            break;
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        const ByteView chunk(buffer.get(), read);
        count += static_cast<std::int64_t>(read);
        if (to) {
            if (hasher)
                hasher->start(chunk);
            else
                hash.update(chunk);
            const Status written = FileIO::writeAll(target.get(), chunk, *to);
            if (hasher)
                hasher->wait();
            PELK_TRY(written);
            if (didWrite)
                didWrite(static_cast<std::int64_t>(read));
        } else {
            hash.update(chunk);
        }
        if (read < chunkBytes)
            break;
    }
    if (to)
        PELK_TRY(DurableFile::synchronize(target.get(), *to));
    PELK_TRY_ASSIGN(const Digest digest, hash.finish());
    return Streamed{digest, count};
}

std::string hex(ByteView bytes) { return hexEncode(bytes); }

} // namespace pelk::BackupFiles
