#include "core/Backup/BackupFiles.h"

#include "core/Model/BackupError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <sys/stat.h>

#include <memory>

namespace pelk::BackupFiles {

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
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t read, FileIO::readUpTo(source.fd.get(), buffer.get(), chunkBytes, from));
        if (read == 0)
            break;
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        const ByteView chunk(buffer.get(), read);
        hash.update(chunk);
        count += static_cast<std::int64_t>(read);
        if (to) {
            PELK_TRY(FileIO::writeAll(target.get(), chunk, *to));
            if (didWrite)
                didWrite(static_cast<std::int64_t>(read));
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
