/*
 * Keeps one device's account of the logs and snapshots it has written to a group, and stores it as
 * JSON. Every step returns a changed copy and leaves the record it was called on alone. A log or
 * snapshot is first marked pending, then committed or abandoned, so a saved record shows which
 * write was under way. Committing a snapshot also drops the digests of the logs it covers.
 * Decoding checks each number's range before the record is used.
 */
#include "core/Sync/SyncWriterRecord.h"

#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <algorithm>

namespace pelk {

SyncWriterRecord::SyncWriterRecord(const Uuid& group, const Uuid& device, std::optional<SyncStamp> keyRotation)
    : groupId(group), deviceId(device), rotation(std::move(keyRotation))
{
}

// `lastSeq` stays put until the commit; the digest is kept beside the number so that the commit
// needs no arguments. The number is returned as well, for the caller to write the log under.
std::pair<SyncWriterRecord, std::int64_t> SyncWriterRecord::beginningLog(Bytes digest) const
{
    SyncWriterRecord next = *this;
    next.pendingLog = nextSeq();
    next.pendingLogDigest = std::move(digest);
    return {std::move(next), nextSeq()};
}

SyncWriterRecord SyncWriterRecord::committingLog() const
{
    // Without both halves there is nothing to commit and the record comes back unchanged, so a
    // second commit does no harm.
    if (!pendingLog || !pendingLogDigest)
        return *this;
    SyncWriterRecord next = *this;
    next.lastSeq = *pendingLog;
    next.logDigests[*pendingLog] = *pendingLogDigest;
    next.pendingLog.reset();
    next.pendingLogDigest.reset();
    return next;
}

// The number is not used up, as `lastSeq` has not moved; the next log may take it again. Harmless
// when nothing is pending.
SyncWriterRecord SyncWriterRecord::abandoningPendingLog() const
{
    SyncWriterRecord next = *this;
    next.pendingLog.reset();
    next.pendingLogDigest.reset();
    return next;
}

// Takes in a log in one step, without a pending stage. Gaps and repeats are refused, which keeps
// the sequence unbroken; any pending log is dropped.
Result<SyncWriterRecord> SyncWriterRecord::appending(std::int64_t seq, Bytes digest) const
{
    if (seq != nextSeq())
        return GenericError("log " + std::to_string(seq) + " does not follow log " + std::to_string(lastSeq));
    SyncWriterRecord next = abandoningPendingLog();
    next.lastSeq = seq;
    next.logDigests[seq] = std::move(digest);
    return next;
}

// Ids are counted from the last one allocated, not the last one committed. After 4 is allocated
// and abandoned, the next is 5, so an id given out once is not given out again.
std::pair<SyncWriterRecord, std::int64_t> SyncWriterRecord::allocatingSnapshot() const
{
    SyncWriterRecord next = *this;
    next.lastAllocatedSnapshotId = lastAllocatedSnapshotId + 1;
    next.pendingSnapshot = next.lastAllocatedSnapshotId;
    return {std::move(next), lastAllocatedSnapshotId + 1};
}

Result<SyncWriterRecord> SyncWriterRecord::committingSnapshot(std::int64_t id, Bytes digest,
                                                              std::int64_t coversLogSeq) const
{
    // Also true when no snapshot is pending, so a commit needs an allocation before it and cannot
    // be repeated.
    if (pendingSnapshot != id)
        return GenericError("snapshot " + std::to_string(id) + " is not the pending one");
    // Coverage may not move back behind logs already pruned, nor reach past the last committed
    // log. Both ends are allowed: equal to `prunedThrough` prunes nothing new, equal to `lastSeq`
    // prunes every log.
    if (coversLogSeq < prunedThrough || coversLogSeq > lastSeq)
        return GenericError("a snapshot cannot cover log " + std::to_string(coversLogSeq));
    SyncWriterRecord next = *this;
    next.snapshot = id;
    next.snapshotDigest = std::move(digest);
    next.pendingSnapshot.reset();
    next.prunedThrough = coversLogSeq;
    // upper_bound finds the first log after the covered one, so the covered log goes too: with
    // digests for 3, 4, 5 and 6, covering 5 leaves only 6.
    next.logDigests.erase(next.logDigests.begin(), next.logDigests.upper_bound(coversLogSeq));
    return next;
}

// `lastAllocatedSnapshotId` is kept on purpose: lowering it would hand the same id out twice.
SyncWriterRecord SyncWriterRecord::abandoningPendingSnapshot() const
{
    SyncWriterRecord next = *this;
    next.pendingSnapshot.reset();
    return next;
}

// ---- JSON -------------------------------------------------------------------

std::string SyncWriterRecord::json() const
{
    Json j = Json::object();
    j["groupId"] = groupId.upper();
    j["deviceId"] = deviceId.upper();
    j["lastSeq"] = lastSeq;
    j["prunedThrough"] = prunedThrough;
    j["snapshot"] = snapshot;
    j["lastAllocatedSnapshotId"] = lastAllocatedSnapshotId;
    // JSON names must be text, so log numbers become decimal strings. The object is written even
    // when empty, because `decode` requires it.
    Json digests = Json::object();
    for (const auto& [seq, digest] : logDigests)
        digests[std::to_string(seq)] = base64Encode(digest);
    j["logDigests"] = std::move(digests);
    // From here on, members without a value are left out; `decode` reads each of them as optional.
    if (snapshotDigest)
        j["snapshotDigest"] = base64Encode(*snapshotDigest);
    if (pendingSnapshot)
        j["pendingSnapshot"] = *pendingSnapshot;
    if (pendingLog)
        j["pendingLog"] = *pendingLog;
    if (pendingLogDigest)
        j["pendingLogDigest"] = base64Encode(*pendingLogDigest);
    if (rotation)
        j["rotation"] = rotation->toJson();
    if (restoring)
        j["restoring"] = restoring->toJson();
    return dumpJson(j);
}

namespace {

// Sixteen digits stay below 10^16, which fits easily in 64 bits.
constexpr std::size_t maxDigits = 16;

DecodingError badNumber(std::string_view key) { return DecodingError::dataCorrupted(std::string(key), "seq"); }

// A log number or snapshot id: never negative and at most 16 digits, so
// every file it names has a name that reads back.
Result<std::int64_t> counter(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::int64_t number, JsonMember::int64(value, key));
    if (number < 0 || number > SyncWriterRecord::maxNumber)
        return badNumber(key);
    return number;
}

// A "logDigests" key: decimal with an optional sign, not negative, at most
// 16 digits.
std::optional<std::int64_t> logNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The length is checked before the digits are added up, so the sum below cannot overflow.
    // Leading zeros count towards the length; an empty text or a lone sign is refused.
    if (text.empty() || text.size() > maxDigits
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    // "-0" reads as 0, while "-7" is refused.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// Errors in an entry are reported at the outer key, not at the log number. One bad entry fails the
// whole map.
Result<std::map<std::int64_t, Bytes>> logDigestsValue(const Json& value, std::string_view key)
{
    if (!value.is_object())
        return DecodingError::typeMismatch(std::string(key), "an object");
    std::map<std::int64_t, Bytes> digests;
    for (const auto& [name, digest] : value.items()) {
        const auto number = logNumber(name);
        // Two keys for one number ("7" and "07") cannot come from our own
        // writing; which digest would count is unknowable.
        if (!number || digests.count(*number) != 0)
            return badNumber(key);
        PELK_TRY_ASSIGN(digests[*number], JsonMember::base64(digest, key));
    }
    return digests;
}

} // namespace

// Stops at the first member that fails, so no partly read record gets out. Unlike the digests'
// names, the counters must be JSON integers, as `counter` reads them.
Result<SyncWriterRecord> SyncWriterRecord::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SyncWriterRecord r;
    PELK_TRY_ASSIGN(r.groupId, JsonMember::required(object, "groupId", JsonMember::uuid));
    PELK_TRY_ASSIGN(r.deviceId, JsonMember::required(object, "deviceId", JsonMember::uuid));
    PELK_TRY_ASSIGN(r.lastSeq, JsonMember::required(object, "lastSeq", counter));
    PELK_TRY_ASSIGN(r.prunedThrough, JsonMember::required(object, "prunedThrough", counter));
    PELK_TRY_ASSIGN(r.snapshot, JsonMember::required(object, "snapshot", counter));
    PELK_TRY_ASSIGN(r.snapshotDigest, JsonMember::optional(object, "snapshotDigest", JsonMember::base64));
    PELK_TRY_ASSIGN(r.pendingSnapshot, JsonMember::optional(object, "pendingSnapshot", counter));
    PELK_TRY_ASSIGN(r.lastAllocatedSnapshotId, JsonMember::required(object, "lastAllocatedSnapshotId", counter));
    PELK_TRY_ASSIGN(r.logDigests, JsonMember::required(object, "logDigests", logDigestsValue));
    PELK_TRY_ASSIGN(r.pendingLog, JsonMember::optional(object, "pendingLog", counter));
    PELK_TRY_ASSIGN(r.pendingLogDigest, JsonMember::optional(object, "pendingLogDigest", JsonMember::base64));
    PELK_TRY_ASSIGN(r.rotation, JsonMember::optional(object, "rotation", SyncStamp::fromJson));
    PELK_TRY_ASSIGN(r.restoring, JsonMember::optional(object, "restoring", SyncStamp::fromJson));
    // The next log or snapshot would need a 17-digit name.
    if (r.lastSeq == maxNumber)
        return badNumber("lastSeq");
    if (r.lastAllocatedSnapshotId == maxNumber)
        return badNumber("lastAllocatedSnapshotId");
    return r;
}

} // namespace pelk
