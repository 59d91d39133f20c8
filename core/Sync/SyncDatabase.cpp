/*
 * Keeps the sync state of a drawer in its database: register rows, and meta rows for the clock,
 * the bound group, its epoch and lineage, restore marks and notices. Calls without a Database
 * argument open their own read or write; the helpers that take one work on the connection the
 * caller already holds, so several steps can share one write. Epochs and restore marks with a
 * clock beyond any real date are refused before they are stored. A small memo carries pending
 * projection work from one call to the next, and counts only while the database is unchanged.
 */
#include "core/Sync/SyncDatabase.h"

#include "core/Platform/Json.h"
#include "core/Repository/CardRepository.h"
#include "core/Sync/SyncDatabase+Internal.h"
#include "core/Vault/VaultSchema.h"

namespace pelk {

std::string SyncDatabaseError::description() const
{
    switch (code) {
    case Code::clockBeyondRange:
        return "sync clock is beyond any real date";
    }
    return "sync database error";
}

// --- Shared statements ---

namespace SyncSql {

Result<std::optional<std::string>> meta(Database& db, std::string_view key)
{
    return db.scalarText("SELECT value FROM meta WHERE key = ?", key);
}

Result<bool> hasMeta(Database& db, std::string_view key)
{
    PELK_TRY_ASSIGN(auto exists, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM meta WHERE key = ?)", key));
    return exists.value_or(0) != 0;
}

Status upsertMeta(Database& db, std::string_view key, std::string_view value)
{
    return db.execute(
        "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", key,
        value);
}

// A flag counts by its presence, as hasMeta tests it, so setting it twice leaves the first row
// alone.
Status setFlag(Database& db, std::string_view key)
{
    return db.execute("INSERT INTO meta (key, value) VALUES (?, '1') ON CONFLICT(key) DO NOTHING", key);
}

Status deleteMeta(Database& db, std::string_view key) { return db.execute("DELETE FROM meta WHERE key = ?", key); }

// Parsing alone would also let through other spellings of the same id. Comparing with the
// lowercase form leaves one spelling per id, so the same item can't appear under two register
// keys.
bool isLowerUuid(std::string_view text)
{
    auto parsed = Uuid::parse(text);
    return parsed && parsed->lower() == text;
}

// The vault has one fixed id instead of a UUID, so its registers are compared with that constant;
// other entities need a lowercase UUID.
bool isAcceptable(const SyncRegister& reg)
{
    if (!SyncDatabase::isRealClock(reg.stamp.hlc))
        return false;
    if (reg.key.entity == SyncEntity::vault)
        return reg.key.id == SyncRegisterKey::vaultID;
    return isLowerUuid(reg.key.id);
}

Status refuseUnrealClock(SyncHLC clock)
{
    if (!SyncDatabase::isRealClock(clock))
        return SyncDatabaseError::clockBeyondRange();
    return success();
}

} // namespace SyncSql

// A negative cache_size counts KiB, so this allows up to 256 MiB. SQLite keeps the setting per
// connection and doesn't store it in the file, which is why it is set each time the object is
// built.
SyncDatabase::SyncDatabase(std::shared_ptr<DatabaseQueue> queue, EntryGate enter)
    : m_queue(std::move(queue))
    , m_enter(std::move(enter))
    , m_projected(std::make_unique<ProjectionMemo>())
    , m_reads(std::make_unique<ReadMemo>())
{
    // The register table of a large drawer is several times the card tables,
    // and every page read from the file is decrypted again: a larger page
    // cache keeps the pages of an apply or a first round in memory. A failure
    // only costs speed.
    (void)m_queue->inDatabase([](Database& db) { return db.execute("PRAGMA cache_size = -262144"); });
}

SyncDatabase::~SyncDatabase() = default;

// --- The projection memo ---

namespace {

// SQLite changes data_version when another connection commits, but not for commits made on this
// one. The callers pair it with totalChanges, which counts this connection's own row changes, so
// that together they notice both kinds.
Result<std::int64_t> dataVersion(Database& db)
{
    PELK_TRY_ASSIGN(auto version, db.scalarInt64("PRAGMA data_version"));
    return version.value_or(0);
}

} // namespace

Result<SyncDatabase::ReadMemo::Stamp> SyncDatabase::ReadMemo::stampOf(Database& db)
{
    PELK_TRY_ASSIGN(const std::int64_t version, dataVersion(db));
    return Stamp{db.totalChanges(), version};
}

// Hands out the remembered work at most once: the entry is removed first, even when a check then
// rejects it. It is returned only if its transaction was confirmed and neither change counter has
// moved since the offer.
std::optional<SyncDatabase::Touched> SyncDatabase::ProjectionMemo::take(Database& db)
{
    std::lock_guard lock(m_lock);
    std::optional<Entry> entry = std::move(m_entry);
    m_entry.reset();
    if (!entry || !entry->committed || entry->changes != db.totalChanges())
        return std::nullopt;
    auto version = dataVersion(db);
    if (!version || *version != entry->dataVersion)
        return std::nullopt;
    return std::move(entry->pending);
}

// True only when a confirmed entry has no ids left to project and the database hasn't changed
// since. Unlike take, this leaves the entry in place. Having no entry gives false, as nothing is
// then known.
Result<bool> SyncDatabase::ProjectionMemo::settled(Database& db)
{
    std::lock_guard lock(m_lock);
    if (!m_entry || !m_entry->committed || m_entry->changes != db.totalChanges())
        return false;
    for (const auto& [entity, ids] : m_entry->pending.ids) {
        if (!ids.empty())
            return false;
    }
    PELK_TRY_ASSIGN(const std::int64_t version, dataVersion(db));
    return version == m_entry->dataVersion;
}

// Remembers the pending work, unconfirmed, in place of any earlier entry. The counters are read
// here, so the offer has to follow the last row change of its transaction: a later change on this
// connection makes take and settled reject the entry.
Result<std::uint64_t> SyncDatabase::ProjectionMemo::offer(Database& db, Touched pending)
{
    PELK_TRY_ASSIGN(const std::int64_t version, dataVersion(db));
    std::lock_guard lock(m_lock);
    m_entry = Entry{db.totalChanges(), version, std::move(pending), ++m_tickets, false};
    return m_entry->ticket;
}

// To be called with the ticket from offer once the transaction has committed. A ticket that no
// longer matches is ignored: if offer 4 has replaced offer 3, confirming 3 must not mark 4 as
// committed.
void SyncDatabase::ProjectionMemo::confirm(std::uint64_t ticket)
{
    std::lock_guard lock(m_lock);
    if (m_entry && m_entry->ticket == ticket)
        m_entry->committed = true;
}

// An empty optional means the gate refused entry. Otherwise the caller gets a function to call on
// leaving; a missing gate or an empty function is replaced by one that does nothing, so the result
// can be called without a further check.
std::optional<std::function<void()>> SyncDatabase::admit() const
{
    if (!m_enter)
        return std::function<void()>([] {});
    auto leave = m_enter();
    if (leave && !*leave)
        leave = std::function<void()>([] {});
    return leave;
}

// --- Register rows ---

Status SyncDatabase::store(Database& db, const SyncRegister& reg)
{
    // Parameters 4 to 6 fill both the current and the sent columns, so a register stored this way
    // has no difference left between its value and what counts as sent. REPLACE drops the old row
    // whole, including any column not listed here.
    return db.execute("INSERT OR REPLACE INTO syncRegister (entity, id, name, value, hlc, device, sentValue, sentHlc, "
                      "sentDevice)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?4, ?5, ?6)",
                      rawValue(reg.key.entity), reg.key.id, reg.key.name, reg.value.encode(),
                      SyncSql::signedClock(reg.stamp.hlc), reg.stamp.device.lower());
}

Status SyncDatabase::raiseClock(Database& db, SyncHLC clock)
{
    // The clock is stored as text but has to be compared as a number, since as text "9" sorts
    // above "10". The maximum means a lower clock never moves it back. Without a clock row this
    // updates nothing.
    return db.execute("UPDATE meta SET value = CAST(max(CAST(value AS INTEGER), ?) AS TEXT) WHERE key = ?",
                      SyncSql::signedClock(clock), SyncSchema::clockKey);
}

// Looks at the item's terminal register, whatever register name the key carries: "purged" for a
// card, "deleted" for other entities. The value is compared in its encoded form, the text true.
Result<bool> SyncDatabase::isDeleted(Database& db, const SyncRegisterKey& key)
{
    const char* terminal = key.entity == SyncEntity::card ? "purged" : "deleted";
    PELK_TRY_ASSIGN(auto exists, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM syncRegister WHERE entity = ? AND id = ? "
                                                "AND name = ? AND value = 'true')",
                                                rawValue(key.entity), key.id, terminal));
    return exists.value_or(0) != 0;
}

