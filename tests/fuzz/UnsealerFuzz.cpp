#include "core/Archive/VaultArchive.h"
#include "tests/fuzz/FuzzSupport.h"
#include "core/Platform/Json.h"

#include <filesystem>

using namespace pelk;

namespace {

VaultArchive::Manifest manifest(bool snapshot)
{
    VaultArchive::Manifest m;
    m.format = snapshot ? 2 : 1;
    m.createdAt = 0;
    m.schemaVersion = 1;
    m.salt = Bytes(32, 1);
    m.rounds = 100000;
    if (snapshot) {
        m.kind = VaultArchive::Manifest::Kind::snapshot;
        m.snapshotID = Uuid();
        m.revision = 1;
        m.keyGeneration = 1;
        m.snapshotSalt = Bytes(32, 2);
    }
    return m;
}

void unseal(ArchiveInput& input)
{
    const auto into = fuzz::scratchFolder() / "out";
    std::error_code ec;
    std::filesystem::remove_all(into, ec);
    auto header = VaultArchive::readManifest(input);
    if (!header)
        return;
    if (!VaultArchive::createDirectories(into).ok())
        std::abort();
    auto unsealer = VaultArchive::Unsealer::create(fuzz::fuzzKey(), header->manifest, header->bytes, into);
    if (!unsealer)
        return;
    Bytes record;
    for (;;) {
        auto more = VaultArchive::readChunk(input, record);
        if (!more || !*more)
            break;
        if (!unsealer->consume(record).ok())
            return;
    }
    (void)unsealer->finish();
}

} // namespace

// The first byte picks the mode. Even: the rest is an archive file as found
// on disk. Odd: the rest is a plaintext stream that the harness seals with
// the fuzzing key (cut into chunks of a size the second byte picks), so the
// payload and file logic behind the authentication is reached.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const ByteView rest(data + 2, size - 2);
    if ((data[0] & 1) == 0) {
        MemoryInput input(ByteView(data + 1, size - 1));
        unseal(input);
        return 0;
    }
    const Bytes file = fuzz::sealedArchive(manifest((data[0] & 2) != 0), rest, 1 + data[1]);
    MemoryInput input(file);
    unseal(input);
    return 0;
}
