#include "core/Attachments/VaultAttachmentStore+Internal.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::attachment_store {

std::string processIDText() { return std::to_string(::getpid()); }

std::optional<std::int32_t> readProcessID(std::string_view text)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // One sign at most; the parser below takes a minus itself.
    if (text.empty() || (plus && (text.front() == '+' || text.front() == '-')))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool processIsGone(std::int32_t pid)
{
    // Zero and negative numbers name process groups, not a process: never
    // take their silence for a dead owner.
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeTree(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

Status moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return success();
    if (errno != EINVAL && errno != ENOSYS)
        return posixError("rename", to.string());
    // A file system without the flag: a hard link fails on an existing
    // target just the same.
    if (::link(from.c_str(), to.c_str()) != 0)
        return posixError("link", to.string());
    ::unlink(from.c_str());
    return success();
}

Result<Bytes> wrapKey(ByteView contentKey, ByteView wrappingKey) { return Crypto::seal(wrappingKey, contentKey); }

Result<SecretBytes> unwrapKey(ByteView wrappedKey, ByteView wrappingKey)
{
    PELK_TRY_ASSIGN(Bytes opened, Crypto::open(wrappingKey, wrappedKey));
    SecretBytes key(opened);
    secureWipe(opened.data(), opened.size());
    return key;
}

Status makePrivateDirectory(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return success();
    if (errno != EEXIST)
        return posixError("mkdir", path.string());
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return posixError("lstat", path.string());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return FileError(FileError::Code::fileWriteUnknown, path.string());
    return success();
}

} // namespace pelk::attachment_store
