/*
 * Sends one datagram to a Unix socket whose address comes from the environment or from the caller.
 */
#include "app/Services/ReadyNotice.h"

#include "core/Platform/FileIO.h"

#include <cstdlib>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

namespace pelk {

bool sendReadyNotice()
{
    const char* address = std::getenv("NOTIFY_SOCKET");
    // An unset or empty variable means nobody waits for the notice, which counts as success.
    if (address == nullptr || *address == '\0')
        return true;
    return sendReadyNotice(address);
}

bool sendReadyNotice(const std::string& address)
{
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    if (address.empty() || address.size() >= sizeof to.sun_path || (address[0] != '/' && address[0] != '@'))
        return false;
    std::memcpy(to.sun_path, address.data(), address.size());
    // "@name" is the abstract namespace, whose names begin with a zero byte.
    if (address[0] == '@')
        to.sun_path[0] = '\0';
    const FileIO::Descriptor fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return false;
    static constexpr char message[] = "READY=1";
    // In an abstract name each byte the length covers is part of the name, so trailing zeros must
    // stay out: "@pelk" counts 5 bytes after the offset.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    return ::sendto(fd.get(), message, sizeof message - 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), length)
           == static_cast<ssize_t>(sizeof message - 1);
}

} // namespace pelk
