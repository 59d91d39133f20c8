#pragma once

#include "core/Archive/VaultArchive.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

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

// A private folder for the targets that read through files, removed when
// the run ends; in memory where the system has such a folder, since every
// input writes and flushes files there.
inline const std::filesystem::path& scratchFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            std::error_code error;
            const std::filesystem::path shared = "/dev/shm";
            const std::filesystem::path base =
                std::filesystem::is_directory(shared, error) ? shared : std::filesystem::temp_directory_path();
            std::string pattern = (base / "pelk-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                std::abort();
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The Qt application object of the targets that read through the
// application's areas, made once for the run from libFuzzer's arguments:
// texts need one, fonts a QGuiApplication.
template <class Application> void startApplication(int* argc, char*** argv)
{
    static Application application(*argc, *argv);
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A document that a reader accepts is one its writer can make: written
// again, it reads back as itself. Anything else stops the run as a finding.
template <class Document, class Write, class Read>
void readsBackAsItself(const Result<Document>& decoded, Write write, Read read)
{
    if (!decoded)
        return;
    const auto again = read(write(*decoded));
    if (!again || !(*again == *decoded))
        std::abort();
}

} // namespace pelk::fuzz