// --- Group binding and generations ---

namespace {

// Reads "group/epoch", split at the first slash. An epoch of "0" stands for a group that has none
// yet, which is a valid lineage and differs from the nullopt returned for malformed text.
std::optional<SyncDatabase::Lineage> parseLineage(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view first = text.substr(0, slash);
    const std::string_view second = text.substr(slash + 1);
    if (first.empty() || second.empty())
        return std::nullopt;
    auto group = Uuid::parse(first);
    if (!group)
        return std::nullopt;
    if (second == "0")
        return SyncDatabase::Lineage{*group, std::nullopt};
    // An epoch past any real date cannot have been stored by this drawer: it
    // reads as malformed, so a join never fails on restoring it.
    auto stamp = SyncStamp::parseToken(second);
    if (!stamp || !SyncDatabase::isRealClock(stamp->hlc))
        return std::nullopt;
    return SyncDatabase::Lineage{*group, *stamp};
}

Result<std::optional<SyncDatabase::Lineage>> readLineage(Database& db)
{
    PELK_TRY_ASSIGN(auto text, SyncSql::meta(db, SyncSchema::lineageKey));
    if (!text)
        return std::optional<SyncDatabase::Lineage>();
    return parseLineage(*text);
}

} // namespace

// Binds the drawer to a group and returns true only if it was bound to a different one before.
// False covers both a first binding and a repeated call for the current group; the latter returns
// early, without calling discarding or writing anything.
Result<bool> SyncDatabase::adopt(const Uuid& group, bool founding, const Discarding& discarding)
{
    return write([&](Database& db) -> Result<bool> {
        const std::string groupText = group.lower();
        PELK_TRY_ASSIGN(auto current, SyncSql::meta(db, SyncSchema::groupKey));
        if (current && *current == groupText)
            return false;
        if (current)
            PELK_TRY(SyncSchema::clear(db));
        if (discarding) {
            PELK_TRY_ASSIGN(auto cards, CardRepository::cards(db));
            const std::vector<Uuid> dropped = discarding(cards);
            // In batches: SQLite takes at most 32,766 bound parameters.
            constexpr std::size_t batch = 500;
            // 1,200 dropped cards, for example, go in three statements of 500, 500 and 200 ids.
            for (std::size_t start = 0; start < dropped.size(); start += batch) {
                const std::size_t end = std::min(dropped.size(), start + batch);
                std::string sql = "DELETE FROM card WHERE id IN (";
                Arguments ids;
                for (std::size_t i = start; i < end; ++i) {
                    sql += i == start ? "?" : ",?";
                    // Card rows are matched by uppercase id, whereas register rows use lowercase.
                    ids.emplace_back(dropped[i].upper());
                }
                sql += ")";
                PELK_TRY(db.executeWith(sql, ids));
            }
        }
        PELK_TRY(SyncSchema::enable(db));
        if (founding)
            PELK_TRY(SyncSql::setFlag(db, SyncSchema::foundingKey));
        // setEpoch below also records the lineage and is given no group for it, so the group row
        // is written first.
        PELK_TRY(SyncSql::upsertMeta(db, SyncSchema::groupKey, groupText));
        if (founding) {
            PELK_TRY(setEpoch(db, std::nullopt));
        } else {
            // A lineage naming this same group means the drawer has belonged to it before. Its old
            // epoch is taken up again, and the present field texts are set aside so that
            // keepJoinReplaced can later tell which ones the join replaced. For a group not known
            // from the lineage, no epoch is set here.
            PELK_TRY_ASSIGN(auto lineage, readLineage(db));
            if (lineage && lineage->group == group) {
                PELK_TRY(setEpoch(db, lineage->epoch));
                PELK_TRY(keepJoinValues(db));
            }
        }
        return current.has_value();
    });
}

