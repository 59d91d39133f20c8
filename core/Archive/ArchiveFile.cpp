#include "core/Archive/ArchiveFile.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

Result<FileHandle> FileHandle::openForReading(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return posixError("open", path.string());
    return FileHandle(fd, path);
}

Result<FileHandle> FileHandle::openForWriting(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return posixError("open", path.string());
    return FileHandle(fd, path);
}

Result<FileHandle> FileHandle::createExclusive(const std::filesystem::path& path, unsigned mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return posixError("open", path.string());
    // The umask must not change what the file's owner alone may do.
    ::fchmod(fd, mode);
    return FileHandle(fd, path);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<std::size_t> FileHandle::read(std::uint8_t* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return posixError("read", m_path.string());
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Status FileHandle::write(ByteView data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return posixError("write", m_path.string());
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

Status FileHandle::synchronize() { return DurableFile::synchronize(m_fd); }

Status FileHandle::close()
{
    if (m_fd < 0)
        return success();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return posixError("close", m_path.string());
    return success();
}

Result<std::size_t> MemoryInput::read(std::uint8_t* out, std::size_t size)
{
    const std::size_t n = std::min(size, m_data.size() - m_position);
    if (n > 0)
        std::memcpy(out, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

} // namespace pelk
