/*
 * Builds the clear header of a sync file, checks it, and converts it to and from JSON. The three
 * makers fill the fields of their kind but check nothing; checkKind holds the rules on which
 * optional fields go with which kind. decode applies those rules itself before it returns a
 * header, while json writes whatever it is given, so a writer has to call checkKind first.
 */
#include "core/Sync/SyncFileHeader.h"

#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <algorithm>
#include <array>

namespace pelk {

namespace {

// decode recognises only the kinds listed here: one added to the enum but not to this array would
// be refused on reading.
constexpr std::array<SyncFileHeader::Kind, 3> allKinds = {SyncFileHeader::Kind::log, SyncFileHeader::Kind::snapshot,
                                                          SyncFileHeader::Kind::restore};

bool atLeast(const std::optional<std::int64_t>& value, std::int64_t least) { return value && *value >= least; }

} // namespace

// These words are part of the file format, since json writes them and decode compares with them
// exactly. Changing one makes existing files unreadable.
std::string_view rawValue(SyncFileHeader::Kind kind)
{
    switch (kind) {
    case SyncFileHeader::Kind::log:
        return "log";
    case SyncFileHeader::Kind::snapshot:
        return "snapshot";
    case SyncFileHeader::Kind::restore:
        return "restore";
    }
    return {};
}

SyncFileHeader SyncFileHeader::log(const Uuid& group, const Uuid& device, std::string keyId, std::int64_t seq,
                                   std::int64_t createdAt, std::optional<SyncStamp> epoch)
{
    // The values go by position, in the order the fields are declared: the two empty ones are
    // snapshotId and coversLogSeq. Reordering the struct would move values silently between fields
    // of the same type.
    return SyncFileHeader{group, device, Kind::log, 1, std::move(keyId), createdAt, seq, {}, {}, epoch};
}

SyncFileHeader SyncFileHeader::snapshot(const Uuid& group, const Uuid& device, std::string keyId, std::int64_t id,
                                        std::int64_t coversLogSeq, std::int64_t createdAt,
                                        std::optional<SyncStamp> epoch)
{
    return SyncFileHeader{group, device, Kind::snapshot, 1, std::move(keyId), createdAt, {}, id, coversLogSeq, epoch};
}

SyncFileHeader SyncFileHeader::restore(const Uuid& group, const Uuid& device, std::string keyId, const SyncStamp& epoch,
                                       std::int64_t snapshot, std::int64_t createdAt)
{
    return SyncFileHeader{group, device, Kind::restore, 1, std::move(keyId), createdAt, {}, snapshot, {}, epoch};
}

Status SyncFileHeader::checkKind() const
{
    switch (kind) {
    case Kind::log:
        if (!atLeast(seq, 1) || snapshotId || coversLogSeq)
            return DecodingError::dataCorrupted("seq", "log header fields");
        break;
    case Kind::snapshot:
        // coversLogSeq may be 0 because logs count from 1: a snapshot with 0 includes none of
        // them. A missing value still fails, as atLeast is false for nullopt.
        if (seq || !atLeast(snapshotId, 1) || !atLeast(coversLogSeq, 0))
            return DecodingError::dataCorrupted("snapshotId", "snapshot header fields");
        break;
    case Kind::restore:
        // The epoch is optional for a log or snapshot but required here, where it identifies the
        // restore.
        if (seq || !atLeast(snapshotId, 1) || coversLogSeq || !epoch)
            return DecodingError::dataCorrupted("epoch", "restore header fields");
        break;
    }
    return success();
}

std::string SyncFileHeader::json() const
{
    Json j = Json::object();
    j["groupId"] = groupId.lower();
    j["deviceId"] = deviceId.lower();
    j["kind"] = rawValue(kind);
    j["format"] = format;
    j["keyId"] = keyId;
    j["createdAt"] = createdAt;
    if (seq)
        j["seq"] = *seq;
    if (snapshotId)
        j["snapshotId"] = *snapshotId;
    if (coversLogSeq)
        j["coversLogSeq"] = *coversLogSeq;
    if (epoch)
        j["epoch"] = epoch->token();
    return dumpJson(j);
}

Result<SyncFileHeader> SyncFileHeader::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SyncFileHeader h;
    PELK_TRY_ASSIGN(h.groupId, JsonMember::required(object, "groupId", JsonMember::uuid));
    PELK_TRY_ASSIGN(h.deviceId, JsonMember::required(object, "deviceId", JsonMember::uuid));
    PELK_TRY_ASSIGN(const std::string kindText, JsonMember::required(object, "kind", JsonMember::text));
    const auto kind = std::find_if(allKinds.begin(), allKinds.end(), [&](Kind k) { return rawValue(k) == kindText; });
    if (kind == allKinds.end())
        return DecodingError::dataCorrupted("kind", "not a sync file kind");
    h.kind = *kind;

    PELK_TRY_ASSIGN(h.format, JsonMember::required(object, "format", JsonMember::int64));
    PELK_TRY_ASSIGN(h.keyId, JsonMember::required(object, "keyId", JsonMember::text));
    PELK_TRY_ASSIGN(h.createdAt, JsonMember::required(object, "createdAt", JsonMember::int64));
    PELK_TRY_ASSIGN(h.seq, JsonMember::optional(object, "seq", JsonMember::int64));
    PELK_TRY_ASSIGN(h.snapshotId, JsonMember::optional(object, "snapshotId", JsonMember::int64));
    PELK_TRY_ASSIGN(h.coversLogSeq, JsonMember::optional(object, "coversLogSeq", JsonMember::int64));
    PELK_TRY_ASSIGN(const auto token, JsonMember::optional(object, "epoch", JsonMember::text));
    if (token) {
        // An epoch that is present but does not parse is an error; treating it as absent would
        // pass the file off as one without a restore generation.
        h.epoch = SyncStamp::parseToken(*token);
        if (!h.epoch)
            return DecodingError::dataCorrupted("epoch", "not a generation");
    }
    // Comes last because the rules need the kind and all the optional fields. The range of format
    // is not checked here.
    PELK_TRY(h.checkKind());
    return h;
}

} // namespace pelk
