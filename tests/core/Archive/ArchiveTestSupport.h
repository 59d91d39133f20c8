/*
 * Assembles vault archives in memory from separate parts: a manifest with fixed values, the header
 * in front of it, and the sealed records behind it. One function joins all three into a
 * well-formed archive, while the parts can also be called alone to put a wrong one in place.
 * Sealing goes through the real Sealer, which writes into a memory buffer. Further helpers locate
 * the records in finished bytes, list a directory and supply a key.
 */
#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Base64.h"
#include "tests/doubles/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

// Builders for archive files byte by byte, so tests can make every kind of
// damaged or unusual archive the reader must refuse.
namespace pelk::test::archive {

inline std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(PELK_TEST_DATA_DIR) / "archive" / name;
}

// The fixture's secrets, as tests/data/archive/make-fixtures.py writes them.
inline constexpr const char* fixturePassword = "correct horse battery";

struct MemoryOutput final : ArchiveOutput {
    Bytes bytes;
    Status write(ByteView data) override
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return success();
    }
};

inline void writeBytes(const std::filesystem::path& path, ByteView bytes) { writeFile(path, asText(bytes)); }

inline Bytes saltOf(std::uint8_t fill) { return Bytes(VaultArchive::saltBytes, fill); }

inline VaultArchive::Manifest wholeDrawerManifest()
{
    VaultArchive::Manifest m;
    m.format = VaultArchive::wholeDrawerFormat;
    m.createdAt = 1700000000000;
    m.schemaVersion = 1;
    m.salt = saltOf(7);
    m.rounds = 100000;
    return m;
}

// Starts from the whole-drawer manifest, so the time, schema version, rounds and first salt are
// shared. The snapshot salt is filled with 9 where the other has 7, which keeps the two
// distinguishable.
inline VaultArchive::Manifest snapshotManifest()
{
    VaultArchive::Manifest m = wholeDrawerManifest();
    m.format = VaultArchive::snapshotFormat;
    m.kind = VaultArchive::Manifest::Kind::snapshot;
    m.snapshotID = Uuid::parse("6F9619FF-8B86-4011-B42D-00C04FC964FF");
    m.revision = 12;
    m.keyGeneration = 1;
    m.snapshotSalt = saltOf(9);
    return m;
}

// `length` is separate from the manifest so that a test can declare a size that disagrees with the
// bytes that follow.
inline Bytes header(std::uint16_t format, ByteView manifest, std::uint32_t length)
{
    Bytes out(VaultArchive::magic.begin(), VaultArchive::magic.end());
    // The format goes high byte first: format 2 becomes 00 02.
    out.push_back(static_cast<std::uint8_t>(format >> 8));
    out.push_back(static_cast<std::uint8_t>(format));
    appendBigEndian32(out, length);
    out.insert(out.end(), manifest.begin(), manifest.end());
    return out;
}
inline Bytes header(std::uint16_t format, ByteView manifest)
{
    return header(format, manifest, static_cast<std::uint32_t>(manifest.size()));
}

// Records of `plain` sealed as the writer seals them, cut at `chunk` bytes
// of plaintext.
inline Bytes records(ByteView key, ByteView manifest, ByteView plain, std::size_t chunk = VaultArchive::chunkBytes)
{
    MemoryOutput out;
    auto sealer = VaultArchive::Sealer::create(key, Bytes(manifest.begin(), manifest.end()), out);
    EXPECT_TRUE(sealer.ok());
    std::size_t at = 0;
    // The comparison is strict so that the last piece, even a full one, is left for the final
    // record. With a chunk of 4, 10 bytes give 4, 4 and a final 2, and 8 bytes give 4 and a final
    // 4. Empty plaintext gives one empty final record. `chunk` must not be 0, or the loop would
    // not advance.
    while (plain.size() - at > chunk) {
        EXPECT_TRUE(sealer->emit(plain.subspan(at, chunk), false).ok());
        at += chunk;
    }
    EXPECT_TRUE(sealer->emit(plain.subspan(at), true).ok());
    return out.bytes;
}

struct File {
    std::string name;
    std::string content;
};

// A payload text for `files`, each entry with its true size and digest.
inline std::string payloadText(ByteView rootKey, const std::vector<File>& files)
{
    VaultArchive::Payload p{SecretBytes(rootKey), {}};
    for (const File& f : files)
        p.entries.push_back({f.name, static_cast<std::int64_t>(f.content.size()),
                             hexEncode(Crypto::sha256(asBytes(f.content)).value())});
    return p.encoded();
}

// The plaintext stream of formats 1 and 2: payload length, payload, bytes.
inline Bytes stream(std::string_view payload, std::string_view tail)
{
    Bytes out;
    // The length covers the payload only. Payload "abc" with tail "xy" gives 00 00 00 03 and then
    // the five characters.
    appendBigEndian32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

inline Bytes archiveBytes(const VaultArchive::Manifest& manifest, ByteView key, ByteView plain,
                          std::size_t chunk = VaultArchive::chunkBytes)
{
    // Encoded once, so that the header and the sealer get identical manifest bytes.
    const Bytes manifestBytes = toBytes(manifest.encoded());
    Bytes out = header(static_cast<std::uint16_t>(manifest.format), manifestBytes);
    const Bytes sealed = records(key, manifestBytes, plain, chunk);
    out.insert(out.end(), sealed.begin(), sealed.end());
    return out;
}

// Where each record starts (its length field), after the manifest.
inline std::vector<std::size_t> recordOffsets(ByteView file)
{
    std::vector<std::size_t> offsets;
    // The 10 must match where header() puts the manifest length, after the magic and the two
    // format bytes. The file must reach at least past that length, as nothing here checks it.
    std::size_t at = VaultArchive::headerBytes + readBigEndian32(file.data() + 10);
    while (at + 4 <= file.size()) {
        offsets.push_back(at);
        // A record's length leaves out its own four bytes: a record at 100 with length 20 is
        // followed by one at 124. A last record cut short is still listed if its length field is
        // whole.
        at += 4 + readBigEndian32(file.data() + at);
    }
    return offsets;
}

inline std::vector<std::string> listFiles(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(directory))
        return names;
    // Subdirectories are listed as entries too, and a missing directory gives an empty list.
    for (const auto& e : std::filesystem::recursive_directory_iterator(directory))
        names.push_back(std::filesystem::relative(e.path(), directory).string());
    // Directory iteration has no specified order; sorting makes the result comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

inline VaultArchive::KeyChooser fixedKey(ByteView key)
{
    // `key` is only a view, so the chooser keeps its own copy and may outlive the caller's bytes.
    // It ignores the manifest and can be called repeatedly.
    SecretBytes copy(key);
    return [copy](const VaultArchive::Manifest&) -> Result<SecretBytes> { return copy; };
}

inline std::string errorText(const Error& e) { return e.description(); }

} // namespace pelk::test::archive
