#include "core/Archive/ArchiveFile.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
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
    // Non-blocking, so a FIFO or device at the path cannot stall the open;
    // only regular files are archives.
    FileIO::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return posixError("open", path.string());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return posixError("fstat", path.string());
    if (!S_ISREG(st.st_mode))
        return FileError(FileError::Code::fileReadUnknown, path.string());
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return posixError("fcntl", path.string());
    return FileHandle(std::move(fd), path);
}

Result<FileHandle> FileHandle::openForWriting(const std::filesystem::path& path)
{
    FileIO::Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return posixError("open", path.string());
    return FileHandle(std::move(fd), path);
}

Result<FileHandle> FileHandle::createExclusive(const std::filesystem::path& path, unsigned mode)
{
    // An archive may be written where the exact mode cannot be held (a FAT
    // stick): the mode it was created with is the best there is.
    PELK_TRY_ASSIGN(FileIO::Descriptor fd, FileIO::createExclusive(path, mode, FileIO::ExactMode::bestEffort));
    return FileHandle(std::move(fd), path);
}

Result<std::size_t> FileHandle::read(std::uint8_t* out, std::size_t size)
{
    return FileIO::readUpTo(m_fd.get(), out, size, m_path);
}

Status FileHandle::write(ByteView data) { return FileIO::writeAll(m_fd.get(), data, m_path); }

Status FileHandle::synchronize() { return DurableFile::synchronize(m_fd.get()); }

Status FileHandle::close() { return m_fd.close(m_path); }

Result<std::size_t> MemoryInput::read(std::uint8_t* out, std::size_t size)
{
    const std::size_t n = std::min(size, m_data.size() - m_position);
    if (n > 0)
        std::memcpy(out, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

} // namespace pelk
