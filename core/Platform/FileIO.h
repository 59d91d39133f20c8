#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace pelk::FileIO {

// An open file descriptor, closed when it dies (a close error is then
// ignored; call `close()` to see it).
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : m_fd(fd) { }
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Hands the descriptor over; this one no longer closes it.
    int release() noexcept;
    // Closes what is held (ignoring a close error) and takes `fd`.
    void reset(int fd = -1) noexcept;
    // Closes now; a failure is posixError("close", path). Nothing held is
    // success.
    [[nodiscard]] Status close(const std::filesystem::path& path);

private:
    int m_fd = -1;
};

// Writes all of `data`, repeating short and interrupted writes. A failure is
// posixError("write", path).
[[nodiscard]] Status writeAll(int fd, ByteView data, const std::filesystem::path& path);

// Reads until `size` bytes are in `out` or the file ends, repeating short and
// interrupted reads; the number of bytes read. A failure is
// posixError("read", path).
[[nodiscard]] Result<std::size_t> readUpTo(int fd, std::uint8_t* out, std::size_t size,
                                           const std::filesystem::path& path);

// Whether opening follows a symbolic link at the path.
enum class Links { follow, refuse };

struct RegularFile {
    Descriptor fd;
    std::int64_t size = 0; // when opened
};

// Opens a file that may have been planted for reading: without blocking (a
// FIFO or device never stalls the caller), then judged on the opened
// descriptor, so nothing swapped in after an earlier check is read. Reads
// on the descriptor block as usual. Fails with posixError("open", path)
// (ELOOP for a link when links are refused), FileError::fileReadCorruptFile
// for anything but a regular file, else the fstat or fcntl error.
[[nodiscard]] Result<RegularFile> openRegularFile(const std::filesystem::path& path, Links links);

// The whole content of the file at `path`, for files that may have been
// planted: opened without blocking (a FIFO or device never stalls the
// caller) and read only when the opened file is a regular file of at most
// `maximumBytes`, so a huge or endless file never fills memory. Fails with
// posixError("open", path) when it cannot be opened (ELOOP for a link when
// links are refused), FileError::fileReadCorruptFile when it is not a regular
// file, FileError::fileReadTooLarge when it holds more than `maximumBytes`,
// else the fstat or read error.
[[nodiscard]] Result<Bytes> readRegularFile(const std::filesystem::path& path, std::size_t maximumBytes, Links links);

// What a file system that cannot hold the exact mode (FAT) means for
// createExclusive: a failure, or only that the mode it was created with
// stands.
enum class ExactMode { required, bestEffort };

// Creates `path` for writing with `mode`, never replacing anything at the
// path and never following a link planted there, then sets `mode` exactly:
// the umask must not change what the owner alone may do. Failing to create
// is posixError("open", path) (errno kept: EEXIST, ENOENT, ...); failing to
// set a required mode is posixError("fchmod", path) and leaves the new file
// in place.
[[nodiscard]] Result<Descriptor> createExclusive(const std::filesystem::path& path, unsigned mode,
                                                 ExactMode exact = ExactMode::required);

// True when `error` from createExclusive says the file could not be created
// at all, as opposed to its mode not being set.
bool notCreated(const Error& error);

} // namespace pelk::FileIO