Result<std::optional<SyncDatabase::Lineage>> SyncDatabase::lineage()
{
    return read([&](Database& db) { return readLineage(db); });
}

// A stored epoch row counts as known even when it is "0", meaning no epoch. Without the row, the
// second member follows the seeded flag instead.
Result<SyncDatabase::Epoch> SyncDatabase::epoch()
{
    return read([&](Database& db) -> Result<Epoch> {
        PELK_TRY_ASSIGN(auto text, SyncSql::meta(db, SyncSchema::epochKey));
        if (text)
            return Epoch{*text == "0" ? std::nullopt : SyncStamp::parseToken(*text), true};
        PELK_TRY_ASSIGN(bool seeded, SyncSql::hasMeta(db, SyncSchema::seededKey));
        return Epoch{std::nullopt, seeded};
    });
}

// Stores "0" for no epoch, the form that epoch() and parseLineage read back. The lineage is
// recorded in the same call, so the two don't drift apart; change the epoch through here, not by
// writing its row directly.
Status SyncDatabase::setEpoch(Database& db, const std::optional<SyncStamp>& epoch)
{
    if (epoch)
        PELK_TRY(SyncSql::refuseUnrealClock(epoch->hlc));
    PELK_TRY(SyncSql::upsertMeta(db, SyncSchema::epochKey, epoch ? epoch->token() : "0"));
    return SyncSchema::recordLineage(db);
}

