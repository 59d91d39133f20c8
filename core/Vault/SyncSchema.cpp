/*
 * Builds the SQL with which the database itself records local changes as rows of syncRegister, and
 * runs it at set-up, first publication and switch-off. The list in entities() drives three things
 * that have to agree: the generated triggers, the names from triggerNames() and the rows written
 * by seed(). A trigger first moves the clock in meta forward with tick(), then upserts its
 * registers through mark(), which reads that clock back and leaves device NULL, the sign of an
 * unsent row. migrate() has to run before seed() and clear(), which use its tables; enable(), also
 * called by seed(), lets the triggers capture.
 */
#include "core/Vault/SyncSchema.h"

#include "core/Database/Database.h"

namespace pelk::SyncSchema {

namespace {

// Ties a table column to the register name it is published under. The two differ only for
// deletedAt, whose register is trashedAt, so triggers are named after column and registers after
// name.
struct Captured {
    const char* column;
    const char* name;
    Kind kind;
};

struct Entity {
    const char* table;
    const char* entity;
    const char* terminal; // the register a deletion leaves behind
    std::vector<Captured> columns;
};

// The captured properties, in their order; the triggers are generated from it.
const std::vector<Entity>& entities()
{
    // Adding a column here adds a trigger, a trigger name and a seed pass at once, but a database
    // that has already been migrated does not gain the trigger by itself.
    static const std::vector<Entity> list = {
        {"card",
         "card",
         "purged",
         {{"title", "title", Kind::plain},
          {"subtitle", "subtitle", Kind::plain},
          {"isFavorite", "isFavorite", Kind::flag},
          {"deletedAt", "trashedAt", Kind::number}}},
        {"field",
         "field",
         "deleted",
         {{"cardId", "cardId", Kind::reference},
          {"name", "name", Kind::plain},
          {"value", "value", Kind::plain},
          {"type", "type", Kind::plain},
          {"isSensitive", "isSensitive", Kind::flag},
          {"isFavorite", "isFavorite", Kind::flag},
          {"sourceAttachmentId", "sourceAttachmentId", Kind::reference}}},
        {"attachment",
         "attachment",
         "deleted",
         {{"cardId", "cardId", Kind::reference},
          {"title", "title", Kind::plain},
          {"fileName", "fileName", Kind::plain},
          {"contentType", "contentType", Kind::plain},
          {"byteSize", "byteSize", Kind::number}}},
    };
    return list;
}

// Writes one upsert. entity and name are put between quotes here, while id, value and condition
// are spliced in as SQL expressions, so a literal id has to bring its own quotes, as 'vault' does.
// A false condition makes the SELECT yield no row, so nothing is inserted or updated. The update
// leaves the sent columns alone and sets device back to NULL, which makes a register that was
// already sent unsent again.
std::string mark(std::string_view entity, std::string_view id, std::string_view name, std::string_view value,
                 std::string_view condition = "1")
{
    std::string s = "INSERT INTO syncRegister (entity, id, name, value, hlc, device) SELECT '";
    s += entity;
    s += "', ";
    s += id;
    s += ", '";
    s += name;
    s += "', ";
    s += value;
    s += ", ";
    s += clockRead();
    s += ", NULL WHERE ";
    s += condition;
    s += " ON CONFLICT (entity, id, name) DO UPDATE SET value = excluded.value, hlc = excluded.hlc, device = NULL;";
    return s;
}

// The conditions are joined with AND without brackets, so one containing OR would need its own.
// tick() comes before the body because the marks read the clock: all registers of one firing then
// share one new hlc.
std::string trigger(const std::string& name, std::string_view timing, std::string_view table,
                    const std::vector<std::string>& conditions, const std::vector<std::string>& body)
{
    std::string s = "CREATE TRIGGER " + name + " " + std::string(timing) + " ON " + std::string(table) + " WHEN "
                    + activeCondition();
    for (const std::string& c : conditions)
        s += " AND " + c;
    s += "\nBEGIN\n" + tick() + "\n";
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (i)
            s += "\n";
        s += body[i];
    }
    s += "\nEND";
    return s;
}

std::string triggerName(std::string_view table, std::string_view suffix)
{
    return "sync_" + std::string(table) + "_" + std::string(suffix);
}

// UPDATE OF fires when the column is merely named in the SET list, so the values are compared too.
// IS NOT also works with NULL: going from NULL to 'a' counts as a change, where != would give NULL
// and the trigger would stay silent.
std::string changed(std::string_view column)
{
    return "OLD." + std::string(column) + " IS NOT NEW." + std::string(column);
}

// Ids are lowercased here as in seed() and the deletion block, so that one row has one register
// key whatever the case of its stored id.
std::string columnMark(const Entity& e, const Captured& c)
{
    return mark(e.entity, "lower(NEW.id)", c.name, json(c.kind, "NEW." + std::string(c.column)));
}

// The order is a register of the card, not of the field or attachment that moved. Its value is
// only the placeholder 'null'; the mark says that the order changed, not what it is now.
std::string itemOrderMark(std::string_view cardId)
{
    return mark("card", "lower(" + std::string(cardId) + ")", "itemOrder", "'null'");
}
// There is one favourite order for cards and fields together, so both kinds upsert the same
// register under the id 'vault'.
std::string favoriteOrderMark(std::string_view condition = "1")
{
    return mark("vault", "'vault'", "favoriteOrder", "'null'", condition);
}

// createdAt is captured here and by seed() only; it has no update trigger, so a later change to
// that column is not recorded.
std::vector<std::string> insertionBlock(const Entity& e)
{
    std::vector<std::string> body;
    for (const Captured& c : e.columns)
        body.push_back(columnMark(e, c));
    body.push_back(mark(e.entity, "lower(NEW.id)", "createdAt", "json_quote(NEW.createdAt)"));
    return body;
}

// Leaves a deleted row with a single register, the terminal one. The first DELETE spares that
// name, so a terminal register that already exists is updated by the mark and keeps its sent
// columns. OLD is used throughout because a delete trigger has no NEW row.
std::vector<std::string> deletionBlock(const Entity& e)
{
    return {
        "DELETE FROM syncRegister WHERE entity = '" + std::string(e.entity) + "' AND id = lower(OLD.id) AND name != '"
            + e.terminal + "';",
        "DELETE FROM syncOverwritten WHERE entity = '" + std::string(e.entity) + "' AND id = lower(OLD.id);",
        mark(e.entity, "lower(OLD.id)", e.terminal, "'true'"),
        countErasure(),
    };
}

struct Trigger {
    std::string name;
    std::string sql;
};

// The 29 triggers in creation order.
std::vector<Trigger> buildTriggers()
{
    std::vector<Trigger> out;
    auto add = [&](std::string name, std::string_view timing, std::string_view table,
                   std::vector<std::string> conditions, std::vector<std::string> body) {
        // The SQL is built before the push because the next line moves name away.
        std::string sql = trigger(name, timing, table, conditions, body);
        out.push_back({std::move(name), std::move(sql)});
    };
    for (const Entity& e : entities()) {
        const std::string table = e.table;
        std::vector<std::string> insertion = insertionBlock(e);
        if (table == "card") {
            insertion.push_back(mark("card", "lower(NEW.id)", "aliases", "'null'"));
            // A row inserted without a favourite position does not alter the favourite order, so
            // the condition keeps that register from becoming unsent for nothing.
            insertion.push_back(favoriteOrderMark("NEW.favoritePosition IS NOT NULL"));
        } else if (table == "field") {
            insertion.push_back(itemOrderMark("NEW.cardId"));
            insertion.push_back(favoriteOrderMark("NEW.favoritePosition IS NOT NULL"));
        } else {
            insertion.push_back(itemOrderMark("NEW.cardId"));
            // contentKey and blobDigest are marked at insertion and by seed(); no update trigger
            // touches them.
            insertion.push_back(mark("attachment", "lower(NEW.id)", "contentKey", "'null'"));
            insertion.push_back(mark("attachment", "lower(NEW.id)", "blobDigest", "'null'"));
        }
        add(triggerName(table, "insert"), "AFTER INSERT", table, {}, insertion);
        add(triggerName(table, "delete"), "AFTER DELETE", table, {}, deletionBlock(e));
        for (const Captured& c : e.columns) {
            std::vector<std::string> body{columnMark(e, c)};
            // Moving an item changes the order of two cards. A field going from card a to card b
            // marks the field's cardId and the itemOrder of both a and b, all with the same clock
            // value.
            if (std::string_view(c.column) == "cardId") {
                body.push_back(itemOrderMark("OLD.cardId"));
                body.push_back(itemOrderMark("NEW.cardId"));
            }
            add(triggerName(table, c.column), "AFTER UPDATE OF " + std::string(c.column), table, {changed(c.column)},
                body);
        }
    }
    // The whole card order is one register, so moving ten cards ticks the clock ten times but
    // leaves one unsent row.
    add("sync_card_position", "AFTER UPDATE OF position", "card", {changed("position")},
        {mark("vault", "'vault'", "cardOrder", "'null'")});
    add("sync_card_favoritePosition", "AFTER UPDATE OF favoritePosition", "card", {changed("favoritePosition")},
        {favoriteOrderMark()});
    add("sync_field_favoritePosition", "AFTER UPDATE OF favoritePosition", "field", {changed("favoritePosition")},
        {favoriteOrderMark()});
    // NEW.cardId is enough here, since a change of card is handled by the cardId trigger, which
    // marks both sides.
    add("sync_field_position", "AFTER UPDATE OF position", "field", {changed("position")},
        {itemOrderMark("NEW.cardId")});
    add("sync_attachment_position", "AFTER UPDATE OF position", "attachment", {changed("position")},
        {itemOrderMark("NEW.cardId")});
    add("sync_cardAlias_insert", "AFTER INSERT", "cardAlias", {},
        {mark("card", "lower(NEW.cardId)", "aliases", "'null'")});
    // When a card goes, its aliases go by cascade after the card row: no
    // "aliases" register is wanted for a card that no longer exists.
    add("sync_cardAlias_delete", "AFTER DELETE", "cardAlias", {"EXISTS (SELECT 1 FROM card WHERE id = OLD.cardId)"},
        {mark("card", "lower(OLD.cardId)", "aliases", "'null'")});
    return out;
}

const std::vector<Trigger>& triggers()
{
    static const std::vector<Trigger> list = buildTriggers();
    return list;
}

// The upserts in mark() and the INSERT OR IGNORE in seed() both depend on this primary key. value
// may be NOT NULL even though columns can be NULL, because json() turns a NULL into the text null.
const char* const syncRegisterTable = "CREATE TABLE syncRegister (\n"
                                      "    entity TEXT NOT NULL,\n"
                                      "    id TEXT NOT NULL,\n"
                                      "    name TEXT NOT NULL,\n"
                                      "    value TEXT NOT NULL,\n"
                                      "    hlc INTEGER NOT NULL,\n"
                                      "    device TEXT,\n"
                                      "    sentValue TEXT,\n"
                                      "    sentHlc INTEGER,\n"
                                      "    sentDevice TEXT,\n"
                                      "    PRIMARY KEY (entity, id, name)\n"
                                      ") WITHOUT ROWID";

// A partial index: it holds only rows whose device is NULL, so finding what is unsent does not
// mean reading the whole register table.
const char* const unsentIndex = "CREATE INDEX syncRegister_unsent ON syncRegister(entity) WHERE device IS NULL";

const char* const syncCursorTable = "CREATE TABLE syncCursor (\n"
                                    "    device TEXT NOT NULL PRIMARY KEY,\n"
                                    "    seq INTEGER NOT NULL,\n"
                                    "    snapshot INTEGER NOT NULL DEFAULT 0\n"
                                    ") WITHOUT ROWID";

// The key is that of a register, so at most one overwritten value is kept for each register.
const char* const syncOverwrittenTable = "CREATE TABLE syncOverwritten (\n"
                                         "    entity TEXT NOT NULL,\n"
                                         "    id TEXT NOT NULL,\n"
                                         "    name TEXT NOT NULL,\n"
                                         "    value TEXT NOT NULL,\n"
                                         "    overwrittenAt INTEGER NOT NULL,\n"
                                         "    byDevice TEXT NOT NULL,\n"
                                         "    PRIMARY KEY (entity, id, name)\n"
                                         ") WITHOUT ROWID";

} // namespace

