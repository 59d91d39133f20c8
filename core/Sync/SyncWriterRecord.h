#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncStamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pelk {

// A device's journal of what it wrote into its own folder of a sync group,
// kept outside the folder: which log and snapshot numbers come next, which
// write may have been cut off half-way, and the digest of every file still
// meant to be there. Every change returns a changed copy, which the engine
// saves before its next step on disk. Digests are SyncFile::digest values.
struct SyncWriterRecord {
    // Stored counters stay below this, so one more file still has a name of
    // 16 digits that SyncFile::number reads back.
    static constexpr std::int64_t maxNumber = 9999999999999999;

    Uuid groupId;
    Uuid deviceId;
    std::int64_t lastSeq = 0;       // the last committed log
    std::int64_t prunedThrough = 0; // logs up to here are covered by the snapshot
    std::int64_t snapshot = 0;      // the current snapshot; 0 for none
    std::optional<Bytes> snapshotDigest;
    std::optional<std::int64_t> pendingSnapshot;
    std::int64_t lastAllocatedSnapshotId = 0; // an id is never handed out twice
    std::map<std::int64_t, Bytes> logDigests; // committed logs above prunedThrough
    std::optional<std::int64_t> pendingLog;
    std::optional<Bytes> pendingLogDigest;
    std::optional<SyncStamp> rotation;  // the key-wrap rotation last written or adopted
    std::optional<SyncStamp> restoring; // the restore through the group this device began

    SyncWriterRecord() = default;
    // An empty journal of a new identity.
    SyncWriterRecord(const Uuid& group, const Uuid& device, std::optional<SyncStamp> keyRotation = std::nullopt);

    std::int64_t nextSeq() const { return lastSeq + 1; }
    // The record with log `nextSeq` pending under `digest`, and that number.
    std::pair<SyncWriterRecord, std::int64_t> beginningLog(Bytes digest) const;
    // The pending log committed, when both pending fields are there.
    SyncWriterRecord committingLog() const;
    SyncWriterRecord abandoningPendingLog() const;
    // Beginning and committing log `seq` in one step; `seq` must be `nextSeq`.
    Result<SyncWriterRecord> appending(std::int64_t seq, Bytes digest) const;
    // The record with a new snapshot id pending, and that id.
    std::pair<SyncWriterRecord, std::int64_t> allocatingSnapshot() const;
    // Requires `id` to be the pending snapshot and `coversLogSeq` to lie in
    // `prunedThrough` to `lastSeq`; drops the digests of the covered logs.
    Result<SyncWriterRecord> committingSnapshot(std::int64_t id, Bytes digest, std::int64_t coversLogSeq) const;
    // The id stays allocated, so it is never used again.
    SyncWriterRecord abandoningPendingSnapshot() const;

    // UUIDs upper-case, digests in Base64, "logDigests" keyed by decimal log
    // numbers, absent fields left out.
    std::string json() const;
    // Missing or mistyped required keys fail with a DecodingError. Counters and
    // "logDigests" keys are decimal (a leading "+" allowed); one that is
    // negative, longer than 16 digits, not a number, or names a number twice,
    // and a `lastSeq` or `lastAllocatedSnapshotId` already at `maxNumber`, fail
    // as data corrupted with the description "seq".
    static Result<SyncWriterRecord> decode(std::string_view text);

    friend bool operator==(const SyncWriterRecord&, const SyncWriterRecord&) = default;
};

// Where the record lives between rounds (the keychain, in the application).
class SyncWriterStorage {
public:
    virtual ~SyncWriterStorage() = default;
    // Nothing when no record is stored.
    virtual Result<std::optional<SyncWriterRecord>> load() = 0;
    virtual Status save(const SyncWriterRecord& record) = 0;
};

} // namespace pelk