Status SyncDatabase::setEpoch(const std::optional<SyncStamp>& epoch)
{
    // Checked here as well so that an unusable clock is refused before a write is opened.
    if (epoch)
        PELK_TRY(SyncSql::refuseUnrealClock(epoch->hlc));
    return write([&](Database& db) { return setEpoch(db, epoch); });
}

// Starts the group's registers afresh under a new epoch. All steps share one write, and their
// order matters: old state is cleared first, then the group and epoch are stored, then the content
// is seeded with the epoch's clock.
Status SyncDatabase::beginGeneration(const SyncStamp& epoch, const Uuid& group)
{
    PELK_TRY(SyncSql::refuseUnrealClock(epoch.hlc));
    return write([&](Database& db) -> Status {
        PELK_TRY(SyncSchema::clear(db));
        PELK_TRY(SyncSchema::enable(db));
        // A plain INSERT relies on clear having removed the earlier row: meta keys are unique, so
        // a leftover group row would make this fail.
        PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES (?, ?)", SyncSchema::groupKey, group.lower()));
        PELK_TRY(setEpoch(db, epoch));
        PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES (?, '1')", SyncSchema::epochSnapshotKey));
        PELK_TRY(SyncSchema::seed(db, epoch.hlc.rawValue()));
        // Brings the clock up to at least the epoch, and leaves it alone if it is already ahead.
        return raiseClock(db, epoch.hlc);
    });
}

Result<bool> SyncDatabase::needsEpochSnapshot()
{
    return read([&](Database& db) { return SyncSql::hasMeta(db, SyncSchema::epochSnapshotKey); });
}

Status SyncDatabase::clearEpochSnapshot()
{
    return write([&](Database& db) { return SyncSql::deleteMeta(db, SyncSchema::epochSnapshotKey); });
}

// --- Restore marks and notices ---

Status SyncDatabase::markRestore(Database& db, const SyncStamp& epoch, Date backupCreated)
{
    // The mark is two rows, written on the caller's connection. restoreMark goes by the epoch row;
    // the backup time only adds to it.
    PELK_TRY(SyncSql::refuseUnrealClock(epoch.hlc));
    PELK_TRY(SyncSql::upsertMeta(db, SyncSchema::restoreEpochKey, epoch.token()));
    return SyncSql::upsertMeta(db, SyncSchema::restoreBackupKey, std::to_string(SyncSql::millis(backupCreated)));
}

// A missing or unreadable epoch token means there is no mark. A missing or unreadable backup time
// doesn't void the mark; it is returned without that time.
Result<std::optional<SyncDatabase::RestoreMark>> SyncDatabase::restoreMark()
{
    return read([&](Database& db) -> Result<std::optional<RestoreMark>> {
        PELK_TRY_ASSIGN(auto token, SyncSql::meta(db, SyncSchema::restoreEpochKey));
        if (!token)
            return std::optional<RestoreMark>();
        auto stamp = SyncStamp::parseToken(*token);
        if (!stamp)
            return std::optional<RestoreMark>();
        PELK_TRY_ASSIGN(auto backup, SyncSql::meta(db, SyncSchema::restoreBackupKey));
        return std::optional<RestoreMark>(
            RestoreMark{*stamp, backup ? VaultSchema::parseDecimal(*backup) : std::nullopt});
    });
}

