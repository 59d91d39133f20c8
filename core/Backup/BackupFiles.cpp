#include "core/Backup/BackupFiles.h"

#include "core/Model/BackupError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Overlap.h"
#include "core/Platform/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <set>

namespace pelk::BackupFiles {

std::optional<Identity> identity(const std::filesystem::path& url)
{
    struct stat status { };
    if (::lstat(url.c_str(), &status) != 0)
        return std::nullopt;
    const std::int64_t modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000
                                  + static_cast<std::int64_t>(status.st_mtim.tv_nsec) / 1000000;
    return Identity{static_cast<std::int64_t>(status.st_size), modified};
}

namespace {

// Copies up to `size` bytes at `offset` inside the kernel, with no pass
// through our memory; the bytes copied, fewer only where the source ends.
// None when the file systems offer no kernel copy between these two.
Result<std::optional<std::size_t>> kernelCopy(int from, int to, std::int64_t offset, std::size_t size,
                                              const std::filesystem::path& shown)
{
    std::size_t done = 0;
    while (done < size) {
        auto in = static_cast<off64_t>(offset + static_cast<std::int64_t>(done));
        auto out = in;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return std::optional<std::size_t>();
        return posixError("copy_file_range", shown.string());
    }
    return std::optional<std::size_t>(done);
}

// Reads exactly `size` bytes at `offset`; a file that ends sooner is a
// read failure.
Status readAt(int fd, std::uint8_t* out, std::size_t size, std::int64_t offset, const std::filesystem::path& shown)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return posixError("read", shown.string());
        if (n == 0) {
            errno = EIO;
            return posixError("read", shown.string());
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

// The copy's own bytes, opened for reading, checked to be the file just
// created and not one put in its place.
Result<FileIO::Descriptor> reopenForReading(const FileIO::Descriptor& written, const std::filesystem::path& path)
{
    FileIO::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return posixError("open", path.string());
    struct stat a { };
    struct stat b { };
    if (::fstat(written.get(), &a) != 0 || ::fstat(fd.get(), &b) != 0)
        return posixError("stat", path.string());
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
        errno = ESTALE;
        return posixError("open", path.string());
    }
    return fd;
}

} // namespace

Result<Streamed> stream(const std::filesystem::path& from, const std::optional<std::filesystem::path>& to,
                        const IsCancelled& isCancelled, const DidWrite& didWrite, Flush flush)
{
    // Non-blocking and regular files only: a FIFO or device named like a
    // blob would otherwise stall the destination's queue for good.
    PELK_TRY_ASSIGN(FileIO::RegularFile source, FileIO::openRegularFile(from, FileIO::Links::follow));

    FileIO::Descriptor target;
    FileIO::Descriptor copy;
    if (to) {
        (void)FileTree::removeTree(*to);
        // A backup folder may sit on a disk that cannot hold the mode (FAT).
        Result<FileIO::Descriptor> created = FileIO::createExclusive(*to, 0600, FileIO::ExactMode::bestEffort);
        if (!created)
            return FileError(FileError::Code::fileWriteUnknown, to->string());
        target = std::move(created).value();
        PELK_TRY_ASSIGN(copy, reopenForReading(target, *to));
    }

    Sha256 hash;
    std::int64_t count = 0;
    // One chunk in memory at a time, whatever the file's size.
    const auto buffer = std::make_unique<std::uint8_t[]>(chunkBytes);
    // A copy is made by the kernel (no write through our memory, which costs
    // more than the copy itself) and hashed as read back from the copy, so
    // the digest proves the bytes that will be on the disk. A chunk is hashed
    // on a second thread while the kernel copies the next one; the buffer is
    // read into only once that hash is done. Where the file systems offer no
    // kernel copy, each chunk is read, hashed and written in turn.
    bool inKernel = to.has_value();
    // Declared after what its steps touch: it joins first.
    Overlap hashing;
    const bool overlapped = inKernel && source.size > static_cast<std::int64_t>(chunkBytes);
    for (;;) {
        std::size_t read = 0;
        if (inKernel) {
            PELK_TRY_ASSIGN(const std::optional<std::size_t> copied,
                            kernelCopy(source.fd.get(), target.get(), count, chunkBytes, *to));
            if (copied) {
                read = *copied;
            } else {
                inKernel = false;
                if (::lseek(source.fd.get(), static_cast<off_t>(count), SEEK_SET) < 0)
                    return posixError("lseek", from.string());
                if (::lseek(target.get(), static_cast<off_t>(count), SEEK_SET) < 0)
                    return posixError("lseek", to->string());
            }
        }
        PELK_TRY(hashing.finish());
        if (!inKernel) {
            PELK_TRY_ASSIGN(read, FileIO::readUpTo(source.fd.get(), buffer.get(), chunkBytes, from));
        }
        if (read == 0)
            break;
        if (isCancelled && isCancelled()) {
            // The copy holds whole chunks only, as if this one was never read.
            if (inKernel) {
                const int trimmed = ::ftruncate(target.get(), static_cast<off_t>(count));
                (void)trimmed; // the caller removes the partial copy anyway
            }
            return BackupError::cancelled();
        }
        if (inKernel)
            PELK_TRY(readAt(copy.get(), buffer.get(), read, count, *to));
        const ByteView chunk(buffer.get(), read);
        if (inKernel && overlapped) {
            PELK_TRY(hashing.start([&hash, chunk] {
                hash.update(chunk);
                return success();
            }));
        } else {
            hash.update(chunk);
        }
        count += static_cast<std::int64_t>(read);
        if (to) {
            if (!inKernel)
                PELK_TRY(FileIO::writeAll(target.get(), chunk, *to));
            // The disk works on this chunk while the next one is copied and
            // hashed; the flush then finds little left to write.
            DurableFile::startWriteback(target.get(), count - static_cast<std::int64_t>(read),
                                        static_cast<std::int64_t>(read));
            if (didWrite)
                didWrite(static_cast<std::int64_t>(read));
        }
        if (read < chunkBytes)
            break;
    }
    PELK_TRY(hashing.finish());
    if (to && flush == Flush::beforeReturn)
        PELK_TRY(DurableFile::synchronize(target.get(), *to));
    PELK_TRY_ASSIGN(const Digest digest, hash.finish());
    return Streamed{digest, count};
}

Status synchronize(const std::vector<std::filesystem::path>& files)
{
    std::set<std::filesystem::path> folders;
    for (const std::filesystem::path& file : files) {
        // Read-only suffices for a flush, and works whatever the file's mode.
        const FileIO::Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid())
            return posixError("open", file.string());
        PELK_TRY(DurableFile::synchronize(fd.get(), file));
        folders.insert(file.parent_path());
    }
    for (const std::filesystem::path& folder : folders)
        PELK_TRY(DurableFile::synchronizeDirectory(folder));
    return success();
}

std::string hex(ByteView bytes) { return hexEncode(bytes); }

} // namespace pelk::BackupFiles
