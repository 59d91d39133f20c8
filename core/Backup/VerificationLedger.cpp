/*
 * Keeps a backup folder's verification records as JSON and reads them back within fixed limits.
 * Decoding runs on events: LedgerReader sorts containers and values by their place in the tree,
 * collects a record at a time, and its ledger() puts the parts together once the whole text has
 * been read. decode reports what went wrong, while load turns any failure into an empty ledger.
 * Saving encodes the whole ledger and replaces the file. The pace function at the end works out
 * how much of the remaining work one run takes.
 */
#include "core/Backup/VerificationLedger.h"

#include "core/Backup/BackupJson.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <system_error>

namespace pelk {

namespace {

// A ledger holds about 200 bytes and six values per blob or snapshot of a
// folder: 64 MiB and two million values take some 330,000 of them, far
// above any real folder. Read strictly, within these bounds, so that a
// damaged or planted file costs a small multiple of its size in memory.
constexpr std::size_t maximumLedgerBytes = 64 * 1024 * 1024;
constexpr std::int64_t maximumLedgerValues = 2000000;

// An empty optional leaves its key out and writes no null, so on reading it is simply absent.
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

// Compares the text with rawValue of each state, so writer and reader share one spelling. A new
// state must be added to this list too, or a ledger that holds it no longer decodes.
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

// Serves records collected from events and also values that are no object, for which the first
// test supplies the error. Members are read in a fixed order, so a record with several faults
// reports the same one however the file orders them.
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

// A `failure` text is taken whatever `readable` says: nothing here ties the two together.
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

// `missing` and `damaged` hold the lists that came as arrays.
Result<VerificationLedger::Status> decodeStatus(const Json& value, BackupJson::UuidListEvents missing = {},
                                                BackupJson::UuidListEvents damaged = {})
{
    if (!value.is_object())
        return DecodingError::typeMismatch("lastBackup", "an object");
    VerificationLedger::Status s;
    PELK_TRY_ASSIGN(s.revision, JsonMember::required(value, "revision", JsonMember::int64));
    PELK_TRY_ASSIGN(s.at, JsonMember::required(value, "at", JsonMember::int64));
    PELK_TRY_ASSIGN(s.totalSize, JsonMember::required(value, "totalSize", JsonMember::int64));
    // A list that came as an array was gathered by the events, while anything else under that key
    // was kept in `value`. That is why take is given both.
    PELK_TRY_ASSIGN(s.missing, std::move(missing).take(value, "missing"));
    PELK_TRY_ASSIGN(s.damaged, std::move(damaged).take(value, "damaged"));
    PELK_TRY_ASSIGN(s.snapshot, JsonMember::optional(value, "snapshot", JsonMember::text));
    return s;
}

Result<VerificationLedger::Failure> decodeFailure(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("lastFailure", "an object");
    VerificationLedger::Failure f;
    PELK_TRY_ASSIGN(f.at, JsonMember::required(value, "at", JsonMember::int64));
    PELK_TRY_ASSIGN(f.text, JsonMember::required(value, "text", JsonMember::text));
    return f;
}

// Older readers pass over a root member they do not know, so a ledger with
// a failure recorded still opens there, with its records.
constexpr std::array<std::string_view, 7> ledgerRootKeys = {
    "blobs", "snapshots", "cycleStartedAt", "lastCycleStartedAt", "lastFullCycleAt", "lastBackup", "lastFailure"};
// This list and the three after it must name every member that the matching decode function reads.
// A key left out here is not kept while reading, so a required member would be reported as absent
// although the file has it.
constexpr std::array<std::string_view, 5> blobKeys = {"digest", "size", "modified", "verifiedAt", "state"};
constexpr std::array<std::string_view, 5> snapshotKeys = {"size", "modified", "verifiedAt", "readable", "failure"};
constexpr std::array<std::string_view, 6> statusKeys = {"revision", "at",      "totalSize",
                                                        "missing",  "damaged", "snapshot"};
constexpr std::array<std::string_view, 2> failureKeys = {"at", "text"};

// The ledger read from the JSON library's events: a record at a time into its
// map, the last backup's lists a UUID at a time. Each object's known scalar
// members are kept (a container in their place as an empty one of its kind)
// and read by the member readers when it closes; the failures come in the
// order a reader of the whole tree meets them, the maps' records in key order.
class LedgerReader final : public BackupJson::EventReader {
public:
    // Moves the collected parts out, so it works on an expiring reader and is meant to be called
    // once, after read has succeeded. The order of the steps below is the order in which faults
    // are reported.
    Result<VerificationLedger> ledger() &&
    {
        VerificationLedger ledger;
        PELK_TRY_ASSIGN(ledger.blobs, std::move(m_blobs).take(m_root, "blobs"));
        PELK_TRY_ASSIGN(ledger.snapshots, std::move(m_snapshots).take(m_root, "snapshots"));
        PELK_TRY_ASSIGN(ledger.cycleStartedAt, JsonMember::optional(m_root, "cycleStartedAt", JsonMember::int64));
        PELK_TRY_ASSIGN(ledger.lastCycleStartedAt,
                        JsonMember::optional(m_root, "lastCycleStartedAt", JsonMember::int64));
        PELK_TRY_ASSIGN(ledger.lastFullCycleAt, JsonMember::optional(m_root, "lastFullCycleAt", JsonMember::int64));
        // An object under "lastBackup" goes to m_status and not to m_root, so what m_root holds
        // under that key is something else, which decodeStatus rejects as a type mismatch. Without
        // the second branch, "lastBackup": 5 would pass as no backup at all.
        if (m_statusObject) {
            PELK_TRY_ASSIGN(VerificationLedger::Status s,
                            decodeStatus(m_status, std::move(m_missing), std::move(m_damaged)));
            ledger.lastBackup = std::move(s);
        } else if (const Json* member = JsonMember::optional(m_root, "lastBackup")) {
            PELK_TRY_ASSIGN(VerificationLedger::Status s, decodeStatus(*member));
            ledger.lastBackup = std::move(s);
        }
        // Works as for the last backup: the flag marks an object, and any other kind of value is
        // passed to decodeFailure to be refused.
        if (m_failureObject) {
            PELK_TRY_ASSIGN(VerificationLedger::Failure f, decodeFailure(m_failure));
            ledger.lastFailure = std::move(f);
        } else if (const Json* member = JsonMember::optional(m_root, "lastFailure")) {
            PELK_TRY_ASSIGN(VerificationLedger::Failure f, decodeFailure(*member));
            ledger.lastFailure = std::move(f);
        }
        return ledger;
    }

private:
    // The places in the ledger's tree, numbered on from the base reader's `root`. The role that
    // enter gives a container comes back as `parent` for its members and as `role` when it closes.
    enum : Role { blobMap = root + 1, blob, snapshotMap, snapshot, status, missing, damaged, failure };

