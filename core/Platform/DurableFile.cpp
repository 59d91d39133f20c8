#include "core/Platform/DurableFile.h"

#include "core/Platform/BookkeepingFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::DurableFile {

namespace {

Error errnoError(const char* operation, const std::filesystem::path& path)
{
    const int code = errno > 0 ? errno : EIO;
    return posixError(code, operation, path.string());
}

} // namespace

Status synchronize(int fd, const std::filesystem::path& shown)
{
    // Linux has no separate "full" flush: fsync asks the device to empty its
    // write cache as well.
    if (::fsync(fd) != 0)
        return errnoError("fsync", shown);
    return success();
}

void startWriteback(int fd, std::int64_t offset, std::int64_t length)
{
    // File systems without it (tmpfs, some FUSE) refuse; the flush covers them.
    (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

Status synchronizeFile(const std::filesystem::path& path)
{
    // Non-blocking: a FIFO swapped in for the file must not stall the caller
    // (the flush of anything but a regular file then fails).
    const FileIO::Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return errnoError("open", path);
    return synchronize(fd.get());
}

Status synchronizeDirectory(const std::filesystem::path& path)
{
    const FileIO::Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errnoError("open", path);
    return synchronize(fd.get(), path);
}

namespace {

// Whether the path still names the file open at `fd`.
bool stillNames(int directoryFd, const char* name, int fd)
{
    struct stat named { };
    struct stat open { };
    return ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
           && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Creates the work file, locked. A sweep may take a new file's lock before
// its writer does and remove it: the writer then begins again under a new
// name, never writing into a file that is no longer there.
Result<FileIO::Descriptor> createLocked(const std::filesystem::path& folder, std::filesystem::path& work)
{
    constexpr int attempts = 4;
    for (int attempt = 0;; ++attempt) {
        work = folder / (std::string(partialPrefix) + Uuid::random().upper());
        auto created = FileIO::createExclusive(work, 0600);
        if (!created) {
            if (FileIO::notCreated(created.error()))
                return FileError(FileError::Code::fileWriteUnknown, work.string());
            return std::move(created).error();
        }
        FileIO::Descriptor fd = std::move(created).value();
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && stillNames(AT_FDCWD, work.c_str(), fd.get()))
            return fd;
        if (attempt + 1 == attempts)
            return FileError(FileError::Code::fileWriteUnknown, work.string());
    }
}

} // namespace

Status write(ByteView data, const std::filesystem::path& path, const AfterRename& afterRename)
{
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::filesystem::path work;

    FileIO::Descriptor fd;
    // The lock lives as long as any descriptor of the open file: this one
    // keeps it from the close that reports a write error to the rename.
    FileIO::Descriptor lock;
    bool created = false;
    bool renamed = false;
    auto body = [&]() -> Status {
        PELK_TRY_ASSIGN(fd, createLocked(folder, work));
        created = true;
        lock.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock.valid())
            return errnoError("fcntl", work);
        PELK_TRY(FileIO::writeAll(fd.get(), data, work));
        PELK_TRY(synchronize(fd.get()));
        PELK_TRY(fd.close(work));
        PELK_TRY(FileMove::replacing(work, path));
        renamed = true;
        if (afterRename)
            PELK_TRY(afterRename());
        return synchronizeDirectory(folder);
    };

    Status result = body();
    fd.reset();
    if (created && !renamed)
        ::unlink(work.c_str());
    lock.reset();
    return result;
}

bool isPartialName(std::string_view name)
{
    if (!name.starts_with(partialPrefix))
        return false;
    const std::string_view rest = name.substr(partialPrefix.size());
    const std::optional<Uuid> uuid = Uuid::parse(rest);
    return uuid && uuid->upper() == rest;
}

std::size_t sweepPartials(const std::filesystem::path& folder)
{
    const FileIO::Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid())
        return 0;
    std::size_t removed = 0;
    for (const std::string& name : FileTree::listNames(directory.get(), folder).valueOr({})) {
        if (!isPartialName(name))
            continue;
        // Holding the lock ourselves is the proof that the writer is gone; a
        // link or a FIFO planted under the name is neither opened through
        // nor waited on.
        const FileIO::Descriptor fd = BookkeepingFile::openLocked(directory.get(), name);
        if (!fd.valid())
            continue;
        struct stat st { };
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (stillNames(directory.get(), name.c_str(), fd.get()) && ::unlinkat(directory.get(), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace pelk::DurableFile
