/*
 * Merges sync registers into the drawer's register table and rebuilds the card tables from them.
 * apply and replace each do this in one write: the registers that win the merge are stored and
 * noted in a Touched set, project() turns that set into rows, and reorder() settles the orders.
 * apply adds to what is stored, while replace empties the register tables first and deletes rows
 * that no new register names. Both move the cursors in the same write as the values. Values of
 * this device that lose in apply go to syncOverwritten, which the last two methods read and trim.
 */
#include "core/Repository/CardRepository.h"
#include "core/Sync/SyncDatabase+Internal.h"
#include "core/Sync/SyncMerge.h"

namespace pelk {

// Each register is compared with the row in the table at that moment, so two registers for one key
// in the same batch are settled one after the other. A call with a cursor but no registers still
// goes through the write, because the cursor has to move.
Result<SyncApplyResult> SyncDatabase::apply(std::span<const SyncRegister> registers, const Uuid& localDevice,
                                            const std::optional<Cursor>& cursor, std::optional<std::int64_t> snapshot,
                                            const SyncAttachmentKeys& keys, Date now,
                                            std::optional<std::int64_t> writerSaw)
{
    // Nothing to store and no cursor to move, after a projection that left
    // nothing pending with nothing written since: the projection would make
    // no row and move no order, so a read stands for the write.
    if (registers.empty() && !cursor) {
        PELK_TRY_ASSIGN(const bool settled,
                        read([&](Database& db) -> Result<bool> { return m_projected->settled(db); }));
        if (settled)
            return SyncApplyResult{};
    }
    // Carries the memo's ticket out of the write body: the offer is made inside the write, but may
    // only be confirmed after it has committed.
    std::optional<std::uint64_t> memo;
    auto applied = write([&](Database& db) -> Result<SyncApplyResult> {
        // Taken before this write changes anything.
        const std::optional<Touched> known = m_projected->take(db);
        PELK_TRY_ASSIGN(const std::int64_t before, CardRepository::revision(db));
        // Stands in meta only while this write runs: it is set before the first register or row
        // changes and deleted once the cursor is stored.
        PELK_TRY(SyncSql::setFlag(db, SyncSchema::applyingKey));
        SyncApplyResult result;
        Touched touched;
        SyncHLC highest = SyncHLC::zero;
        const std::int64_t nowMs = SyncSql::millis(now);
        // The clock at or below which every value of this device went out in
        // a log the writer had read.
        std::optional<std::int64_t> seenUpTo;
        // `writerSaw` is a log number of this device, looked up exactly. With upTo {7: 1000} and
        // writerSaw 7, own values stamped up to 1000 count as read by the writer. If the number is
        // not kept, or the kept clocks belong to another identity, the limit stays empty and no
        // value counts as read.
        if (writerSaw && !registers.empty()) {
            PELK_TRY_ASSIGN(const auto sent, SyncSql::sentClocks(db));
            if (sent && sent->device == localDevice) {
                if (const auto it = sent->upTo.find(*writerSaw); it != sent->upTo.end())
                    seenUpTo = it->second;
            }
        }

        PELK_TRY_ASSIGN(
            Statement storedRow,
            db.prepare("SELECT value, hlc, device FROM syncRegister WHERE entity = ? AND id = ? AND name = ?"));
        PELK_TRY_ASSIGN(Statement deletedRow,
                        db.prepare("SELECT EXISTS (SELECT 1 FROM syncRegister WHERE entity = ? AND "
                                   "id = ? AND name = ? AND value = 'true')"));
        PELK_TRY_ASSIGN(Statement keepOverwritten,
                        db.prepare("INSERT OR REPLACE INTO syncOverwritten (entity, id, name, value, overwrittenAt, "
                                   "byDevice)\nVALUES (?, ?, ?, ?, ?, ?)"));
        // The sent columns reuse parameters 4 to 6, so a value that came from outside is stored as
        // equal to its sent copy.
        PELK_TRY_ASSIGN(Statement storeRow,
                        db.prepare("INSERT OR REPLACE INTO syncRegister (entity, id, name, value, hlc, device, "
                                   "sentValue, sentHlc, sentDevice)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?4, ?5, ?6)"));
        PELK_TRY_ASSIGN(Statement dropOthers,
                        db.prepare("DELETE FROM syncRegister WHERE entity = ? AND id = ? AND name != ?"));
        PELK_TRY_ASSIGN(Statement dropHistory, db.prepare("DELETE FROM syncOverwritten WHERE entity = ? AND id = ?"));

        for (const SyncRegister& incoming : registers) {
            // Skipped before its clock is looked at, so a register with an unreal clock cannot
            // push up this drawer's clock.
            if (!SyncSql::isAcceptable(incoming))
                continue;
            // Taken before the merge decides, so registers that lose, or that belong to an erased
            // entity, still raise the clock.
            highest = std::max(highest, incoming.stamp.hlc);
            const std::string_view entity = rawValue(incoming.key.entity);
            std::optional<SyncRegister> stored;
            bool storedUnsent = false;
            // A null device column marks a value that has not gone out yet; its stamp then takes
            // `localDevice`, so that the merge has a device to compare. Without a row `stored`
            // stays empty.
            PELK_TRY(storedRow.query(entity, incoming.key.id, incoming.key.name, [&](Row& row) -> Status {
                PELK_TRY_ASSIGN(SyncValue value, SyncValue::decode(row.textView(0)));
                auto device = row.isNull(2) ? std::nullopt : Uuid::parse(row.textView(2));
                storedUnsent = row.isNull(2);
                stored = SyncRegister{
                    incoming.key, std::move(value),
                    SyncStamp{SyncHLC(static_cast<std::uint64_t>(row.int64(1))), device.value_or(localDevice)}};
                return success();
            }));
            if (!SyncMerge::wins(incoming, stored))
                continue;
            // Once the terminal register of an entity is true, its other registers are turned away
            // however new their clock is. Otherwise a late edit would bring back part of something
            // erased.
            if (!incoming.key.isTerminal()) {
                bool erased = false;
                const char* terminal = incoming.key.entity == SyncEntity::card ? "purged" : "deleted";
                PELK_TRY(
                    deletedRow.query(entity, incoming.key.id, terminal, [&](Row& row) { erased = row.int64(0) != 0; }));
                if (erased)
                    continue;
            }
            // A value this device's user wrote is kept once replaced, unless
            // the writer had read it before writing over it: a plain edit
            // that follows it loses nothing.
            const bool seen = stored && !storedUnsent && stored->stamp.device == localDevice && seenUpTo
                              && SyncSql::signedClock(stored->stamp.hlc) <= *seenUpTo;
            // An unsent value never counts as seen, since no log carried it. With a limit of 1000,
            // a sent value of this device stamped 900 is replaced without a trace, while one
            // stamped 1100 is kept in the history.
            const bool ownValue = stored && (storedUnsent || stored->stamp.device == localDevice) && !seen;
            // Derived registers, creation times and equal values are left out: replacing them
            // loses nothing the user wrote.
            if (ownValue && !SyncSchema::derived().count(incoming.key.name) && incoming.key.name != "createdAt"
                && stored->value != incoming.value) {
                PELK_TRY(keepOverwritten.execute(entity, incoming.key.id, incoming.key.name, stored->value.encode(),
                                                 nowMs, incoming.stamp.device.lower()));
                ++result.overwritten;
            }
            PELK_TRY(storeRow.execute(entity, incoming.key.id, incoming.key.name, incoming.value.encode(),
                                      SyncSql::signedClock(incoming.stamp.hlc), incoming.stamp.device.lower()));
            // Only registers that were really stored get here, so the projection is not asked to
            // redo what lost the merge.
            touched.insert(incoming.key);
            const bool* flag = incoming.value.asBool();
            if (incoming.key.isTerminal() && flag && *flag) {
                // Counts an erasure once: a newer true over a stored true is stored, but not
                // counted again.
                const bool wasTrue = stored && stored->value == SyncValue::boolean(true);
                if (!wasTrue)
                    PELK_TRY(db.execute(SyncSchema::countErasure()));
                // Leaves the terminal register as the entity's only row, which is what the check
                // further up finds for later registers. The history goes too, including a value
                // kept earlier in this same loop, so no content of the erased entity stays in
                // either table.
                PELK_TRY(dropOthers.execute(entity, incoming.key.id, incoming.key.name));
                PELK_TRY(dropHistory.execute(entity, incoming.key.id));
            }
        }
        // With no acceptable register this is still SyncHLC::zero.
        PELK_TRY(raiseClock(db, highest));
        // With a memo the projection starts from what the last one left pending; with a null
        // pointer it has no such start. It also fills in `result`.
        PELK_TRY_ASSIGN(Projected projected, project(db, touched, known ? &*known : nullptr, keys, nowMs, result));
        // Orders already settled by the last projection stay settled unless
        // this one moved what they are made of.
        const bool allOrders = !known || projected.ordersAffected || touched.of(SyncEntity::vault);
        PELK_TRY(reorder(db, projected.toOrder, allOrders));
        if (cursor) {
            // max() keeps a cursor from moving back. A stored seq 12 and snapshot 3 stay as they
            // are when seq 10 arrives without a snapshot, which is passed as 0.
            PELK_TRY(db.execute("INSERT INTO syncCursor (device, seq, snapshot) VALUES (?, ?, ?)\n"
                                "ON CONFLICT(device) DO UPDATE SET seq = max(seq, excluded.seq), snapshot = "
                                "max(snapshot, excluded.snapshot)",
                                cursor->device.lower(), cursor->seq, snapshot.value_or(0)));
        }
        PELK_TRY(SyncSql::deleteMeta(db, SyncSchema::applyingKey));
        PELK_TRY_ASSIGN(const std::int64_t after, CardRepository::revision(db));
        // Judged by the card revision and not by the registers stored, so a merge that leaves the
        // revision alone reports no change.
        result.changed = after != before;
        if (projected.resumable) {
            // Has to follow the last statement of the body: the memo is matched by the
            // connection's count of changed rows, and a later write would make it stale at once.
            PELK_TRY_ASSIGN(memo, m_projected->offer(db, std::move(projected.pending)));
        }
        return result;
    });
    if (applied && memo)
        m_projected->confirm(*memo);
    return applied;
}

// Moves several cursors forward in one write without touching registers. The snapshot column is
// not named, so an existing row keeps its snapshot number.
Status SyncDatabase::advance(const std::map<Uuid, std::int64_t>& cursors)
{
    return write([&](Database& db) -> Status {
        for (const auto& [device, seq] : cursors) {
            PELK_TRY(db.execute("INSERT INTO syncCursor (device, seq) VALUES (?, ?)\n"
                                "ON CONFLICT(device) DO UPDATE SET seq = max(seq, excluded.seq)",
                                device.lower(), seq));
        }
        return success();
    });
}

// Returns the kept values from `since` on, that moment included, oldest first.
Result<std::vector<SyncDatabase::Overwritten>> SyncDatabase::overwritten(Date since)
{
    return read([&](Database& db) -> Result<std::vector<Overwritten>> {
        std::vector<Overwritten> out;
        PELK_TRY(db.query("SELECT entity, id, name, value, byDevice FROM syncOverwritten WHERE overwrittenAt >= ? "
                          "ORDER BY overwrittenAt",
                          SyncSql::millis(since), [&](Row& row) {
                              auto entity = syncEntity(row.textView(0));
                              auto by = Uuid::parse(row.textView(4));
                              auto value = SyncValue::decode(row.textView(3));
                              // A row whose entity, device or value can no longer be read is
                              // passed over, so that one such row does not hide the rest.
                              if (!entity || !by || !value.ok())
                                  return;
                              out.push_back({SyncRegisterKey(*entity, row.text(1), row.text(2)), *value, *by});
                          }));
        return out;
    });
}

// A value kept exactly at `before` stays, so pruning and then listing from the same date leaves no
// gap.
Status SyncDatabase::pruneOverwritten(Date before)
{
    return write([&](Database& db) {
        return db.execute("DELETE FROM syncOverwritten WHERE overwrittenAt < ?", SyncSql::millis(before));
    });
}

// --- Replacement by a restore generation ---

Result<std::optional<SyncApplyResult>>
SyncDatabase::replace(const std::vector<std::vector<SyncRegister>>& batches, const SyncStamp& epoch,
                      const std::map<Uuid, DeviceCursor>& cursors, const Uuid& /*localDevice*/,
                      const SyncAttachmentKeys& keys, Date now, const std::optional<Notice>& notice,
                      std::optional<std::int64_t> ifRevision)
{
    // Checked before anything is deleted, because the epoch's clock becomes the floor for this
    // drawer's clock below.
    PELK_TRY(SyncSql::refuseUnrealClock(epoch.hlc));
    return write([&](Database& db) -> Result<std::optional<SyncApplyResult>> {
        PELK_TRY_ASSIGN(const std::int64_t before, CardRepository::revision(db));
        // An empty optional is not an error: it says the cards changed since the caller took
        // `ifRevision`. Compared inside the write and ahead of the first delete, so in that case
        // the drawer is left as it was.
        if (ifRevision && *ifRevision != before)
            return std::optional<SyncApplyResult>();
        PELK_TRY(SyncSql::setFlag(db, SyncSchema::applyingKey));
        PELK_TRY(db.execute("DELETE FROM syncRegister"));
        PELK_TRY(db.execute("DELETE FROM syncCursor"));
        PELK_TRY(db.execute("DELETE FROM syncOverwritten"));
        // Goes back to zero with the registers it came from; raiseClock further down lifts it from
        // there.
        PELK_TRY(db.execute("UPDATE meta SET value = '0' WHERE key = ?", SyncSchema::clockKey));
        PELK_TRY(db.execute("DELETE FROM meta WHERE key IN (?, ?)", SyncSchema::erasedKey, SyncSchema::joinLocalKey));
        PELK_TRY(SyncSql::setFlag(db, SyncSchema::seededKey));
        PELK_TRY(SyncSql::setFlag(db, SyncSchema::epochSnapshotKey));
        PELK_TRY(setEpoch(db, epoch));
        if (notice) {
            // Stored as the epoch's token, a bar and the backup's time in milliseconds; nothing
            // follows the bar when that time is not known.
            std::string text = epoch.token() + "|";
            if (notice->backupCreated)
                text += std::to_string(SyncSql::millis(*notice->backupCreated));
            PELK_TRY(SyncSql::upsertMeta(db, SyncSchema::restoredKey, text));
        }

        // The batches are settled against one another in memory, since the emptied table holds
        // nothing to compare them with.
        SyncMerge::Registers merged;
        for (const auto& batch : batches) {
            std::vector<SyncRegister> kept;
            kept.reserve(batch.size());
            for (const SyncRegister& reg : batch) {
                if (SyncSql::isAcceptable(reg))
                    kept.push_back(reg);
            }
            SyncMerge::merge(kept, merged);
        }
        // Gathered in a pass of its own, because an entity's other registers may come before its
        // terminal one in the map.
        std::set<std::pair<SyncEntity, std::string>> erased;
        for (const auto& [key, reg] : merged) {
            const bool* flag = reg.value.asBool();
            if (key.isTerminal() && flag && *flag)
                erased.emplace(key.entity, key.id);
        }
        // Starts at the epoch, so the clock reaches at least that even when there are no
        // registers.
        SyncHLC highest = epoch.hlc;
        Touched touched;
        PELK_TRY_ASSIGN(Statement storeRow,
                        db.prepare("INSERT OR REPLACE INTO syncRegister (entity, id, name, value, hlc, device, "
                                   "sentValue, sentHlc, sentDevice)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?4, ?5, ?6)"));
        for (const auto& [key, reg] : merged) {
            highest = std::max(highest, reg.stamp.hlc);
            if (!key.isTerminal() && erased.count({key.entity, key.id}))
                continue;
            PELK_TRY(storeRow.execute(rawValue(key.entity), key.id, key.name, reg.value.encode(),
                                      SyncSql::signedClock(reg.stamp.hlc), reg.stamp.device.lower()));
            touched.insert(key);
        }
        PELK_TRY(raiseClock(db, highest));

        SyncApplyResult result;
        // Ids are collected first and the rows deleted after the query has ended. They keep the
        // table's own spelling for the deletes; lower() is only for matching the registers'
        // lower-case ids.
        std::vector<std::string> unknown;
        PELK_TRY(
            db.query("SELECT id FROM attachment WHERE lower(id) NOT IN (SELECT id FROM syncRegister WHERE entity = ?)",
                     "attachment", [&](Row& row) { unknown.push_back(row.text(0)); }));
        for (const std::string& id : unknown) {
            // Fields let go of the attachment before its row is deleted, so none is left naming a
            // missing one.
            PELK_TRY(db.execute("UPDATE field SET sourceAttachmentId = NULL WHERE sourceAttachmentId = ?", id));
            PELK_TRY(db.execute("DELETE FROM attachment WHERE id = ?", id));
            if (auto uuid = Uuid::parse(id))
                result.removedAttachments.push_back(*uuid);
        }
        PELK_TRY(db.execute("DELETE FROM field WHERE lower(id) NOT IN (SELECT id FROM syncRegister WHERE entity = ?)",
                            "field"));
        // Read before the card rows go, since the attachments are found through them. Those
        // without a register were already reported and deleted above, so no id is listed twice.
        PELK_TRY(db.query("SELECT id FROM attachment WHERE cardId IN (SELECT id FROM card WHERE lower(id) NOT IN "
                          "(SELECT id FROM syncRegister WHERE entity = ?))",
                          "card", [&](Row& row) {
                              if (auto uuid = Uuid::parse(row.textView(0)))
                                  result.removedAttachments.push_back(*uuid);
                          }));
        PELK_TRY(db.execute("DELETE FROM card WHERE lower(id) NOT IN (SELECT id FROM syncRegister WHERE entity = ?)",
                            "card"));

        // No memo is passed: what an earlier projection left pending belonged to the registers
        // just deleted.
        PELK_TRY_ASSIGN(Projected projected, project(db, touched, nullptr, keys, SyncSql::millis(now), result));
        std::set<std::string> cards = std::move(projected.toOrder);
        // Adds every card still in the table, so cards the projection did not name get their order
        // settled too.
        PELK_TRY(db.query("SELECT id FROM card", [&](Row& row) { cards.insert(row.text(0)); }));
        PELK_TRY(reorder(db, cards));
        for (const auto& [device, cursor] : cursors) {
            // A plain insert is enough, as the table was emptied above and the map holds each
            // device once.
            PELK_TRY(db.execute("INSERT INTO syncCursor (device, seq, snapshot) VALUES (?, ?, ?)", device.lower(),
                                cursor.seq, cursor.snapshot));
        }
        PELK_TRY(SyncSql::deleteMeta(db, SyncSchema::applyingKey));
        PELK_TRY_ASSIGN(const std::int64_t after, CardRepository::revision(db));
        result.changed = after != before;
        return std::optional<SyncApplyResult>(std::move(result));
    });
}

} // namespace pelk