    // Chooses the role of a container that has just opened; `object` is false for an array.
    // Containers with a role of their own have their contents collected, those answered with
    // asValue reach value() as an empty container, and skipped ones are passed over.
    Role enter(Role parent, std::string_view key, bool object) override
    {
        switch (parent) {
        case root:
            if (object && key == "blobs") {
                m_blobs.seen = true;
                return blobMap;
            }
            if (object && key == "snapshots") {
                m_snapshots.seen = true;
                return snapshotMap;
            }
            if (object && key == "lastBackup") {
                m_statusObject = true;
                return status;
            }
            if (object && key == "lastFailure") {
                m_failureObject = true;
                return failure;
            }
            // A known key with the wrong kind of container also ends up here. For "blobs": [] the
            // empty array is kept in m_root, where ledger() can still see that the member was
            // there.
            return isOneOf(key, ledgerRootKeys) ? asValue : skipped;
        case blobMap:
        case snapshotMap:
            // An array in a record's place is passed on as a value, so that the decode function
            // can refuse it under its key.
            if (!object)
                return asValue;
            // One m_record serves both maps, because a record closes before the next one opens.
            // Starting afresh here keeps members of the previous record out of this one.
            m_record = Json::object();
            return parent == blobMap ? blob : snapshot;
        case blob:
            return isOneOf(key, blobKeys) ? asValue : skipped;
        case snapshot:
            return isOneOf(key, snapshotKeys) ? asValue : skipped;
        case status:
            // Only an array is read as a list of UUIDs. An object under the same key falls through
            // to the known keys and is kept as a value.
            if (!object && key == "missing") {
                m_missing.seen = true;
                return missing;
            }
            if (!object && key == "damaged") {
                m_damaged.seen = true;
                return damaged;
            }
            return isOneOf(key, statusKeys) ? asValue : skipped;
        case failure:
            return isOneOf(key, failureKeys) ? asValue : skipped;
        default:
            return asValue;
        }
    }

    // Receives scalars, and containers that enter answered with asValue. The parent's role tells
    // which object or list they belong to.
    void value(Role parent, std::string_view key, Json&& value) override
    {
        switch (parent) {
        case root:
            keep(m_root, key, ledgerRootKeys, std::move(value));
            break;
        case blobMap:
            // Objects in this map have the `blob` role and are handled in leave, so what arrives
            // here is no object and decodeBlob gives an error. This method returns nothing, so the
            // error travels to add inside the Result.
            m_blobs.add(key, decodeBlob(value));
            break;
        case snapshotMap:
            m_snapshots.add(key, decodeSnapshot(value));
            break;
        case blob:
            keep(m_record, key, blobKeys, std::move(value));
            break;
        case snapshot:
            keep(m_record, key, snapshotKeys, std::move(value));
            break;
        case status:
            keep(m_status, key, statusKeys, std::move(value));
            break;
        case failure:
            keep(m_failure, key, failureKeys, std::move(value));
            break;
        case missing:
            m_missing.element(value, key);
            break;
        case damaged:
            m_damaged.element(value, key);
            break;
        default:
            break;
        }
    }