// Updates only an existing mark, so it can't create one after clearRestoreMark. The backup time
// stays as it was.
Status SyncDatabase::moveRestoreMark(const SyncStamp& epoch)
{
    PELK_TRY(SyncSql::refuseUnrealClock(epoch.hlc));
    return write([&](Database& db) {
        return db.execute("UPDATE meta SET value = ? WHERE key = ?", epoch.token(), SyncSchema::restoreEpochKey);
    });
}

Status SyncDatabase::clearRestoreMark()
{
    return write([&](Database& db) {
        return db.execute("DELETE FROM meta WHERE key IN (?, ?)", SyncSchema::restoreEpochKey,
                          SyncSchema::restoreBackupKey);
    });
}

// The text is a stamp token, optionally followed by a bar and the backup time in milliseconds.
// Without a bar the whole text is taken as the token, and the notice has no backup time.
Result<std::optional<SyncRestoreNotice>> SyncDatabase::restoredNotice()
{
    return read([&](Database& db) -> Result<std::optional<SyncRestoreNotice>> {
        PELK_TRY_ASSIGN(auto text, SyncSql::meta(db, SyncSchema::restoredKey));
        if (!text)
            return std::optional<SyncRestoreNotice>();
        const std::string_view all = *text;
        const auto bar = all.find('|');
        auto stamp = SyncStamp::parseToken(all.substr(0, bar));
        if (!stamp)
            return std::optional<SyncRestoreNotice>();
        SyncRestoreNotice notice{*stamp, 0, std::nullopt};
        if (bar != std::string_view::npos) {
            if (auto ms = VaultSchema::parseDecimal(all.substr(bar + 1)))
                notice.backupCreated = Date::fromMillis(*ms);
        }
        return std::optional<SyncRestoreNotice>(notice);
    });
}

Status SyncDatabase::clearRestoredNotice()
{
    return write([&](Database& db) { return SyncSql::deleteMeta(db, SyncSchema::restoredKey); });
}

// --- Unreadable files ---

std::map<std::string, Date> SyncDatabase::unreadableSince(const Uuid& group)
{
    // The record is used whole or not at all: a failed read, malformed JSON, another group's
    // record or a single time that isn't an integer gives an empty map. Callers can't tell these
    // cases from having no unreadable files.
    auto text = read([&](Database& db) { return SyncSql::meta(db, SyncSchema::unreadableKey); });
    if (!text.ok() || !*text)
        return {};
    auto json = parseJson(**text);
    if (!json.ok() || !json->is_object())
        return {};
    const Json& record = *json;
    auto g = record.find("group");
    auto since = record.find("since");
    if (g == record.end() || !g->is_string() || since == record.end() || !since->is_object())
        return {};
    auto recordGroup = Uuid::parse(g->get<std::string>());
    if (!recordGroup || *recordGroup != group)
        return {};
    std::map<std::string, Date> out;
    for (auto it = since->begin(); it != since->end(); ++it) {
        if (!it->is_number_integer())
            return {};
        out[it.key()] = Date::fromMillis(it->get<std::int64_t>());
    }
    return out;
}

// Replaces the whole record, so names missing from the map are forgotten. An empty map deletes the
// row, which unreadableSince reads as empty too.
Status SyncDatabase::setUnreadableSince(const std::map<std::string, Date>& since, const Uuid& group)
{
    return write([&](Database& db) -> Status {
        if (since.empty())
            return SyncSql::deleteMeta(db, SyncSchema::unreadableKey);
        Json map = Json::object();
        for (const auto& [name, date] : since)
            map[name] = SyncSql::millis(date);
        Json record = {{"group", group.upper()}, {"since", std::move(map)}};
        return SyncSql::upsertMeta(db, SyncSchema::unreadableKey, dumpJson(record));
    });
}

// --- Flags and clock ---

Result<bool> SyncDatabase::isEnabled()
{
    return read([&](Database& db) { return SyncSchema::isEnabled(db); });
}

Status SyncDatabase::enable()
{
    return write([&](Database& db) { return SyncSchema::enable(db); });
}

Result<bool> SyncDatabase::isSeeded()
{
    return read([&](Database& db) { return SyncSql::hasMeta(db, SyncSchema::seededKey); });
}

Result<SyncHLC> SyncDatabase::clock()
{
    return read([&](Database& db) -> Result<SyncHLC> {
        PELK_TRY_ASSIGN(auto value,
                        db.scalarInt64("SELECT CAST(value AS INTEGER) FROM meta WHERE key = ?", SyncSchema::clockKey));
        // A drawer without a clock row reads as clock 0.
        return SyncHLC(static_cast<std::uint64_t>(value.value_or(0)));
    });
}

