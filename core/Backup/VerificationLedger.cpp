#include "core/Backup/VerificationLedger.h"

#include "core/Backup/BackupJson.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <system_error>

namespace pelk {

namespace {

// A ledger holds about 200 bytes and six values per blob or snapshot of a
// folder: 64 MiB and two million values take some 330,000 of them, far
// above any real folder. Read strictly, within these bounds, so that a
// damaged or planted file costs a small multiple of its size in memory.
constexpr std::size_t maximumLedgerBytes = 64 * 1024 * 1024;
constexpr std::int64_t maximumLedgerValues = 2000000;

void putOptional(Json& object, const char* key, const std::optional<std::int64_t>& value)
{
    if (value)
        object[key] = *value;
}
void putOptional(Json& object, const char* key, const std::optional<std::string>& value)
{
    if (value)
        object[key] = *value;
}

Result<VerificationLedger::State> decodeState(const Json& object)
{
    PELK_TRY_ASSIGN(const std::string text, JsonMember::required(object, "state", JsonMember::text));
    for (auto state : {VerificationLedger::State::ok, VerificationLedger::State::unrepairable,
                       VerificationLedger::State::unreferenced}) {
        if (text == rawValue(state))
            return state;
    }
    return DecodingError::dataCorrupted("state", "not a verification state");
}

Result<VerificationLedger::BlobRecord> decodeBlob(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("blobs", "an object");
    VerificationLedger::BlobRecord r;
    PELK_TRY_ASSIGN(r.digest, JsonMember::optional(value, "digest", JsonMember::text));
    PELK_TRY_ASSIGN(r.size, JsonMember::required(value, "size", JsonMember::int64));
    PELK_TRY_ASSIGN(r.modified, JsonMember::required(value, "modified", JsonMember::int64));
    PELK_TRY_ASSIGN(r.verifiedAt, JsonMember::optional(value, "verifiedAt", JsonMember::int64));
    PELK_TRY_ASSIGN(r.state, decodeState(value));
    return r;
}

Result<VerificationLedger::SnapshotRecord> decodeSnapshot(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("snapshots", "an object");
    VerificationLedger::SnapshotRecord r;
    PELK_TRY_ASSIGN(r.size, JsonMember::required(value, "size", JsonMember::int64));
    PELK_TRY_ASSIGN(r.modified, JsonMember::required(value, "modified", JsonMember::int64));
    PELK_TRY_ASSIGN(r.verifiedAt, JsonMember::optional(value, "verifiedAt", JsonMember::int64));
    PELK_TRY_ASSIGN(r.readable, JsonMember::required(value, "readable", JsonMember::boolean));
    PELK_TRY_ASSIGN(r.failure, JsonMember::optional(value, "failure", JsonMember::text));
    return r;
}

Result<VerificationLedger::Status> decodeStatus(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("lastBackup", "an object");
    VerificationLedger::Status s;
    PELK_TRY_ASSIGN(s.revision, JsonMember::required(value, "revision", JsonMember::int64));
    PELK_TRY_ASSIGN(s.at, JsonMember::required(value, "at", JsonMember::int64));
    PELK_TRY_ASSIGN(s.totalSize, JsonMember::required(value, "totalSize", JsonMember::int64));
    PELK_TRY_ASSIGN(s.missing, BackupJson::requiredUuids(value, "missing"));
    PELK_TRY_ASSIGN(s.damaged, BackupJson::requiredUuids(value, "damaged"));
    PELK_TRY_ASSIGN(s.snapshot, JsonMember::optional(value, "snapshot", JsonMember::text));
    return s;
}

} // namespace

std::string_view rawValue(VerificationLedger::State state)
{
    switch (state) {
    case VerificationLedger::State::ok:
        return "ok";
    case VerificationLedger::State::unrepairable:
        return "unrepairable";
    case VerificationLedger::State::unreferenced:
        return "unreferenced";
    }
    return "ok";
}

std::string VerificationLedger::encoded() const
{
    Json blobList = Json::object();
    for (const auto& [key, r] : blobs) {
        Json record = {{"modified", r.modified}, {"size", r.size}, {"state", rawValue(r.state)}};
        putOptional(record, "digest", r.digest);
        putOptional(record, "verifiedAt", r.verifiedAt);
        blobList[key] = std::move(record);
    }
    Json snapshotList = Json::object();
    for (const auto& [key, r] : snapshots) {
        Json record = {{"modified", r.modified}, {"readable", r.readable}, {"size", r.size}};
        putOptional(record, "verifiedAt", r.verifiedAt);
        putOptional(record, "failure", r.failure);
        snapshotList[key] = std::move(record);
    }
    Json object = {{"blobs", std::move(blobList)}, {"snapshots", std::move(snapshotList)}};
    putOptional(object, "cycleStartedAt", cycleStartedAt);
    putOptional(object, "lastCycleStartedAt", lastCycleStartedAt);
    putOptional(object, "lastFullCycleAt", lastFullCycleAt);
    if (lastBackup) {
        Json status = {{"at", lastBackup->at},
                       {"damaged", BackupJson::uuids(lastBackup->damaged)},
                       {"missing", BackupJson::uuids(lastBackup->missing)},
                       {"revision", lastBackup->revision},
                       {"totalSize", lastBackup->totalSize}};
        putOptional(status, "snapshot", lastBackup->snapshot);
        object["lastBackup"] = std::move(status);
    }
    return dumpJson(object);
}

Result<VerificationLedger> VerificationLedger::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, BackupJson::parseObject(text, maximumLedgerBytes, maximumLedgerValues));
    VerificationLedger ledger;
    PELK_TRY_ASSIGN(const Json* blobList, BackupJson::requiredObject(object, "blobs"));
    for (const auto& [key, value] : blobList->items()) {
        PELK_TRY_ASSIGN(BlobRecord r, decodeBlob(value));
        ledger.blobs.emplace(key, std::move(r));
    }
    PELK_TRY_ASSIGN(const Json* snapshotList, BackupJson::requiredObject(object, "snapshots"));
    for (const auto& [key, value] : snapshotList->items()) {
        PELK_TRY_ASSIGN(SnapshotRecord r, decodeSnapshot(value));
        ledger.snapshots.emplace(key, std::move(r));
    }
    PELK_TRY_ASSIGN(ledger.cycleStartedAt, JsonMember::optional(object, "cycleStartedAt", JsonMember::int64));
    PELK_TRY_ASSIGN(ledger.lastCycleStartedAt, JsonMember::optional(object, "lastCycleStartedAt", JsonMember::int64));
    PELK_TRY_ASSIGN(ledger.lastFullCycleAt, JsonMember::optional(object, "lastFullCycleAt", JsonMember::int64));
    if (const Json* status = JsonMember::optional(object, "lastBackup")) {
        PELK_TRY_ASSIGN(Status s, decodeStatus(*status));
        ledger.lastBackup = std::move(s);
    }
    return ledger;
}

