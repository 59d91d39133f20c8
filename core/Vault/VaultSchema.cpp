/*
 * Defines the drawer database's first layout and decides whether a given database may be opened at
 * all. A new database is built by the migration that `migrator` registers, which runs
 * `createBaseline` and ends by writing the `schema_version` row in `meta`. `checkCompatibility`
 * later reads that row, together with the migration record table, and turns it into a version, an
 * empty result or a `VaultSchemaError`. `Plan::validate` checks migration names against the plan's
 * version without touching a database. Both checks rely on `parseDecimal`, so stored versions and
 * migration names are read by the same number rules.
 */
#include "core/Vault/VaultSchema.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Vault/SyncSchema.h"
#include "core/Vault/VaultTimestamp.h"

#include <array>
#include <charconv>

namespace pelk {

// `supported` is the lowest version accepted here, whereas in `tooNew` it is the highest;
// `description` words its two messages accordingly.
VaultSchemaError VaultSchemaError::tooOld(std::int64_t found, std::int64_t supported)
{
    VaultSchemaError e(Code::tooOld);
    e.found = found;
    e.supported = supported;
    return e;
}

VaultSchemaError VaultSchemaError::tooNew(std::int64_t found, std::int64_t supported)
{
    VaultSchemaError e(Code::tooNew);
    e.found = found;
    e.supported = supported;
    return e;
}

VaultSchemaError VaultSchemaError::unreadableVersion(std::string text)
{
    VaultSchemaError e(Code::unreadableVersion);
    e.text = std::move(text);
    return e;
}

// The argument is either the offending migration name or a phrase such as "missing schema2";
// `description` puts both into the same sentence.
VaultSchemaError VaultSchemaError::invalidMigrationName(std::string nameOrReason)
{
    VaultSchemaError e(Code::invalidMigrationName);
    e.text = std::move(nameOrReason);
    return e;
}

std::string VaultSchemaError::description() const
{
    switch (code) {
    case Code::tooOld:
        return "this vault uses a development format from before this release (schema " + std::to_string(found)
               + "; this build reads schema " + std::to_string(supported)
               + " and later). Open it with the old build, export a portable archive, and import it with this build.";
    case Code::tooNew:
        return "this vault was written by a newer version of pelk (schema " + std::to_string(found)
               + "; this build understands " + std::to_string(supported)
               + "). Update pelk to open it \u2014 nothing has been changed, and an older build cannot safely read or "
                 "write it.";
    case Code::unreadableVersion:
        return "the vault's schema_version is not a number: " + text;
    case Code::invalidMigrationName:
        return "invalid migration name " + text + "; append schema<version>, never reuse development v1\u2013v5";
    case Code::missingVersion:
        return "the database has no valid pelk format marker; it cannot be opened or restored";
    }
    // Reached only if `code` holds a value outside the enumeration; the switch has no default.
    return "schema error";
}

namespace VaultSchema {

namespace {

// The tail of each trigger statement, appended right after the table name. `value` is a TEXT
// column, so the counter is cast to an integer, raised by one and stored as text again. SQLite
// triggers run per row: a statement that changes three rows raises the revision by 3.
const char* const revisionBody =
    "\nBEGIN\n    UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'revision';\nEND";

// The content tables and `meta`, in creation order; indexes follow their table.
const std::array<const char*, 9> baselineTables = {
    "CREATE TABLE card (\n"
    "    id TEXT NOT NULL PRIMARY KEY,\n"
    "    title TEXT NOT NULL,\n"
    "    subtitle TEXT,\n"
    "    isFavorite BOOLEAN NOT NULL DEFAULT 0,\n"
    "    favoritePosition INTEGER,\n"
    "    position INTEGER NOT NULL,\n"
    "    createdAt INTEGER NOT NULL,\n"
    "    updatedAt INTEGER NOT NULL,\n"
    "    deletedAt INTEGER\n"
    ")",
    "CREATE INDEX index_card_on_deletedAt ON card(deletedAt)",
    "CREATE TABLE cardAlias (\n"
    "    cardId TEXT NOT NULL REFERENCES card(id) ON DELETE CASCADE,\n"
    "    alias TEXT NOT NULL,\n"
    "    position INTEGER NOT NULL,\n"
    "    PRIMARY KEY (cardId, alias)\n"
    ")",
    "CREATE TABLE field (\n"
    "    id TEXT NOT NULL PRIMARY KEY,\n"
    "    cardId TEXT NOT NULL REFERENCES card(id) ON DELETE CASCADE,\n"
    "    name TEXT NOT NULL,\n"
    "    value TEXT NOT NULL,\n"
    "    type TEXT NOT NULL,\n"
    "    isSensitive BOOLEAN NOT NULL DEFAULT 0,\n"
    "    isFavorite BOOLEAN NOT NULL DEFAULT 0,\n"
    "    favoritePosition INTEGER,\n"
    "    sourceAttachmentId TEXT,\n"
    "    position INTEGER NOT NULL,\n"
    "    createdAt INTEGER NOT NULL,\n"
    "    updatedAt INTEGER NOT NULL,\n"
    "    deletedAt INTEGER\n"
    ")",
    "CREATE INDEX field_on_cardId ON field(cardId)",
    "CREATE TABLE attachment (\n"
    "    id TEXT NOT NULL PRIMARY KEY,\n"
    "    cardId TEXT NOT NULL REFERENCES card(id) ON DELETE CASCADE,\n"
    "    title TEXT NOT NULL,\n"
    "    fileName TEXT NOT NULL,\n"
    "    contentType TEXT NOT NULL,\n"
    "    byteSize INTEGER NOT NULL,\n"
    "    wrappedKey BLOB NOT NULL,\n"
    "    blobDigest BLOB,\n"
    "    position INTEGER NOT NULL,\n"
    "    createdAt INTEGER NOT NULL,\n"
    "    updatedAt INTEGER NOT NULL,\n"
    "    deletedAt INTEGER\n"
    ")",
    "CREATE INDEX attachment_on_cardId ON attachment(cardId)",
    "CREATE TABLE fieldUsage (\n"
    "    fieldId TEXT NOT NULL PRIMARY KEY REFERENCES field(id) ON DELETE CASCADE,\n"
    "    count INTEGER NOT NULL DEFAULT 0,\n"
    "    lastUsed INTEGER NOT NULL\n"
    ")",
    "CREATE TABLE meta (\n"
    "    key TEXT NOT NULL PRIMARY KEY,\n"
    "    value TEXT NOT NULL\n"
    ")",
};

// Folds only A to Z and so does not depend on the locale. SQLite keeps a declared column type as
// it was spelled, so "text" and "TEXT" have to compare equal.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

const std::string& recordTable()
{
    static const std::string name(DatabaseMigrator::recordTable);
    return name;
}

// Counts tables only: a view or index with this name gives false.
Result<bool> tableExists(Database& db, const std::string& name)
{
    PELK_TRY_ASSIGN(auto n,
                    db.scalarInt64("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", name));
    return n.value_or(0) > 0;
}

// Nothing but the engine's own objects and the migration record.
Result<bool> isEmpty(Database& db)
{
    // GLOB takes the underscore literally, where LIKE would let it match any character. Indexes,
    // triggers and views count as content too. The record table is left out here, so a caller must
    // judge it separately with `isPristineRecord`.
    PELK_TRY_ASSIGN(auto n,
                    db.scalarInt64("SELECT count(*) FROM sqlite_master WHERE name NOT GLOB 'sqlite_*' AND name != ?",
                                   recordTable()));
    return n.value_or(0) == 0;
}

// No record table, or one shaped exactly as the migration layer makes it and
// holding no row.
Result<bool> isPristineRecord(Database& db)
{
    // Looks for the name under any object type first, so that a view or index using it is told
    // apart from no object at all and refused below.
    PELK_TRY_ASSIGN(auto objects, db.scalarInt64("SELECT count(*) FROM sqlite_master WHERE name = ?", recordTable()));
    if (objects.value_or(0) == 0)
        return true;
    PELK_TRY_ASSIGN(const bool isTable, tableExists(db, recordTable()));
    if (!isTable)
        return false;
    int columns = 0;
    bool shaped = false;
    // Runs once per column, and `shaped` keeps only the verdict on the last one. The result
    // therefore means something only together with the test that there is exactly one column.
    PELK_TRY(db.query("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", recordTable(), [&](Row& row) {
        ++columns;
        shaped = row.text(0) == "identifier" && equalsIgnoringAsciiCase(row.text(1), "TEXT") && row.int64(2) == 1
                 && row.int64(3) == 1;
    }));
    if (columns != 1 || !shaped)
        return false;
    // A table name cannot be a bound parameter, so it is joined into the text; it is a constant,
    // not input.
    PELK_TRY_ASSIGN(auto rows, db.scalarInt64("SELECT count(*) FROM " + recordTable()));
    return rows.value_or(0) == 0;
}

Result<bool> listsDevelopmentName(Database& db)
{
    // Selecting from a table that does not exist would be an error, whereas a database without the
    // record table simply lists no development name.
    PELK_TRY_ASSIGN(const bool exists, tableExists(db, recordTable()));
    if (!exists)
        return false;
    // The names repeat `developmentMigrationNames`; the two lists must stay the same.
    PELK_TRY_ASSIGN(auto n, db.scalarInt64("SELECT count(*) FROM " + recordTable()
                                           + " WHERE identifier IN ('v1', 'v2', 'v3', 'v4', 'v5')"));
    return n.value_or(0) > 0;
}

} // namespace

const std::set<std::string>& developmentMigrationNames()
{
    static const std::set<std::string> names = {"v1", "v2", "v3", "v4", "v5"};
    return names;
}

const std::vector<std::string>& revisionTables()
{
    static const std::vector<std::string> tables = {"card", "cardAlias", "field", "attachment", "fieldUsage"};
    return tables;
}

const std::vector<std::string>& bookkeepingTables()
{
    static const std::vector<std::string> tables = {"syncRegister", "syncCursor", "syncOverwritten"};
    return tables;
}

std::optional<std::int64_t> parseDecimal(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off because `std::from_chars` rejects a leading plus; only a minus is put
    // back. "+7" gives 7 and "007" also gives 7, while "" and "-" have no digits and give nothing.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Parsed with the sign so that the most negative value fits.
    const std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // Catches overflow: "9223372036854775808" is one above the largest value and gives nothing,
    // though every character is a digit.
    if (ec != std::errc() || end != signedText.data() + signedText.size())
        return std::nullopt;
    return value;
}

// Lowers the operation but leaves the table's case alone: "cardAlias" and "INSERT" give
// "revision_cardAlias_insert".
std::string revisionTriggerName(std::string_view table, std::string_view operation)
{
    std::string name = "revision_" + std::string(table) + "_";
    for (char c : operation)
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

Status stamp(Database& db, std::int64_t versionNumber)
{
    // Inserts the marker or overwrites an existing one, so it suits both a new database and a
    // later version change. It needs `meta` to exist, with `key` unique.
    return db.execute("INSERT INTO meta (key, value) VALUES ('schema_version', ?)\n"
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                      std::to_string(versionNumber));
}

Status createBaseline(Database& db, const Clock& clock)
{
    for (const char* sql : baselineTables)
        PELK_TRY(db.execute(sql));
    PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES ('created', ?)",
                        std::to_string(VaultTimestamp::milliseconds(clock.now()))));
    // The triggers only update this row. Without it their UPDATE would match nothing and the
    // revision would silently never count.
    PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES ('revision', '0')"));
    for (const std::string& table : revisionTables()) {
        // Five tables with three operations each make 15 triggers. The tables must exist by now,
        // since a trigger cannot be created on a missing one.
        for (const char* operation : {"INSERT", "UPDATE", "DELETE"}) {
            PELK_TRY(db.execute("CREATE TRIGGER " + revisionTriggerName(table, operation) + " AFTER " + operation
                                + " ON " + table + revisionBody));
        }
    }
    PELK_TRY(SyncSchema::migrate(db));
    return stamp(db, 1);
}

DatabaseMigrator migrator(std::shared_ptr<const Clock> clock)
{
    DatabaseMigrator m;
    // The clock is read when the migration runs, not when it is registered. The lambda shares
    // ownership of it and dereferences it, so it must not be null.
    m.registerMigration(std::string(baselineMigration),
                        [clock = std::move(clock)](Database& db) { return createBaseline(db, *clock); });
    return m;
}

Plan Plan::current(std::shared_ptr<const Clock> clock)
{
    return Plan{version, VaultSchema::migrator(std::move(clock))};
}

Status Plan::validate() const
{
    const auto& migrations = migrator.migrations();
    if (currentVersion < 1 || migrations.empty() || migrations.front().identifier != baselineMigration)
        return VaultSchemaError::invalidMigrationName("missing baseline");
    // The baseline counts as version 1, so the first name after it must carry at least 2.
    std::int64_t previous = 1;
    for (std::size_t i = 1; i < migrations.size(); ++i) {
        const std::string& name = migrations[i].identifier;
        const std::string_view prefix = "schema";
        bool valid = !developmentMigrationNames().contains(name) && name.starts_with(prefix);
        std::optional<std::int64_t> v;
        if (valid) {
            const std::string_view rest = std::string_view(name).substr(prefix.size());
            v = parseDecimal(rest);
            // Writing the number back and comparing refuses other spellings: "schema02" and
            // "schema+2" both parse to 2 but are not "schema2". Gaps are allowed: with
            // `currentVersion` 3, "schema1" followed by "schema3" passes.
            valid = v && "schema" + std::to_string(*v) == name && *v > previous && *v <= currentVersion;
        }
        if (!valid)
            return VaultSchemaError::invalidMigrationName(name);
        previous = *v;
    }
    // With `currentVersion` 2 and only the baseline registered, `previous` is still 1 and the plan
    // fails with "missing schema2". Raising the version therefore requires a migration of that
    // number.
    if (previous != currentVersion)
        return VaultSchemaError::invalidMigrationName("missing schema" + std::to_string(currentVersion));
    return success();
}

Result<std::optional<std::int64_t>> checkCompatibility(DatabaseQueue& queue, bool allowEmpty,
                                                       std::int64_t currentVersion)
{
    using Marker = std::optional<std::string>;
    PELK_TRY_ASSIGN(const Marker marker, queue.read([](Database& db) -> Result<Marker> {
        // A missing `meta` table is treated like a missing row, not as a query error; both lead to
        // the emptiness test below.
        PELK_TRY_ASSIGN(const bool hasMeta, tableExists(db, "meta"));
        if (!hasMeta)
            return Marker();
        Marker value;
        bool found = false;
        PELK_TRY(db.query("SELECT value FROM meta WHERE key = 'schema_version'", [&](Row& row) {
            // Only the first row counts, should a `meta` table without a unique key hold several.
            if (!found)
                value = row.text(0);
            found = true;
        }));
        return value;
    }));

    if (!marker) {
        PELK_TRY_ASSIGN(const bool empty, queue.read([](Database& db) -> Result<bool> {
            // `isEmpty` ignores the migration record and `isPristineRecord` looks at nothing else,
            // so both must hold. A record that already lists a migration, in a database without a
            // marker, is refused.
            PELK_TRY_ASSIGN(const bool nothing, isEmpty(db));
            if (!nothing)
                return false;
            return isPristineRecord(db);
        }));
        if (empty && allowEmpty)
            return std::optional<std::int64_t>();
        return VaultSchemaError::missingVersion();
    }

    const std::optional<std::int64_t> stored = parseDecimal(*marker);
    if (!stored)
        return VaultSchemaError::unreadableVersion(*marker);
    // Tested before the upper limit because development databases may carry higher numbers. A
    // stored 5 with "v5" in the record is reported as too old; without such a name it is too new
    // for version 1.
    PELK_TRY_ASSIGN(const bool development, queue.read([](Database& db) { return listsDevelopmentName(db); }));
    if (development || *stored < minimumSupportedVersion)
        return VaultSchemaError::tooOld(*stored, minimumSupportedVersion);
    if (*stored > currentVersion)
        return VaultSchemaError::tooNew(*stored, currentVersion);
    return std::optional<std::int64_t>(*stored);
}

} // namespace VaultSchema

} // namespace pelk
