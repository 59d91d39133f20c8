/*
 * Opens the lock file, locks its descriptor and hands that descriptor over to the returned object.
 */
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
    // O_CLOEXEC matters for the lock as well: a program started from here would otherwise inherit
    // the descriptor and keep the lock held.
    FileIO::Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return Error(VaultError::restoreInProgress(), posixError("open", path.string()));
    if (::flock(fd.get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return Error(VaultError::restoreInProgress(), posixError("flock", path.string()));
    return UseLock(std::move(fd));
}

} // namespace pelk::VaultRetention
