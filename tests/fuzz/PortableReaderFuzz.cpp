#include "core/Archive/PortableArchive.h"
#include "core/Portable/PortableArchiveReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace pelk;

namespace {

// Checks the callbacks' order as the reader promises it.
void read(ByteView file)
{
    MemoryInput input(file);
    bool documentSeen = false;
    bool open = false;
    VaultArchive::PortableReadCallbacks callbacks;
    callbacks.onDocument = [&](const PortableDocument&) {
        if (documentSeen || open)
            std::abort();
        documentSeen = true;
        return success();
    };
    callbacks.beginAttachment = [&](const Uuid&, std::int64_t) {
        if (!documentSeen || open)
            std::abort();
        open = true;
        return success();
    };
    callbacks.appendAttachment = [&](ByteView piece) {
        if (!open || piece.size() > VaultArchive::maximumRecordBytes)
            std::abort();
        return success();
    };
    callbacks.finishAttachment = [&] {
        if (!open)
            std::abort();
        open = false;
        return success();
    };
    const VaultArchive::PortableKeyChooser key = [](const VaultArchive::Manifest&) -> Result<SecretBytes> {
        return fuzz::fuzzKey();
    };
    auto result = VaultArchive::readPortable(input, key, {}, callbacks);
    if (result && (!documentSeen || open))
        std::abort();
}

} // namespace

// The first byte picks the mode. Even: the rest is an archive file as found
// on disk. Odd: the rest is a plaintext stream that the harness seals with
// the fuzzing key in chunks of a size the second byte picks, so the index,
// document and attachment logic behind the authentication is reached.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    if ((data[0] & 1) == 0) {
        read(ByteView(data + 1, size - 1));
        return 0;
    }
    const ByteView rest(data + 2, size - 2);
    VaultArchive::Manifest m;
    m.format = VaultArchive::format;
    m.kind = VaultArchive::Manifest::Kind::portable;
    m.salt = Bytes(32, 1);
    m.rounds = VaultArchive::rounds;
    const Bytes file = fuzz::sealedArchive(m, rest, 1 + data[1]);
    read(file);
    return 0;
}
