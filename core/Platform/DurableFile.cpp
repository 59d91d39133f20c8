#include "core/Platform/DurableFile.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"

#include <cerrno>
#include <fcntl.h>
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

Status write(ByteView data, const std::filesystem::path& path, const AfterRename& afterRename)
{
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::filesystem::path work = folder / (std::string(partialPrefix) + Uuid::random().upper());

    FileIO::Descriptor fd;
    bool renamed = false;
    auto body = [&]() -> Status {
        auto created = FileIO::createExclusive(work, 0600);
        if (!created) {
            if (FileIO::notCreated(created.error()))
                return FileError(FileError::Code::fileWriteUnknown, work.string());
            return std::move(created).error();
        }
        fd = std::move(created).value();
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
    if (!renamed)
        ::unlink(work.c_str());
    return result;
}

} // namespace pelk::DurableFile
