#pragma once

#include "core/Archive/ArchiveFile.h"
#include "core/Archive/VaultArchive.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace pelk {

// Format 3 of the archive container: a portable export. The plaintext stream
// is the entry index (a 4-byte length and JSON), then "data.json" and every
// present attachment's plaintext back to back. The document itself is read by
// the layer above, which hands its reader in; this layer knows only bytes.
namespace VaultArchive {

inline constexpr std::string_view documentName = "data.json";
inline constexpr std::string_view attachmentPrefix = "attachments/";
// The largest attachment the in-memory reader gathers.
constexpr std::int64_t inMemoryAttachmentBytes = 33554432;
// Sum of every entry's size: all attachments plus the document.
constexpr std::int64_t portableTotalBytes = 274945015808;
constexpr std::size_t maximumPortableEntries = 20001;

// The entry rules, first failure wins; PortableError values.
Status validatePortableEntries(const std::vector<Entry>& entries);
// "attachments/<UUID>" in either case, nothing else.
std::optional<Uuid> attachmentID(std::string_view name);
// 64 hexadecimal digits of either case: the form of every entry digest.
bool isHexDigest(std::string_view digest);
// Digests compare without regard to letter case: both sides go lower.
std::string lowercaseDigest(std::string_view digest);

// The stretched key of one portable archive and the settings it came from.
struct PortableKey {
    SecretBytes key;
    Bytes salt;
    std::uint32_t rounds = 0;

    // A fresh salt and `VaultArchive::rounds`; an empty password is refused.
    static Result<PortableKey> stretch(std::string_view password);
};

// Takes an entry's bytes; valid only during the `stream` call it is given to.
using PortableSink = std::function<Status(ByteView piece)>;
using PortableStream = std::function<Status(const Entry& entry, const PortableSink& write)>;
using PortableContents = std::function<Result<Bytes>(const Entry& entry)>;

// Writes a portable archive through a partial file that replaces
// `destination` only once complete and flushed; any failure or cancellation
// leaves the destination as it was and no partial file.
Status writePortable(const std::vector<Entry>& entries, std::string_view password, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableStream& stream,
                     const std::filesystem::path& destination);
Status writePortable(const std::vector<Entry>& entries, std::string_view password, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableContents& contents,
                     const std::filesystem::path& destination);
// With a key already stretched (the password step is the caller's) and the
// mover that places the file.
Status writePortable(const std::vector<Entry>& entries, const PortableKey& key, std::int64_t createdAt,
                     const IsCancelled& isCancelled, const PortableStream& stream,
                     const std::filesystem::path& destination, const FileMover& mover);

// What the record reader hands on, in this order and never overlapping:
// the document once, then per attachment begin, appends, finish.
struct PortableCallbacks {
    // "data.json" complete and matching its digest, with the entry list:
    // decodes and checks it; an error ends the read.
    std::function<Status(ByteView document, const std::vector<Entry>& entries)> onDocument;
    std::function<Status(const Uuid& id, std::int64_t size)> beginAttachment;
    std::function<Status(ByteView piece)> appendAttachment;
    std::function<Status()> finishAttachment;
};

// Chooses the key once the manifest is read (the password's stretch, or a
// fixed key in fuzzing).
using PortableKeyChooser = std::function<Result<SecretBytes>(const Manifest& manifest)>;

// Reads a portable archive record by record, bounding every declared size
// before anything is allocated for it. Callbacks may all have run and the
// read still fail: what they did is provisional until it returns.
Status unsealPortable(ArchiveInput& input, const PortableKeyChooser& key, const IsCancelled& isCancelled,
                      const PortableCallbacks& callbacks);
// The same with the key stretched from `password`.
Status unsealPortable(ArchiveInput& input, std::string_view password, const IsCancelled& isCancelled,
                      const PortableCallbacks& callbacks);

} // namespace VaultArchive

} // namespace pelk
