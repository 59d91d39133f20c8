#pragma once

#include "core/Archive/VaultArchive.h"

namespace pelk::fuzz {

inline const SecretBytes& fuzzKey()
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

// An archive file of `manifest` around `plain`, sealed with the fuzzing key
// in records of `chunk` plaintext bytes, so what lies behind the
// authentication is reached.
inline Bytes sealedArchive(const VaultArchive::Manifest& manifest, ByteView plain, std::size_t chunk)
{
    const Bytes manifestBytes = toBytes(manifest.encoded());
    Bytes file(VaultArchive::magic.begin(), VaultArchive::magic.end());
    file.push_back(0);
    file.push_back(static_cast<std::uint8_t>(manifest.format));
    appendBigEndian32(file, static_cast<std::uint32_t>(manifestBytes.size()));
    file.insert(file.end(), manifestBytes.begin(), manifestBytes.end());
    MemoryOutput out;
    auto sealer = VaultArchive::Sealer::create(fuzzKey(), manifestBytes, out);
    std::size_t at = 0;
    while (plain.size() - at > chunk) {
        (void)sealer->emit(plain.subspan(at, chunk), false);
        at += chunk;
    }
    (void)sealer->emit(plain.subspan(at), true);
    file.insert(file.end(), out.bytes.begin(), out.bytes.end());
    return file;
}

} // namespace pelk::fuzz
