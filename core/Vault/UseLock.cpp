#include "core/Vault/UseLock.h"

#include "core/Platform/SystemError.h"
#include "core/Vault/VaultError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelk::VaultRetention {

Result<UseLock> UseLock::acquire(const std::filesystem::path& directory, bool exclusive)
{
    const std::filesystem::path path = directory / useLockFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error(VaultError::restoreInProgress(), posixError("open", path.string()));
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        Error cause = posixError("flock", path.string());
        ::close(fd);
        return Error(VaultError::restoreInProgress(), cause);
    }
    return UseLock(fd);
}

UseLock::UseLock(UseLock&& other) noexcept : m_descriptor(other.m_descriptor) { other.m_descriptor = -1; }

UseLock& UseLock::operator=(UseLock&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = other.m_descriptor;
        other.m_descriptor = -1;
    }
    return *this;
}

UseLock::~UseLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // closing the descriptor releases the lock
}

} // namespace pelk::VaultRetention
