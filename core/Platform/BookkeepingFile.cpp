/*
 * Opens small record files and reads them whole, putting the checks on the open descriptor rather
 * than the path, so the file that was checked is the one that is read.
 */
#include "core/Platform/BookkeepingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::BookkeepingFile {

namespace {

constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

} // namespace

FileIO::Descriptor openLocked(int directoryFd, const std::filesystem::path& name)
{
    FileIO::Descriptor fd(::openat(directoryFd, name.c_str(), O_RDWR | openFlags));
    // The lock belongs to the open file, so it lasts as long as the caller keeps the descriptor.
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

// AT_FDCWD resolves a relative path against the working directory; an absolute one ignores it.
FileIO::Descriptor openLocked(const std::filesystem::path& path) { return openLocked(AT_FDCWD, path); }

FileIO::Descriptor openForReading(const std::filesystem::path& path)
{
    return FileIO::Descriptor(::open(path.c_str(), O_RDONLY | openFlags));
}

std::optional<std::string> readText(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_size < smallestBytes
        || st.st_size > largestBytes)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        // Reads at explicit offsets, so the position of the caller's descriptor does not move.
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file shrank after fstat; the partial text is dropped.
        if (n <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return text;
}

} // namespace pelk::BookkeepingFile
