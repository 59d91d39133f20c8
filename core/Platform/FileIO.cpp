/*
 * Wraps POSIX descriptors so that opening, reading, writing and creating files report failures as
 * Status or Result values. A Descriptor owns one number, with -1 for none; moving or releasing it
 * puts -1 in the source, so two owners do not close the same number. readRegularFile opens through
 * openRegularFile, which judges the file type on the open descriptor, and then pulls the bytes in
 * through readUpTo.
 */
#include "core/Platform/FileIO.h"

#include "core/Platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelk::FileIO {

namespace {

// notCreated compares against this text, so no other step of createExclusive may report a failure
// under it.
constexpr const char* createOperation = "open";

constexpr std::size_t readStepBytes = 65536;

} // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.m_fd, -1));
    return *this;
}

int Descriptor::release() noexcept { return std::exchange(m_fd, -1); }

void Descriptor::reset(int fd) noexcept
{
    const int old = std::exchange(m_fd, fd);
    if (old >= 0)
        ::close(old);
}

Status Descriptor::close(const std::filesystem::path& path)
{
    if (m_fd < 0)
        return success();
    // Linux releases the descriptor even when close fails: never close twice.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return posixError("close", path.string());
    return success();
}

Status writeAll(int fd, ByteView data, const std::filesystem::path& path)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return posixError("write", path.string());
        }
        // A short write only moves the start: after 4 of 10 bytes, the next call offers the
        // remaining 6.
        done += static_cast<std::size_t>(n);
    }
    return success();
}

Result<std::size_t> readUpTo(int fd, std::uint8_t* out, std::size_t size, const std::filesystem::path& path)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return posixError("read", path.string());
        }
        // Zero bytes means the end of the file, so a result below `size` tells the caller that the
        // end was reached.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<RegularFile> openRegularFile(const std::filesystem::path& path, Links links)
{
    // O_NOCTTY: a planted terminal must not become ours by being opened.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    Descriptor fd(::open(path.c_str(), flags));
    if (!fd.valid())
        return posixError("open", path.string());
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return posixError("fstat", path.string());
    if (!S_ISREG(info.st_mode))
        return FileError(FileError::Code::fileReadCorruptFile, path.string());
    // Non-blocking mode was needed only for the open. The status flags are read first so that
    // clearing this one leaves the others as they were.
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return posixError("fcntl", path.string());
    return RegularFile{std::move(fd), static_cast<std::int64_t>(info.st_size)};
}

Result<Bytes> readRegularFile(const std::filesystem::path& path, std::size_t maximumBytes, Links links)
{
    PELK_TRY_ASSIGN(RegularFile file, openRegularFile(path, links));
    const Descriptor& fd = file.fd;
    auto tooLarge = [&]() -> Error { return FileError(FileError::Code::fileReadTooLarge, path.string()); };
    // Checked before the reservation below, which therefore never asks for more than
    // `maximumBytes` + 1.
    if (static_cast<std::uintmax_t>(file.size) > maximumBytes)
        return tooLarge();

    // The size can change while the file is read: read up to one byte past
    // the bound rather than trusting it. Steps stay within the room reserved
    // for the size and the one byte that shows the end, so a file that kept
    // its size is read without the buffer moving (which briefly held it
    // twice).
    Bytes out;
    out.reserve(static_cast<std::size_t>(file.size) + 1);
    for (;;) {
        const std::size_t offset = out.size();
        // Cannot wrap below zero: a buffer larger than the bound has already returned.
        const std::size_t left = maximumBytes - offset;
        // Near the bound one extra byte is requested so that a longer file shows itself. With a
        // bound of 100 and 100 bytes read, `left` is 0 and the step is 1: a byte that arrives
        // makes 101 and fails, while none ends the read.
        std::size_t step = left < readStepBytes ? left + 1 : readStepBytes;
        if (out.capacity() > offset)
            step = std::min(step, out.capacity() - offset);
        out.resize(offset + step);
        PELK_TRY_ASSIGN(const std::size_t n, readUpTo(fd.get(), out.data() + offset, step, path));
        out.resize(offset + n);
        if (out.size() > maximumBytes)
            return tooLarge();
        // readUpTo comes back short only at the end of the file, so a full step needs another
        // round. An empty file ends here on the first round.
        if (n < step)
            return out;
    }
}

Result<Descriptor> createExclusive(const std::filesystem::path& path, unsigned mode, ExactMode exact)
{
    const auto creationMode = static_cast<mode_t>(mode);
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creationMode));
    if (!fd.valid())
        return posixError(createOperation, path.string());
    // The umask applies to the open but not to fchmod: mode 0660 under umask 022 is created as
    // 0640, then set to 0660.
    if (::fchmod(fd.get(), creationMode) != 0 && exact == ExactMode::required)
        return posixError("fchmod", path.string());
    return fd;
}

bool notCreated(const Error& error)
{
    const auto* posix = error.as<PosixError>();
    return posix && posix->operation == createOperation;
}

} // namespace pelk::FileIO