    // A record is decoded when its object closes, because its members may come in any order. The
    // last backup and the last failure need no step here: their members stay in m_status and
    // m_failure until ledger() reads them.
    void leave(Role role, Role, std::string_view key) override
    {
        if (role == blob)
            m_blobs.add(key, decodeBlob(m_record));
        else if (role == snapshot)
            m_snapshots.add(key, decodeSnapshot(m_record));
    }

    Json m_root = Json::object();
    Json m_record;
    BackupJson::RecordMapEvents<VerificationLedger::BlobRecord> m_blobs;
    BackupJson::RecordMapEvents<VerificationLedger::SnapshotRecord> m_snapshots;
    // Tells an empty object from an absent one, since m_status starts out empty either way.
    // "lastBackup": {} has to fail for want of its revision and not pass as no backup.
    bool m_statusObject = false;
    Json m_status = Json::object();
    BackupJson::UuidListEvents m_missing;
    BackupJson::UuidListEvents m_damaged;
    bool m_failureObject = false;
    Json m_failure = Json::object();
};

} // namespace

// These words are part of the file format: encoded writes them and decodeState compares against
// them. Changing one makes ledgers already saved with it fail to decode.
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
    // Reached only by a value outside the states listed above. Leaving out a default case lets a
    // compiler warn when a state is added.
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
    // The last backup and the last failure are independent of each other: either, both or neither
    // may be written.
    if (lastBackup) {
        Json status = {{"at", lastBackup->at},
                       {"damaged", BackupJson::uuids(lastBackup->damaged)},
                       {"missing", BackupJson::uuids(lastBackup->missing)},
                       {"revision", lastBackup->revision},
                       {"totalSize", lastBackup->totalSize}};
        putOptional(status, "snapshot", lastBackup->snapshot);
        object["lastBackup"] = std::move(status);
    }
    if (lastFailure)
        object["lastFailure"] = Json{{"at", lastFailure->at}, {"text", lastFailure->text}};
    return dumpJson(object);
}

Result<VerificationLedger> VerificationLedger::decode(std::string_view text)
{
    LedgerReader reader;
    // Text that is not valid JSON or goes over a limit fails here, before anything is assembled.
    // Faults in the records themselves come from ledger().
    PELK_TRY(reader.read(text, maximumLedgerBytes, maximumLedgerValues));
    return std::move(reader).ledger();
}

VerificationLedger VerificationLedger::load(const std::filesystem::path& url)
{
    Result<Bytes> bytes = FileIO::readRegularFile(url, maximumLedgerBytes, FileIO::Links::follow);
    if (!bytes)
        return {};
    // It is all or nothing: one record that does not decode gives an empty ledger, and the good
    // records in the file are not used.
    Result<VerificationLedger> ledger = decode(asText(*bytes));
    return ledger ? std::move(ledger).value() : VerificationLedger{};
}

// The return type is the general result of an operation. The ledger's own nested Status is the
// record of the last backup.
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
        // A key that is no UUID is left out of the result without an error, and its record stays
        // in the ledger.
        if (std::optional<Uuid> id = Uuid::parse(key))
            ids.push_back(*id);
    }
    // Sorting by Uuid makes the result independent of the order in which the text keys are
    // visited.
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace VerificationPace {

// Gives one run its share of the remaining work, rounded up so that the runs left can finish it,
// and at least `minimum`. With 10 remaining and 4 runs, 10 / 4 is 2 with a remainder, so the share
// is 3; a minimum of 5 raises it to 5. The result can be more than what remains: with nothing left
// it is still `minimum`.
std::int64_t budget(std::int64_t remaining, std::int64_t runsLeft, std::int64_t minimum)
{
    // Zero or fewer runs count as one, which avoids dividing by zero and gives the whole remainder
    // to this run: 10 remaining and 0 runs make a share of 10.
    const std::int64_t runs = std::max<std::int64_t>(runsLeft, 1);
    // Rounded up without forming remaining + runs - 1, which could overflow.
    const std::int64_t share = remaining <= 0 ? 0 : remaining / runs + (remaining % runs != 0 ? 1 : 0);
    return std::max(share, minimum);
}

} // namespace VerificationPace

} // namespace pelk