Status SyncDatabase::noteArrivedBlobs()
{
    return write([&](Database& db) {
        // The revision is kept as text, so it is cast to add one and cast back: "41" becomes "42".
        return db.execute("UPDATE meta SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT) WHERE key = 'revision'");
    });
}

Status SyncDatabase::disable()
{
    return write([&](Database& db) { return SyncSchema::clear(db); });
}

// --- Local field texts kept across a join ---

Status SyncDatabase::keepJoinValues(Database& db)
{
    // Builds a JSON array of [id, name, value] string triples, two per field. Appending an empty
    // string to json_quote makes its result plain text; otherwise SQLite would nest it as JSON
    // instead of a string, and keepJoinReplaced accepts only strings. Ids are lowered to match the
    // register rows.
    PELK_TRY_ASSIGN(auto text,
                    db.scalarText("SELECT json_group_array(json_array(lower(id), name, value)) FROM (\n"
                                  "    SELECT id, 'name' AS name, json_quote(name) || '' AS value FROM field\n"
                                  "    UNION ALL SELECT id, 'value', json_quote(value) || '' FROM field)"));
    return SyncSql::upsertMeta(db, SyncSchema::joinLocalKey, text.value_or("[]"));
}

// Compares the texts set aside by keepJoinValues with the registers as they stand now, and files
// each one that differs in syncOverwritten. Returns the number of rows added, or 0 if nothing was
// set aside.
Result<std::int64_t> SyncDatabase::keepJoinReplaced(Database& db, Date now)
{
    PELK_TRY_ASSIGN(auto text, SyncSql::meta(db, SyncSchema::joinLocalKey));
    if (!text)
        return std::int64_t{0};
    // Deleted before it is parsed, so the list is used once and an unreadable one doesn't stay
    // behind.
    PELK_TRY(SyncSql::deleteMeta(db, SyncSchema::joinLocalKey));
    std::vector<std::vector<std::string>> triples;
    if (auto json = parseJson(*text); json.ok() && json->is_array()) {
        for (const Json& inner : *json) {
            if (!inner.is_array()) {
                // One malformed member voids the whole list, including the triples already read. A
                // list of strings with the wrong length is milder: the loop below skips just that
                // one.
                triples.clear();
                break;
            }
            std::vector<std::string> texts;
            bool allText = true;
            for (const Json& item : inner) {
                if (!item.is_string()) {
                    allText = false;
                    break;
                }
                texts.push_back(item.get<std::string>());
            }
            if (!allText) {
                triples.clear();
                break;
            }
            triples.push_back(std::move(texts));
        }
    }
    std::int64_t total = 0;
    PELK_TRY_ASSIGN(
        Statement current,
        db.prepare("SELECT value, device FROM syncRegister WHERE entity = 'field' AND id = ? AND name = ?"));
    // If an overwritten value is already held for the same field and name, that one stays and the
    // new one is skipped.
    PELK_TRY_ASSIGN(Statement insert,
                    db.prepare("INSERT INTO syncOverwritten (entity, id, name, value, overwrittenAt, byDevice)\n"
                               "VALUES ('field', ?, ?, ?, ?, ?)\nON CONFLICT(entity, id, name) DO NOTHING"));
    for (const auto& t : triples) {
        if (t.size() != 3)
            continue;
        std::optional<std::string> value;
        std::optional<std::string> device;
        PELK_TRY(current.query(t[0], t[1], [&](Row& row) {
            value = row.text(0);
            device = row.optionalText(1);
        }));
        // Skips a field that has no register, or whose register names no device, as there would be
        // nothing to record in byDevice.
        if (!value || !device)
            continue;
        // Compares decoded values, so two different encodings of the same text don't count as a
        // replacement. A value that can't be decoded on either side is skipped.
        auto old = decode(t[2]);
        auto now2 = decode(*value);
        if (!old.ok() || !now2.ok() || *old == *now2)
            continue;
        PELK_TRY(insert.execute(t[0], t[1], t[2], SyncSql::millis(now), *device));
        // Adds 0 when the insert met an existing row, so the total counts only values newly kept.
        total += db.changes();
    }
    return total;
}

} // namespace pelk