// Triggers and seed() share this expression, so both write a row the same way. A plain Bob becomes
// "Bob" with its quotes, a reference AB12 becomes "ab12", and a flag of NULL, 1 or 0 becomes null,
// true or false. A NULL in the other kinds comes out as the text null, not as an SQL NULL.
std::string json(Kind kind, std::string_view column)
{
    const std::string c(column);
    switch (kind) {
    case Kind::plain:
    case Kind::number:
        return "json_quote(" + c + ")";
    case Kind::reference:
        return "json_quote(lower(" + c + "))";
    case Kind::flag:
        return "CASE WHEN " + c + " IS NULL THEN 'null' WHEN " + c + " THEN 'true' ELSE 'false' END";
    }
    return "NULL";
}

// Takes the larger of the old value plus one and the time in milliseconds times 65536, so the
// clock rises even when the system time stands still or goes back. At 1000 ms a clock of 0 becomes
// 65536000, and a second tick in the same millisecond gives 65536001. This is an UPDATE only:
// without the row from migrate() it does nothing.
const std::string& tick()
{
    static const std::string sql = "UPDATE meta SET value = CAST(max(CAST(value AS INTEGER) + 1, "
                                   "CAST(unixepoch('subsec') * 1000 AS INTEGER) * 65536) AS TEXT) "
                                   "WHERE key = 'syncHLC';";
    return sql;
}

