#include "core/Platform/Crypto.h"
#include "core/Platform/Deflate.h"
#include "core/Sync/SyncFile.h"
#include "tests/fuzz/SyncFuzzSupport.h"

#include <cstdlib>

using namespace pelk;

namespace {

// A bound the harness can afford: the reader's own is a gigabyte.
constexpr std::size_t limit = std::size_t{1} << 24;

void open(ByteView file)
{
    const SyncKeys& keys = fuzz::syncKeys();
    auto peeked = SyncFile::peek(file);
    auto contents = SyncFile::decode(file, keys, limit);
    if (!peeked) {
        if (contents)
            std::abort();
        return;
    }
    if (!contents)
        return;
    // What was read is what a writer may write, and writes back the same.
    if (!(contents->header == peeked->header))
        std::abort();
    auto again = SyncFile::encode(contents->header, contents->payload, keys, GcmNonce{}, limit);
    if (!again)
        std::abort();
    auto reread = SyncFile::decode(*again, keys, limit);
    if (!reread || !(reread->header == contents->header) || !(reread->payload == contents->payload))
        std::abort();
}

// A file of the fuzzing group around `plain` as the box's content.
Bytes sealed(ByteView plain)
{
    const std::string header =
        SyncFileHeader::log(fuzz::syncGroup(), fuzz::syncDevice(), fuzz::syncKeys().keyID(), 1, 0).json();
    Bytes file(SyncFile::magic.begin(), SyncFile::magic.end());
    file.push_back(0);
    file.push_back(static_cast<std::uint8_t>(SyncFile::format));
    appendBigEndian32(file, static_cast<std::uint32_t>(header.size()));
    file.insert(file.end(), header.begin(), header.end());
    auto box = Crypto::seal(fuzz::syncKeys().log(), plain, file, GcmNonce{});
    if (!box)
        std::abort();
    file.insert(file.end(), box->begin(), box->end());
    return file;
}

} // namespace

// The first byte picks the mode. 0 mod 3: the rest is a file as found in a
// group's folder. 1: the rest is the payload's JSON, which the harness
// compresses and seals under the group's key, so the payload reader behind
// the authentication is reached. 2: the same with the rest as the raw
// DEFLATE stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const ByteView rest(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        open(rest);
        break;
    case 1: {
        auto deflated = Deflate::compress(rest, rest.size(), 1);
        if (!deflated)
            std::abort();
        open(sealed(*deflated));
        break;
    }
    default:
        open(sealed(rest));
        break;
    }
    return 0;
}
