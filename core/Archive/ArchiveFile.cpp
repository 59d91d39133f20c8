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
    // Only regular files are archives; a FIFO or device at the path cannot
    // stall the open.
    Result<FileIO::RegularFile> file = FileIO::openRegularFile(path, FileIO::Links::follow);
    if (!file) {
        if (file.error().is<FileError>(FileError::Code::fileReadCorruptFile))
            return FileError(FileError::Code::fileReadUnknown, path.string());
        return std::move(file).error();
    }
    return FileHandle(std::move(file->fd), path);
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
