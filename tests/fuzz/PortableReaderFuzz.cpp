#include "core/Archive/PortableArchive.h"
#include "core/Portable/PortableArchiveReader.h"

#include <cstdlib>

using namespace pelk;

namespace {

const SecretBytes& fuzzKey()
{
    static const SecretBytes key(Bytes(32, 0x42));
    return key;
}

struct MemoryOutput final : ArchiveOutput {
    Bytes bytes;
    Status write(ByteView data) override
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return success();
    }
};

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
        return fuzzKey();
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
    const Bytes manifestBytes = toBytes(m.encoded());
    Bytes file(VaultArchive::magic.begin(), VaultArchive::magic.end());
    file.push_back(0);
    file.push_back(static_cast<std::uint8_t>(VaultArchive::format));
    appendBigEndian32(file, static_cast<std::uint32_t>(manifestBytes.size()));
    file.insert(file.end(), manifestBytes.begin(), manifestBytes.end());
    MemoryOutput out;
    auto sealer = VaultArchive::Sealer::create(fuzzKey(), manifestBytes, out);
    const std::size_t chunk = 1 + data[1];
    std::size_t at = 0;
    while (rest.size() - at > chunk) {
        (void)sealer->emit(rest.subspan(at, chunk), false);
        at += chunk;
    }
    (void)sealer->emit(rest.subspan(at), true);
    file.insert(file.end(), out.bytes.begin(), out.bytes.end());
    read(file);
    return 0;
}