// Bracketed so that it can stand as a value inside another statement. The cast is needed because
// meta holds the clock as text. Without the clock row it yields NULL, which the hlc column
// refuses.
const std::string& clockRead()
{
    static const std::string sql = "(SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'syncHLC')";
    return sql;
}

// Only the presence of the keys counts, not their values: setting syncEnabled to '0' would not
// stop capture, deleting it does.
const std::string& activeCondition()
{
    static const std::string sql = "EXISTS (SELECT 1 FROM meta WHERE key = 'syncEnabled') AND "
                                   "NOT EXISTS (SELECT 1 FROM meta WHERE key = 'syncApplying')";
    return sql;
}

const std::string& countErasure()
{
    static const std::string sql = "INSERT INTO meta (key, value) VALUES ('syncErased', '1') "
                                   "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT);";
    return sql;
}

// These are exactly the names that the triggers and seed() write with the placeholder 'null'. A
// new placeholder register belongs in this set as well.
const std::set<std::string>& derived()
{
    static const std::set<std::string> names = {"cardOrder", "favoriteOrder", "itemOrder",
                                                "aliases",   "contentKey",    "blobDigest"};
    return names;
}

const std::vector<std::string>& triggerNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entity& e : entities()) {
            out.push_back(triggerName(e.table, "insert"));
            out.push_back(triggerName(e.table, "delete"));
            for (const Captured& c : e.columns)
                out.push_back(triggerName(e.table, c.column));
        }
        // These names repeat the add() calls that buildTriggers() writes out by hand, so a trigger
        // added there has to be added here too. The two field names stand in the other order
        // there; match triggers by name, not by index.
        for (const char* n :
             {"sync_card_position", "sync_card_favoritePosition", "sync_field_position", "sync_field_favoritePosition",
              "sync_attachment_position", "sync_cardAlias_insert", "sync_cardAlias_delete"})
            out.emplace_back(n);
        return out;
    }();
    return names;
}

