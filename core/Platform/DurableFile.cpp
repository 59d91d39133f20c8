#include "core/Platform/DurableFile.h"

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

Status synchronize(int fd)
{
    // Linux has no separate "full" flush: fsync asks the device to empty its
    // write cache as well.
    if (::fsync(fd) != 0)
        return errnoError("fsync", {});
    return success();
}

Status synchronizeFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errnoError("open", path);
    Status s = synchronize(fd);
    ::close(fd);
    return s;
}

Status synchronizeDirectory(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errnoError("open", path);
    Status s = success();
    if (::fsync(fd) != 0)
        s = errnoError("fsync", path);
    ::close(fd);
    return s;
}

Status write(ByteView data, const std::filesystem::path& path, const AfterRename& afterRename)
{
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::filesystem::path work = folder / (".partial-" + Uuid::random().upper());

    int fd = -1;
    bool renamed = false;
    auto body = [&]() -> Status {
        fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return FileError(FileError::Code::fileWriteUnknown, work.string());
        // The umask must not widen or narrow what a drawer file may be.
        if (::fchmod(fd, 0600) != 0)
            return errnoError("fchmod", work);
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errnoError("write", work);
            }
            done += static_cast<std::size_t>(n);
        }
        PELK_TRY(synchronize(fd));
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            return errnoError("close", work);
        if (::rename(work.c_str(), path.c_str()) != 0)
            return errnoError("rename", path);
        renamed = true;
        if (afterRename)
            PELK_TRY(afterRename());
        return synchronizeDirectory(folder);
    };

    Status result = body();
    if (fd >= 0)
        ::close(fd);
    if (!renamed)
        ::unlink(work.c_str());
    return result;
}

} // namespace pelk::DurableFile
