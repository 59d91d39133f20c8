#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncStamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// The clear header of a sync file: anyone can read which group, device, kind,
// number and key it belongs to without the key.
struct SyncFileHeader {
    enum class Kind { log, snapshot, restore };

    Uuid groupId;
    Uuid deviceId;
    Kind kind = Kind::log;
    std::int64_t format = 1;
    std::string keyId;                        // SyncKeys::keyID of the sealing key
    std::int64_t createdAt = 0;               // milliseconds since 1970
    std::optional<std::int64_t> seq;          // a log's number
    std::optional<std::int64_t> snapshotId;   // a snapshot's id; a restore's snapshot
    std::optional<std::int64_t> coversLogSeq; // a snapshot's last included own log
    std::optional<SyncStamp> epoch;           // the restore generation

    static SyncFileHeader log(const Uuid& group, const Uuid& device, std::string keyId, std::int64_t seq,
                              std::int64_t createdAt, std::optional<SyncStamp> epoch = std::nullopt);
    static SyncFileHeader snapshot(const Uuid& group, const Uuid& device, std::string keyId, std::int64_t id,
                                   std::int64_t coversLogSeq, std::int64_t createdAt,
                                   std::optional<SyncStamp> epoch = std::nullopt);
    static SyncFileHeader restore(const Uuid& group, const Uuid& device, std::string keyId, const SyncStamp& epoch,
                                  std::int64_t snapshot, std::int64_t createdAt);

    // Whether the optional fields are those of the kind: a log has a `seq` of
    // at least 1 and no snapshot fields; a snapshot a `snapshotId` of at least
    // 1 and a `coversLogSeq` of at least 0; a restore a `snapshotId` of at
    // least 1 and an epoch. Gives the DecodingError a reader reports.
    Status checkKind() const;

    // Lower-case UUIDs, the epoch as its token, keys sorted, "/" unescaped,
    // absent fields left out.
    std::string json() const;
    // Reads strictly: required integers are exact 64-bit integers; UUIDs of
    // either case; unknown keys ignored; the rules of the kind enforced.
    // Failures are DecodingErrors.
    static Result<SyncFileHeader> decode(std::string_view text);

    friend bool operator==(const SyncFileHeader&, const SyncFileHeader&) = default;
};

std::string_view rawValue(SyncFileHeader::Kind kind);

} // namespace pelk