// meta and the four tables carrying triggers have to exist already. A failing statement ends the
// function at once, and it is the caller's transaction that takes back the earlier ones.
Status migrate(Database& db)
{
    PELK_TRY(db.execute(syncRegisterTable));
    PELK_TRY(db.execute(unsentIndex));
    PELK_TRY(db.execute(syncCursorTable));
    PELK_TRY(db.execute(syncOverwrittenTable));
    // tick() can only update, so the clock row has to be there before the first capture.
    PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES ('" + std::string(clockKey)
                        + "', '0') ON CONFLICT(key) DO NOTHING"));
    for (const Trigger& t : triggers())
        PELK_TRY(db.execute(t.sql));
    return success();
}

Status enable(Database& db)
{
    return db.execute("INSERT INTO meta (key, value) VALUES (?, '1') ON CONFLICT(key) DO NOTHING", enabledKey);
}

Result<bool> isEnabled(Database& db)
{
    PELK_TRY_ASSIGN(auto exists, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM meta WHERE key = ?)", enabledKey));
    return exists.value_or(0) != 0;
}

Status seed(Database& db, std::optional<std::uint64_t> clock)
{
    const char* const setFlag = "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO NOTHING";
    // The flags use DO NOTHING, so a repeated seed keeps an epoch that is already recorded. The
    // epoch is written before recordLineage(), which needs both group and epoch to produce a row.
    PELK_TRY(enable(db));
    PELK_TRY(db.execute(setFlag, seededKey, "1"));
    PELK_TRY(db.execute(setFlag, epochKey, "0"));
    PELK_TRY(recordLineage(db));
    PELK_TRY(db.execute(tick()));
    // hlc is a piece of SQL, not a number: either a literal or the clock subquery. It stays "0"
    // when no clock is given and the drawer is not a founding one.
    std::string hlc = "0";
    if (clock) {
        // Stored signed, as every clock column is.
        hlc = std::to_string(static_cast<std::int64_t>(*clock));
    } else {
        PELK_TRY_ASSIGN(auto founding, db.scalarInt64("SELECT EXISTS (SELECT 1 FROM meta WHERE key = ?)", foundingKey));
        if (founding.value_or(0) != 0)
            hlc = clockRead();
    }
    // Deleted only after it was read above, so the founding choice applies to one seed.
    PELK_TRY(db.execute("DELETE FROM meta WHERE key = ?", foundingKey));

    // In key order, so each statement walks the register table once rather
    // than landing all over it.
    auto insert = [&](std::string_view entity, std::string_view id, std::string_view name, const std::string& value,
                      std::string_view source) {
        // OR IGNORE leaves an existing register with its value and clock. ORDER BY 2 sorts by the
        // second selected column, the id. Nothing filters the source rows, so cards in the trash
        // are published too, with their trashedAt.
        return db.execute("INSERT OR IGNORE INTO syncRegister (entity, id, name, value, hlc, device)\nSELECT '"
                          + std::string(entity) + "', " + std::string(id) + ", '" + std::string(name) + "', " + value
                          + ", " + hlc + ", NULL FROM " + std::string(source) + " ORDER BY 2");
    };
    for (const Entity& e : entities()) {
        for (const Captured& c : e.columns)
            PELK_TRY(insert(e.entity, "lower(id)", c.name, json(c.kind, c.column), e.table));
        PELK_TRY(insert(e.entity, "lower(id)", "createdAt", "json_quote(createdAt)", e.table));
    }
    PELK_TRY(insert("card", "lower(id)", "aliases", "'null'", "card"));
    PELK_TRY(insert("card", "lower(id)", "itemOrder", "'null'", "card"));
    PELK_TRY(insert("attachment", "lower(id)", "contentKey", "'null'", "attachment"));
    PELK_TRY(insert("attachment", "lower(id)", "blobDigest", "'null'", "attachment"));
    // The source (SELECT 1) has one row and so yields exactly one register, even when there are no
    // cards.
    PELK_TRY(insert("vault", "'vault'", "cardOrder", "'null'", "(SELECT 1)"));
    PELK_TRY(insert("vault", "'vault'", "favoriteOrder", "'null'", "(SELECT 1)"));
    return success();
}

