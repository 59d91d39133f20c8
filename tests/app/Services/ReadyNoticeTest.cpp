/*
 * Checks that a ready notice arrives at a Unix datagram socket and that a failed send is reported.
 * The passing cases bind a socket first, send to the same address, then read the message back from
 * the socket's queue.
 */
#include "app/Services/ReadyNotice.h"

#include "core/Platform/FileIO.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace readyNoticeTest {

using namespace pelk;

namespace {

// A datagram socket bound at `address` ("@name": abstract), as a service
// manager listens.
FileIO::Descriptor listening(const std::string& address)
{
    FileIO::Descriptor fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::memcpy(at.sun_path, address.data(), address.size());
    if (address[0] == '@')
        at.sun_path[0] = '\0';
    // Counts just the bytes of the address. In the abstract namespace every counted byte belongs
    // to the name, so including the zero padding would bind a different one.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), length) != 0)
        return FileIO::Descriptor();
    return fd;
}

std::string received(const FileIO::Descriptor& fd)
{
    char buffer[64];
    // Does not wait, so a notice that never came gives an empty string instead of hanging the
    // test.
    const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

TEST(ReadyNoticeTest, ReachesASocketByPathAndInTheAbstractNamespace)
{
    test::TempDir dir;
    const std::string path = (dir / "notify").string();
    // The process id keeps test runs side by side from binding the same abstract name.
    const std::string abstract = "@pelk-ready-test-" + std::to_string(::getpid());
    for (const std::string& address : {path, abstract}) {
        SCOPED_TRACE(address);
        const FileIO::Descriptor socket = listening(address);
        ASSERT_TRUE(socket.valid());
        EXPECT_TRUE(sendReadyNotice(address));
        EXPECT_EQ(received(socket), "READY=1");
    }
}

TEST(ReadyNoticeTest, AnAddressNoSocketTakesFails)
{
    test::TempDir dir;
    // In turn: a path with no socket, a relative name, an empty address, and 201 characters, more
    // than sun_path holds.
    for (const std::string& address :
         {(dir / "nobody").string(), std::string("relative"), std::string(), "/" + std::string(200, 'x')})
        EXPECT_FALSE(sendReadyNotice(address)) << address;
}

} // namespace readyNoticeTest
