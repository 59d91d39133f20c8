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

Result<Bytes> wrapKey(ByteView contentKey, ByteView wrappingKey) { return Crypto::seal(wrappingKey, contentKey); }

Result<SecretBytes> unwrapKey(ByteView wrappedKey, ByteView wrappingKey)
{
    PELK_TRY_ASSIGN(Bytes opened, Crypto::open(wrappingKey, wrappedKey));
    SecretBytes key(opened);
    secureWipe(opened.data(), opened.size());
    return key;
}

} // namespace pelk::attachment_store