// Joins the two meta rows, so if either is missing the SELECT is empty and an earlier lineage
// stays. Group g1 with epoch 0 gives g1/0.
Status recordLineage(Database& db)
{
    return db.execute("INSERT INTO meta (key, value)\n"
                      "SELECT ?, g.value || '/' || e.value FROM meta g, meta e WHERE g.key = ? AND e.key = ?\n"
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                      lineageKey, groupKey, epochKey);
}

// No transaction is opened here; a failure part-way leaves the earlier deletions in place unless
// the caller holds one.
Status clear(Database& db)
{
    for (std::string_view key : {enabledKey, seededKey, applyingKey, erasedKey, groupKey, foundingKey, epochKey,
                                 epochSnapshotKey, restoredKey, joinLocalKey, sentClocksKey, readMarkKey, groupFileKey})
        PELK_TRY(db.execute("DELETE FROM meta WHERE key = ?", key));
    PELK_TRY(db.execute("DELETE FROM syncRegister"));
    PELK_TRY(db.execute("DELETE FROM syncCursor"));
    // Reset instead of deleted, because tick() needs the row when sync is turned on again.
    PELK_TRY(db.execute("UPDATE meta SET value = '0' WHERE key = ?", clockKey));
    PELK_TRY(db.execute("DELETE FROM syncOverwritten"));
    return success();
}

} // namespace pelk::SyncSchema
