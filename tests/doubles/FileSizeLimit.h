#pragma once

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace pelk::test {

// While it lives, every write of this process past `bytes` into any file
// fails with EFBIG, as on a full disk, at whatever point of a stream it
// falls: the kernel enforces it on every thread, writers running behind the
// caller included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored, the signal becomes the error return the code must handle.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_saved;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_saved { };
    void (*m_savedHandler)(int) = SIG_DFL;
};

} // namespace pelk::test
