/*
 * Supplies what goes out to other devices and keeps the record of what has gone. A syncRegister
 * row has a current side (value, hlc, device), where a NULL device means unsent, and a sent side
 * (sentValue, sentHlc, sentDevice). unsent collects the first kind, the caller sends them, and
 * markSent must then be given the same registers to fill the sent side, the only side snapshot
 * reads. The remaining functions keep the per-device cursors, the count of erasures, and the
 * attachment lists drawn from rows and registers.
 */
#include "core/Platform/Base64.h"
#include "core/Sync/SyncDatabase+Internal.h"

#include <unordered_set>

namespace pelk {

// keepJoinReplaced has to succeed before anything is seeded. The number returned is its result,
// not a count of seeded registers.
Result<std::int64_t> SyncDatabase::seed(Date now)
{
    return write([&](Database& db) -> Result<std::int64_t> {
        PELK_TRY_ASSIGN(const std::int64_t kept, keepJoinReplaced(db, now));
        PELK_TRY(SyncSchema::seed(db, std::nullopt));
        return kept;
    });
}

namespace {

// One unsent row as read, before its value is found.
struct UnsentRow {
    SyncRegisterKey key;
    std::int64_t hlc = 0;
    std::optional<SyncValue> value;    // found in the read, or
    std::optional<Bytes> wrappedKey;   // for "contentKey"
    std::optional<Bytes> storedDigest; // for "blobDigest"
    // Whether the join found an attachment row; without one there is neither key nor digest to
    // send.
    bool hasAttachment = false;
    // Set for a list register whose list cannot be derived, such as the item order of a card with
    // no row. It is skipped and stays unsent.
    bool leftOut = false;
};

} // namespace

// Works in three steps: settle the card order, read the rows, then export keys and find digests
// after the read has returned. Nothing is marked here, so the same registers come back until
// markSent records them. Each one is stamped with its own stored clock and the `device` given.
Result<std::vector<SyncRegister>> SyncDatabase::unsent(const Uuid& device, const SyncAttachmentKeys& keys)
{
    // A separate write ahead of the read, so that a placeholder it inserts is among the rows read
    // below.
    PELK_TRY(write([&](Database& db) { return settleCardOrder(db); }));
    std::vector<UnsentRow> rows;
    PELK_TRY(read([&](Database& db) -> Status {
        SyncSql::DerivedLists lists(db);
        SyncSql::RowMap cardRows;
        bool cardRowsRead = false;
        // The unsent index serves a usual round; a first round, where nearly
        // every register is unsent, reads the table in key order instead of
        // seeking each row from the index.
        PELK_TRY_ASSIGN(auto unsentRows, db.scalarInt64("SELECT count(*) FROM syncRegister WHERE device IS NULL"));
        // At 20,000 unsent rows the index is still used; from 20,001 on the table is read.
        const bool many = unsentRows.value_or(0) > 20'000;
        // upper() is applied to the register's id and not to a.id, which leaves the attachment's
        // key usable for the look-up.
        return db.query(std::string("SELECT r.entity, r.id, r.name, r.value, r.hlc, a.wrappedKey, a.blobDigest, "
                                    "a.id IS NOT NULL\nFROM syncRegister r")
                            + (many ? " NOT INDEXED" : "")
                            + "\nLEFT JOIN attachment a ON r.entity = 'attachment' AND a.id IN (upper(r.id), r.id)\n"
                              "WHERE r.device IS NULL ORDER BY r.entity, r.id, r.name",
                        [&](Row& row) -> Status {
                            // A row of an entity this program does not know is passed over without
                            // failing the batch, and it stays unsent.
                            auto entity = syncEntity(row.textView(0));
                            if (!entity)
                                return success();
                            UnsentRow out;
                            out.key = SyncRegisterKey(*entity, row.text(1), row.text(2));
                            out.hlc = row.int64(4);
                            out.hasAttachment = row.int64(7) != 0;
                            const std::string& name = out.key.name;
                            // Names in derived() have their value computed at this point instead
                            // of taken from the register. For the others a value that does not
                            // decode fails the whole call.
                            if (!SyncSchema::derived().count(name)) {
                                PELK_TRY_ASSIGN(SyncValue value, SyncValue::decode(row.textView(3)));
                                out.value = std::move(value);
                            } else if (name == "contentKey" || name == "blobDigest") {
                                if (out.hasAttachment) {
                                    out.wrappedKey = row.optionalBlob(5);
                                    out.storedDigest = row.optionalBlob(6);
                                }
                            } else {
                                // Read at the first card list only, so a round without one never
                                // pays for it.
                                if (!cardRowsRead && *entity == SyncEntity::card) {
                                    // Many cards' lists in one call: read the card ids once.
                                    PELK_TRY_ASSIGN(cardRows, SyncSql::rowIDs(db, "card"));
                                    lists.useCardRows(&cardRows);
                                    cardRowsRead = true;
                                }
                                // The list reflects the columns at the time of sending, not at the
                                // time the register was marked.
                                PELK_TRY_ASSIGN(auto list, lists.of(out.key));
                                if (list)
                                    out.value = SyncValue::strings(std::move(*list));
                                else
                                    out.leftOut = true;
                            }
                            rows.push_back(std::move(out));
                            return success();
                        });
    }));

    // Ids of attachments whose key or digest could not be had.
    std::unordered_set<std::string> withheld;
    std::vector<SyncRegister> out;
    out.reserve(rows.size());
    for (UnsentRow& row : rows) {
        if (row.leftOut)
            continue;
        // Only contentKey and blobDigest can still be without a value here: plain registers were
        // decoded, and lists were either found or left out.
        if (!row.value) {
            const bool isKey = row.key.name == "contentKey";
            auto uuid = Uuid::parse(row.key.id);
            if (row.key.entity != SyncEntity::attachment || !row.hasAttachment || !uuid)
                continue;
            // The digest stored on the row is preferred, and keys.blobDigest is asked only when
            // there is none.
            Result<Bytes> bytes = isKey
                                      ? keys.exportKey(row.wrappedKey.value_or(Bytes()), *uuid)
                                      : (row.storedDigest ? Result<Bytes>(*row.storedDigest) : keys.blobDigest(*uuid));
            // The error is not returned: one attachment that cannot be prepared must not hold back
            // the others.
            if (!bytes.ok()) {
                withheld.insert(row.key.id);
                continue;
            }
            row.value = SyncValue::string(base64Encode(*bytes));
        }
        out.push_back(SyncRegister{std::move(row.key), std::move(*row.value),
                                   SyncStamp{SyncHLC(static_cast<std::uint64_t>(row.hlc)), device}});
    }
    if (!withheld.empty()) {
        // Done at the end because rows come sorted by name: blobDigest and cardId may already be
        // in `out` when contentKey fails. Sending such a part would leave the receiver with an
        // attachment it cannot insert.
        std::erase_if(out, [&](const SyncRegister& reg) {
            return reg.key.entity == SyncEntity::attachment && withheld.count(reg.key.id);
        });
    }
    return out;
}

// Counts every row without a device, including those unsent passes over, so it can stay above zero
// after a complete round.
Result<std::int64_t> SyncDatabase::unsentCount()
{
    return read([&](Database& db) -> Result<std::int64_t> {
        PELK_TRY_ASSIGN(auto n, db.scalarInt64("SELECT count(*) FROM syncRegister WHERE device IS NULL"));
        return n.value_or(0);
    });
}

Result<bool> SyncDatabase::hasUnsent()
{
    return read([&](Database& db) -> Result<bool> {
        PELK_TRY_ASSIGN(auto n, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM syncRegister WHERE device IS NULL)"));
        return n.value_or(0) != 0;
    });
}

// Suppose a register went out with clock 7 and was edited to clock 9 meanwhile. The sent side
// takes version 7, while value and device stay as they are, so version 9 is still unsent. Had it
// not been edited, device would be filled and the row would count as sent.
Status SyncDatabase::markSent(std::span<const SyncRegister> registers, const std::optional<Cursor>& log)
{
    return write([&](Database& db) -> Status {
        // max keeps the cursor from moving back: with 12 stored, a log at 10 leaves 12.
        if (log) {
            PELK_TRY(db.execute("INSERT INTO syncCursor (device, seq) VALUES (?, ?)\n"
                                "ON CONFLICT(device) DO UPDATE SET seq = max(seq, excluded.seq)",
                                log->device.lower(), log->seq));
        }
        // Both steps in one statement: every expression of an UPDATE reads the
        // row as it was, so the sent copy moves only when this version is not
        // older, and the row counts as sent only when it still carries the
        // clock that went out and is still unsent.
        PELK_TRY_ASSIGN(
            Statement mark,
            db.prepare("UPDATE syncRegister SET\n"
                       "    sentDevice = CASE WHEN sentHlc IS NULL OR sentHlc <= ?6 THEN ?1 ELSE sentDevice END,\n"
                       "    sentValue = CASE WHEN sentHlc IS NULL OR sentHlc <= ?6 THEN ?2 ELSE sentValue END,\n"
                       "    sentHlc = CASE WHEN sentHlc IS NULL OR sentHlc <= ?6 THEN ?6 ELSE sentHlc END,\n"
                       "    device = CASE WHEN hlc = ?6 AND device IS NULL THEN ?1 ELSE device END,\n"
                       "    value = CASE WHEN hlc = ?6 AND device IS NULL THEN ?2 ELSE value END\n"
                       "WHERE entity = ?3 AND id = ?4 AND name = ?5"));
        // For a derived register the value bound here is the list or key that went out, so it
        // replaces the stored placeholder. A register whose row no longer exists matches nothing
        // and is no error.
        for (const SyncRegister& reg : registers) {
            PELK_TRY(mark.execute(reg.stamp.device.lower(), reg.value.encode(), rawValue(reg.key.entity), reg.key.id,
                                  reg.key.name, SyncSql::signedClock(reg.stamp.hlc)));
        }
        if (log)
            PELK_TRY(SyncSql::noteSent(db, log->device, log->seq, registers));
        return success();
    });
}

namespace {

// `column` is pasted into the SQL and must be a fixed name. A device whose column is NULL is left
// out of the map instead of appearing as 0.
Result<std::map<Uuid, std::int64_t>> cursorColumn(Database& db, std::string_view column)
{
    std::map<Uuid, std::int64_t> out;
    PELK_TRY(db.query("SELECT device, " + std::string(column) + " FROM syncCursor", [&](Row& row) {
        auto device = Uuid::parse(row.textView(0));
        auto value = row.optionalInt64(1);
        if (device && value)
            out[*device] = *value;
    }));
    return out;
}

} // namespace

// A register edited since it was sent appears in its older, sent version: with sentHlc 7 and hlc
// 9, version 7 is returned.
Result<SyncDatabase::Snapshot> SyncDatabase::snapshot()
{
    return read([&](Database& db) -> Result<Snapshot> {
        Snapshot out;
        PELK_TRY(db.query("SELECT entity, id, name, sentValue AS value, sentHlc AS hlc, sentDevice AS device FROM "
                          "syncRegister\nWHERE sentDevice IS NOT NULL ORDER BY entity, id, name",
                          [&](Row& row) {
                              auto entity = syncEntity(row.textView(0));
                              auto device = Uuid::parse(row.textView(5));
                              auto value = SyncValue::decode(row.textView(3));
                              // An unreadable row is dropped here, whereas unsent fails on a value
                              // that does not decode.
                              if (!entity || !device || !value.ok())
                                  return;
                              out.registers.push_back(
                                  SyncRegister{SyncRegisterKey(*entity, row.text(1), row.text(2)), std::move(*value),
                                               SyncStamp{SyncHLC(static_cast<std::uint64_t>(row.int64(4))), *device}});
                          }));
        // Taken in the same read as the registers, so that the cursors describe the state the
        // registers came from.
        PELK_TRY_ASSIGN(out.cursors, cursorColumn(db, "seq"));
        return out;
    });
}

Result<std::map<Uuid, std::int64_t>> SyncDatabase::cursors()
{
    return read([&](Database& db) { return cursorColumn(db, "seq"); });
}

Result<std::map<Uuid, std::int64_t>> SyncDatabase::snapshotsRead()
{
    return read([&](Database& db) { return cursorColumn(db, "snapshot"); });
}

// The seq of 0 is used only when the device has no row yet; on conflict the existing seq is kept
// and the snapshot id can only grow.
Status SyncDatabase::markSnapshotRead(const Uuid& device, std::int64_t id)
{
    return write([&](Database& db) {
        return db.execute("INSERT INTO syncCursor (device, seq, snapshot) VALUES (?, 0, ?)\n"
                          "ON CONFLICT(device) DO UPDATE SET snapshot = max(snapshot, excluded.snapshot)",
                          device.lower(), id);
    });
}

Result<std::int64_t> SyncDatabase::erasures()
{
    return read([&](Database& db) -> Result<std::int64_t> {
        PELK_TRY_ASSIGN(auto n,
                        db.scalarInt64("SELECT CAST(value AS INTEGER) FROM meta WHERE key = ?", SyncSchema::erasedKey));
        return n.value_or(0);
    });
}

// Subtracts what was handled instead of setting zero, so later erasures survive: 5 were read, 2
// more came, and 7 minus 5 leaves 2. The floor of 0 holds when `upTo` exceeds the count.
Status SyncDatabase::clearErasures(std::int64_t upTo)
{
    return write([&](Database& db) {
        return db.execute("UPDATE meta SET value = CAST(max(0, CAST(value AS INTEGER) - ?) AS TEXT) WHERE key = ?",
                          upTo, SyncSchema::erasedKey);
    });
}

namespace {

// Pairs each attachment with the digest of its blob: the one on the row if there is one, else the
// published register. The join asks for a device because an unsent blobDigest register may hold
// only a placeholder. Attachments with neither are left out.
Result<std::vector<SyncDatabase::AttachmentDigest>> wantedBlobs(Database& db)
{
    std::vector<SyncDatabase::AttachmentDigest> out;
    PELK_TRY(db.query("SELECT a.id, a.blobDigest, r.value AS published FROM attachment a\n"
                      "LEFT JOIN syncRegister r ON r.entity = 'attachment' AND r.id = lower(a.id) AND r.name = "
                      "'blobDigest' AND r.device IS NOT NULL",
                      [&](Row& row) {
                          auto id = Uuid::parse(row.textView(0));
                          if (!id)
                              return;
                          if (auto digest = row.optionalBlob(1)) {
                              out.push_back({*id, std::move(*digest)});
                              return;
                          }
                          auto published = row.optionalTextView(2);
                          if (!published)
                              return;
                          auto value = SyncValue::decode(*published);
                          if (!value.ok() || !value->asString())
                              return;
                          auto bytes = base64Decode(*value->asString());
                          // A published text counts only if it decodes to exactly 32 bytes, the
                          // same length the projection demands.
                          if (bytes && bytes->size() == 32)
                              out.push_back({*id, std::move(*bytes)});
                      }));
    return out;
}

} // namespace

// The query is passed as a callback, so ReadMemo::answer decides whether it runs.
Result<std::vector<SyncDatabase::AttachmentDigest>> SyncDatabase::attachmentDigests()
{
    return read([&](Database& db) -> Result<std::vector<AttachmentDigest>> {
        return m_reads->answer(db, &ReadMemo::wanted, [&] { return wantedBlobs(db); });
    });
}

Result<std::vector<Uuid>> SyncDatabase::deletedAttachments()
{
    return read([&](Database& db) -> Result<std::vector<Uuid>> {
        return m_reads->answer(db, &ReadMemo::deleted, [&]() -> Result<std::vector<Uuid>> {
            std::vector<Uuid> out;
            // The value is compared in its encoded form, so only a boolean true matches, not a
            // text saying true.
            PELK_TRY(db.query(
                "SELECT id FROM syncRegister WHERE entity = 'attachment' AND name = 'deleted' AND value = 'true'",
                [&](Row& row) {
                    if (auto id = Uuid::parse(row.textView(0)))
                        out.push_back(*id);
                }));
            return out;
        });
    });
}

} // namespace pelk
