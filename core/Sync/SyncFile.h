#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncFileError.h"
#include "core/Sync/SyncFileHeader.h"
#include "core/Sync/SyncHLC.h"
#include "core/Sync/SyncKeys.h"
#include "core/Sync/SyncPayload.h"
#include "core/Sync/SyncStamp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// The sealed format of the logs, snapshots and restore files that the devices
// of a sync group exchange:
//
//   "PELKSYNC" | format (u16, big-endian) | header length H (u32) | header JSON
//   | nonce (12) | AES-256-GCM of the raw-DEFLATE payload JSON | tag (16)
//
// under the group's log key, with everything before the nonce as additional
// data. Whole files are handled in memory; every function is pure.
namespace SyncFile {

inline constexpr std::array<std::uint8_t, 8> magic = {'P', 'E', 'L', 'K', 'S', 'Y', 'N', 'C'};
constexpr std::uint16_t format = 1;
constexpr std::uint16_t minReaderFormat = 1;
inline constexpr std::string_view fileExtension = "pelksync";
constexpr std::size_t prefixBytes = 14;
constexpr std::uint32_t maxHeaderBytes = 16384;
// What one file may cost, written or read: an honest device's file holds at
// most its drawer's registers (SyncPayload::maxRegisters), so an authentic
// file of a few megabytes that expands to gigabytes is refused early. A
// register's JSON around its value takes about 130 bytes: the registers at
// their bound fit, and in a smaller drawer every text at its own limit (1 MiB
// as JSON) fits hundreds of times over.
constexpr std::size_t maxRegisters = SyncPayload::maxRegisters;
constexpr std::size_t maxPayloadBytes = std::size_t{256} << 20;
// zlib's level 1: a snapshot's text is mostly identifiers, which the higher
// levels squeeze little further at several times the cost.
constexpr int compressionLevel = 1;

// The header and the length of the clear prefix (14 + H).
struct Peek {
    SyncFileHeader header;
    std::size_t aadLength = 0;
};

struct Contents {
    SyncFileHeader header;
    SyncPayload payload;
};

// The file's bytes; a fresh random nonce unless one is given. A payload whose
// JSON passes `limit` fails with the compressor's error (DeflateError
// tooLarge), and one of more than `registers` registers with
// SyncPayloadLimitError, so no device writes what its peers refuse; a header
// that breaks the rules of its kind, or with a format outside 0 to 65535, is
// malformedHeader.
Result<Bytes> encode(const SyncFileHeader& header, const SyncPayload& payload, const SyncKeys& keys,
                     std::optional<GcmNonce> nonce = std::nullopt, std::size_t limit = maxPayloadBytes,
                     std::size_t registers = maxRegisters);
// Reads the clear prefix only: notSyncFile, newerFormat or malformedHeader.
Result<Peek> peek(ByteView file);
// Opens a file: what `peek` gives, then unreadable (another key id, a box that
// does not open) or undecodable (not DEFLATE, a stream cut short or followed
// by bytes, expanding past `limit`, more than `registers` registers, not a
// payload). `isTooLarge` tells the refusals for size among them.
Result<Contents> decode(ByteView file, const SyncKeys& keys, std::size_t limit = maxPayloadBytes,
                        std::size_t registers = maxRegisters);
// Whether a failure of `decode` or `encode` is a file over the limits above:
// final for an authentic file, unlike one still arriving.
bool isTooLarge(const Error& error);
// Whether a file lies where it was found: in the folder of `device` of
// `group`, under the name of log `log`, snapshot `snapshot` or the restore of
// epoch `restore`. Fails with misplaced.
Status verify(const SyncFileHeader& header, const Uuid& group, const Uuid& device,
              std::optional<std::int64_t> log = std::nullopt, std::optional<std::int64_t> snapshot = std::nullopt,
              const std::optional<SyncStamp>& restore = std::nullopt);
// The first 8 bytes of the file's SHA-256, which the writer record keeps.
Result<Bytes> digest(ByteView file);

// "0000000000000042.pelksync": at least 16 digits.
std::string name(std::int64_t number);
// "restore-<hex clock>.pelksync"; the epoch's device is not in the name.
std::string restoreName(const SyncStamp& epoch);
// The number of a log or snapshot name: exactly 16 ASCII digits, greater than
// 0, and the extension; nothing else (no temporary, restore or key file).
std::optional<std::int64_t> number(std::string_view fileName);
std::optional<SyncHLC> restoreClock(std::string_view fileName);

} // namespace SyncFile

} // namespace pelk