VerificationLedger VerificationLedger::load(const std::filesystem::path& url)
{
    Result<Bytes> bytes = FileIO::readRegularFile(url, maximumLedgerBytes, FileIO::Links::follow);
    if (!bytes)
        return {};
    Result<VerificationLedger> ledger = decode(asText(*bytes));
    return ledger ? std::move(ledger).value() : VerificationLedger{};
}

pelk::Status VerificationLedger::save(const std::filesystem::path& url) const
{
    if (!url.parent_path().empty())
        PELK_TRY(PrivateFolders::make(url.parent_path()));
    return DurableFile::write(asBytes(encoded()), url);
}

std::vector<Uuid> VerificationLedger::unrepairable() const
{
    std::vector<Uuid> ids;
    for (const auto& [key, record] : blobs) {
        if (record.state != State::unrepairable)
            continue;
        if (std::optional<Uuid> id = Uuid::parse(key))
            ids.push_back(*id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace VerificationPace {

std::int64_t budget(std::int64_t remaining, std::int64_t runsLeft, std::int64_t minimum)
{
    const std::int64_t runs = std::max<std::int64_t>(runsLeft, 1);
    // Rounded up without forming remaining + runs - 1, which could overflow.
    const std::int64_t share = remaining <= 0 ? 0 : remaining / runs + (remaining % runs != 0 ? 1 : 0);
    return std::max(share, minimum);
}

} // namespace VerificationPace

} // namespace pelk
