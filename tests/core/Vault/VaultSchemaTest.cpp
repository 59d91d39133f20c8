/*
 * Checks the vault's database schema: what the baseline migration creates, how the revision
 * counter moves, and which databases and migration plans are refused. The database tests open an
 * encrypted queue in a temporary folder, migrate it or fill it with raw SQL, and read the result
 * back through SQLite's own catalogue and the meta table. The compatibility check has to run
 * before anything is migrated, so it is also held to leaving the file's bytes alone. The remaining
 * tests need no database and cover error texts, plan validation, timestamps and number parsing.
 */
#include "core/Vault/VaultSchema.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Vault/SyncSchema.h"
#include "core/Vault/VaultTimestamp.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestSupport.h"

namespace vaultSchemaTest {

using namespace pelk;
using pelk::test::TempDir;

namespace {

// Opens with a fixed 32-byte key, so a database can be opened again at the same path. A failure is
// reported here and gives a null pointer, which is why callers assert on the queue before using
// it.
std::shared_ptr<DatabaseQueue> openQueue(const std::filesystem::path& path)
{
    auto queue = DatabaseQueue::open(path, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 3))));
    EXPECT_TRUE(queue.ok()) << queue.error().description();
    return queue.ok() ? queue.value() : nullptr;
}

// Returns -1 for a failed read, a missing row or a NULL. No count is negative, so such a result
// cannot pass for an expected one.
std::int64_t count(DatabaseQueue& queue, const std::string& sql)
{
    auto n = queue.read([&](Database& db) { return db.scalarInt64(sql); });
    EXPECT_TRUE(n.ok()) << n.error().description();
    return n.ok() ? n.value().value_or(-1) : -1;
}

std::string metaValue(DatabaseQueue& queue, const std::string& key)
{
    auto v = queue.read([&](Database& db) { return db.scalarText("SELECT value FROM meta WHERE key = ?", key); });
    return v.ok() && v.value() ? *v.value() : "<none>";
}

struct Column {
    std::string name, type;
    bool notNull;
    std::string defaultValue;
    // The column's place in the primary key, counted from 1, or 0 when it is not part of it. In
    // cardAlias, cardId has 1 and alias has 2, so the two form the key together.
    int pk;
    friend bool operator==(const Column&, const Column&) = default;
};

std::vector<Column> columns(DatabaseQueue& queue, const std::string& table)
{
    std::vector<Column> out;
    EXPECT_OK(queue.read([&](Database& db) {
        // notnull is an SQLite keyword and has to be quoted to be read as a column name. The
        // default comes back as SQL text, which is why the expected values hold "0" and not a
        // number.
        return db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", table, [&](Row& r) {
            out.push_back({r.text(0), r.text(1), r.boolean(2), r.text(3), static_cast<int>(r.int64(4))});
        });
    }));
    return out;
}

} // namespace

TEST(VaultSchemaTest, BaselineCreatesTheLayoutAndStampsLast)
{
    TempDir dir;
    auto queue = openQueue(dir / "vault.sqlite");
    ASSERT_TRUE(queue);
    // The fraction shows how the creation time is stored: 1700000000.1234 seconds are
    // 1700000000123.4 milliseconds, which round to the 1700000000123 expected below.
    test::ManualClock clock(Date{1700000000.1234});
    const auto plan = VaultSchema::Plan::current(pelk::test::sharedClock(clock));
    ASSERT_OK(plan.migrator.migrate(*queue));

    // NOT NULL on id is worth checking by itself, since SQLite accepts NULL in a primary key that
    // is not an INTEGER one unless the column forbids it.
    const std::vector<Column> card = {{"id", "TEXT", true, "", 1},
                                      {"title", "TEXT", true, "", 0},
                                      {"subtitle", "TEXT", false, "", 0},
                                      {"isFavorite", "BOOLEAN", true, "0", 0},
                                      {"favoritePosition", "INTEGER", false, "", 0},
                                      {"position", "INTEGER", true, "", 0},
                                      {"createdAt", "INTEGER", true, "", 0},
                                      {"updatedAt", "INTEGER", true, "", 0},
                                      {"deletedAt", "INTEGER", false, "", 0}};
    EXPECT_EQ(columns(*queue, "card"), card);
    EXPECT_EQ(columns(*queue, "cardAlias"), (std::vector<Column>{{"cardId", "TEXT", true, "", 1},
                                                                 {"alias", "TEXT", true, "", 2},
                                                                 {"position", "INTEGER", true, "", 0}}));
    EXPECT_EQ(columns(*queue, "fieldUsage"), (std::vector<Column>{{"fieldId", "TEXT", true, "", 1},
                                                                  {"count", "INTEGER", true, "0", 0},
                                                                  {"lastUsed", "INTEGER", true, "", 0}}));
    EXPECT_EQ(columns(*queue, "field").size(), 13u);
    EXPECT_EQ(columns(*queue, "attachment").size(), 12u);
    // The index relies on the declared column order, so inserting a column ahead of wrappedKey
    // makes this fail even if the column itself is unchanged.
    EXPECT_EQ(columns(*queue, "attachment")[6], (Column{"wrappedKey", "BLOB", true, "", 0}));

    // Every reference is to card(id) (fieldUsage: field(id)), cascading on delete only.
    EXPECT_EQ(count(*queue,
                    "SELECT count(*) FROM pragma_foreign_key_list('cardAlias') WHERE \"table\" = 'card' AND "
                    "\"from\" = 'cardId' AND \"to\" = 'id' AND on_delete = 'CASCADE' AND on_update = 'NO ACTION'"),
              1);
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM pragma_foreign_key_list('field')"), 1);
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM pragma_foreign_key_list('attachment') WHERE on_delete = 'CASCADE'"),
              1);
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM pragma_foreign_key_list('fieldUsage') WHERE \"table\" = 'field'"), 1);
    EXPECT_EQ(count(*queue,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                    "('index_card_on_deletedAt', 'field_on_cardId', 'attachment_on_cardId', 'syncRegister_unsent')"),
              4);
    // GLOB takes the underscore literally, whereas LIKE would let it match any character.
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'revision_*'"),
              15);
    EXPECT_EQ(count(*queue,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'revision_cardAlias_insert'"),
              1);
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'sync_*'"), 29);
    EXPECT_EQ(
        count(*queue, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%WITHOUT ROWID%' OR sql LIKE '%STRICT%'"),
        3); // only the sync tables

    EXPECT_EQ(metaValue(*queue, "created"), "1700000000123");
    // The rows the baseline writes to meta do not count as revisions, so a new vault starts at 0.
    EXPECT_EQ(metaValue(*queue, "revision"), "0");
    EXPECT_EQ(metaValue(*queue, "schema_version"), "1");
    EXPECT_EQ(metaValue(*queue, "syncHLC"), "0");
    EXPECT_EQ(count(*queue, "SELECT count(*) FROM pelk_migrations WHERE identifier = 'schema1'"), 1);
    EXPECT_EQ(VaultSchema::revisionTriggerName("cardAlias", "INSERT"), "revision_cardAlias_insert");
}

TEST(VaultSchemaTest, FailedBaselineLeavesAnEmptyDatabase)
{
    TempDir dir;
    auto queue = openQueue(dir / "vault.sqlite");
    ASSERT_TRUE(queue);
    // A table in the way makes a late step of the baseline fail.
    ASSERT_OK(queue->write([](Database& db) { return db.execute("CREATE TABLE syncCursor (x)"); }));
    // Creating syncCursor fails because the name is taken. What the baseline made before that
    // point has to be rolled back with it.
    ASSERT_FALSE(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue).ok());
    ASSERT_OK(queue->write([](Database& db) { return db.execute("DROP TABLE syncCursor"); }));
    // With allowEmpty set, no version means a database without tables of its own. A table left
    // over from the failed run would give missingVersion instead, so this proves the rollback. The
    // second migration then has to succeed from the start.
    auto version = VaultSchema::checkCompatibility(*queue, true);
    ASSERT_OK(version);
    EXPECT_EQ(version.value(), std::nullopt);
    ASSERT_OK(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue));
    EXPECT_EQ(metaValue(*queue, "schema_version"), "1");
}

TEST(VaultSchemaTest, RevisionCountsContentRowChangesOnly)
{
    TempDir dir;
    auto queue = openQueue(dir / "vault.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue));
    ASSERT_OK(queue->write([](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO card (id, title, position, createdAt, updatedAt) VALUES ('C', 'A', 0, 1, 1)"));
        return db.execute("UPDATE card SET title = 'B' WHERE id = 'C'");
    }));
    // One for the insert and one for the update, counted from 0.
    EXPECT_EQ(metaValue(*queue, "revision"), "2");
    // Writes to meta and to the sync tables are bookkeeping, not content, and must leave the
    // counter at 2.
    ASSERT_OK(queue->write([](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO meta (key, value) VALUES ('seeded', '1')"));
        PELK_TRY(
            db.execute("INSERT INTO syncRegister (entity, id, name, value, hlc) VALUES ('card', 'c', 'x', '1', 1)"));
        return db.execute("INSERT INTO syncCursor (device, seq) VALUES ('d', 1)");
    }));
    EXPECT_EQ(metaValue(*queue, "revision"), "2");
    // One per row, cascades included: the card, its alias and its field.
    ASSERT_OK(queue->write([](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO cardAlias (cardId, alias, position) VALUES ('C', 'x', 0)"));
        PELK_TRY(db.execute("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
                            "VALUES ('F', 'C', 'n', 'v', 'text', 0, 1, 1)"));
        // Two inserts take the counter from 2 to 4, and the delete adds three more for the card,
        // its alias and its field, giving 7. The two child rows go through the cascade, so this
        // also depends on foreign keys being enforced.
        return db.execute("DELETE FROM card");
    }));
    EXPECT_EQ(metaValue(*queue, "revision"), "7");
    // The counter is raised by arithmetic but has to stay stored as text, like the other values in
    // meta.
    EXPECT_EQ(count(*queue, "SELECT typeof(value) = 'text' FROM meta WHERE key = 'revision'"), 1);
}

TEST(VaultSchemaTest, CompatibilityCheckRefusesWhatThisBuildMustNotTouch)
{
    struct Case {
        const char* name;
        const char* setup; // run on a fresh database; empty for none
        // Whether a database without any content passes. It makes no difference once a version
        // marker exists, as the "plus sign" case shows.
        bool allowEmpty;
        std::optional<VaultSchemaError::Code> error;
        // The version expected on success. None, together with no error, means the database was
        // accepted as empty.
        std::optional<std::int64_t> version;
        std::int64_t found = 0;
    };
    const char* meta = "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);";
    // The shape counts, not just the name: an empty table of this form still passes for a fresh
    // database, while one with an extra column, or a view of the same name, is treated as foreign
    // content.
    const char* record = "CREATE TABLE pelk_migrations (identifier TEXT NOT NULL PRIMARY KEY);";
    // Takes strings by value so that two literals or char pointers can be joined, which + cannot
    // do on bare pointers.
    auto with = [](std::string a, std::string b) { return a + b; };
    // Several cases sit right at a limit. 9223372036854775808 is one more than a signed 64-bit
    // integer holds, so it is unreadable rather than too new. "+1" is read as 1. The "development
    // name" case has the current version 1 but a migration called v3, and must be refused as too
    // old, so the version number alone does not settle the matter.
    const std::vector<std::pair<Case, std::string>> cases = {
        {{"fresh file", "", true, std::nullopt, std::nullopt}, ""},
        {{"fresh file, marker required", "", false, VaultSchemaError::Code::missingVersion, std::nullopt}, ""},
        {{"empty record table", "", true, std::nullopt, std::nullopt}, record},
        {{"own table without marker", "", true, VaultSchemaError::Code::missingVersion, std::nullopt},
         "CREATE TABLE x (y);"},
        {{"record row without meta", "", true, VaultSchemaError::Code::missingVersion, std::nullopt},
         with(record, "INSERT INTO pelk_migrations VALUES ('schema1');")},
        {{"record table of another shape", "", true, VaultSchemaError::Code::missingVersion, std::nullopt},
         "CREATE TABLE pelk_migrations (identifier TEXT NOT NULL PRIMARY KEY, extra);"},
        {{"view named like the record", "", true, VaultSchemaError::Code::missingVersion, std::nullopt},
         "CREATE VIEW pelk_migrations AS SELECT 1;"},
        {{"empty version", "", true, VaultSchemaError::Code::unreadableVersion, std::nullopt},
         with(meta, "INSERT INTO meta VALUES ('schema_version', '');")},
        {{"leading space", "", true, VaultSchemaError::Code::unreadableVersion, std::nullopt},
         with(meta, "INSERT INTO meta VALUES ('schema_version', ' 1');")},
        {{"lone sign", "", true, VaultSchemaError::Code::unreadableVersion, std::nullopt},
         with(meta, "INSERT INTO meta VALUES ('schema_version', '-');")},
        {{"beyond 64 bits", "", true, VaultSchemaError::Code::unreadableVersion, std::nullopt},
         with(meta, "INSERT INTO meta VALUES ('schema_version', '9223372036854775808');")},
        {{"plus sign", "", false, std::nullopt, 1}, with(meta, "INSERT INTO meta VALUES ('schema_version', '+1');")},
        {{"version 0", "", true, VaultSchemaError::Code::tooOld, std::nullopt, 0},
         with(meta, "INSERT INTO meta VALUES ('schema_version', '0');")},
        {{"development name", "", true, VaultSchemaError::Code::tooOld, std::nullopt, 1},
         with(with(meta, record),
              "INSERT INTO meta VALUES ('schema_version', '1'); INSERT INTO pelk_migrations VALUES ('v3');")},
        {{"newer", "", true, VaultSchemaError::Code::tooNew, std::nullopt, 2},
         with(meta, "INSERT INTO meta VALUES ('schema_version', '2');")},
    };
    for (const auto& [c, setup] : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "vault.sqlite";
        auto queue = openQueue(path);
        ASSERT_TRUE(queue);
        // The init-capture gives the lambda an ordinary reference; before C++20 a structured
        // binding could not be captured by its plain name.
        if (!setup.empty())
            ASSERT_OK(queue->write([&setup = setup](Database& db) { return db.execute(setup); }));
        // Moves the setup's pages from the write-ahead log into the main file and cuts the log to
        // zero bytes. Without it, the snapshot would miss the setup and the log's size would say
        // nothing about the check. SQLite refuses a checkpoint inside an open transaction, so it
        // must not be moved into one.
        ASSERT_OK(queue->inDatabase([](Database& db) { return db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); }));
        const std::string before = test::readFile(path);

        auto result = VaultSchema::checkCompatibility(*queue, c.allowEmpty);
        if (c.error) {
            ASSERT_FALSE(result.ok());
            ASSERT_TRUE(result.error().is<VaultSchemaError>(*c.error)) << result.error().description();
            const auto* e = result.error().as<VaultSchemaError>();
            // The two version errors carry numbers: what was found and the newest version
            // understood, which is 1. The other codes have none to compare.
            if (*c.error == VaultSchemaError::Code::tooOld || *c.error == VaultSchemaError::Code::tooNew) {
                EXPECT_EQ(e->found, c.found);
                EXPECT_EQ(e->supported, 1);
            }
        } else {
            ASSERT_OK(result);
            EXPECT_EQ(result.value(), c.version);
        }
        // Only read: neither the file nor its log changed.
        EXPECT_EQ(test::readFile(path), before);
        EXPECT_EQ(std::filesystem::file_size(dir / "vault.sqlite-wal"), 0u);
    }
}

TEST(VaultSchemaTest, ErrorDescriptionsAreExact)
{
    // The escapes are the UTF-8 bytes of a dash. A hex escape runs on as long as hex digits
    // follow, so the character after it matters when this text is edited: a space or a "v" ends
    // it, while an "a" would be swallowed.
    EXPECT_EQ(VaultSchemaError::tooNew(2, 1).description(),
              "this vault was written by a newer version of pelk (schema 2; this build understands 1). Update pelk to "
              "open it \xE2\x80\x94 nothing has been changed, and an older build cannot safely read or write it.");
    EXPECT_EQ(VaultSchemaError::tooOld(0, 1).description(),
              "this vault uses a development format from before this release (schema 0; this build reads schema 1 and "
              "later). Open it with the old build, export a portable archive, and import it with this build.");
    // Of the two spaces before the 1, the first belongs to the message and the second to the
    // stored value, which is quoted unchanged.
    EXPECT_EQ(VaultSchemaError::unreadableVersion(" 1").description(),
              "the vault's schema_version is not a number:  1");
    EXPECT_EQ(VaultSchemaError::invalidMigrationName("v2").description(),
              "invalid migration name v2; append schema<version>, never reuse development v1\xE2\x80\x93v5");
    EXPECT_EQ(VaultSchemaError::missingVersion().description(),
              "the database has no valid pelk format marker; it cannot be opened or restored");
}

TEST(VaultSchemaTest, PlanValidationFollowsTheNamingRule)
{
    // Builds a plan whose migrations do nothing, since validation looks at names and order.
    // Registering a repeated or malformed name has to go through, so that it is validate() that
    // refuses it.
    auto plan = [](std::int64_t current, std::vector<std::string> names) {
        VaultSchema::Plan p;
        p.currentVersion = current;
        for (auto& n : names)
            p.migrator.registerMigration(n, [](Database&) { return success(); });
        return p;
    };
    struct Case {
        const char* name;
        VaultSchema::Plan plan;
        // The text the error must carry: the first offending name, or a phrase for what is absent.
        // None means the plan is valid.
        std::optional<std::string> invalid;
    };
    // A plan starts with schema1, its numbers rise, and it ends exactly at the current version.
    // Gaps are allowed, so schema1 and schema3 are fine for version 3, but for version 2 schema3
    // goes too far, and schema1 alone stops short. Names are held to a stricter form than
    // parseDecimal: it would read 02 and +2 as 2, yet schema02 and schema+2 are refused, so one
    // version cannot go by two names.
    std::vector<Case> cases;
    cases.push_back({"current", VaultSchema::Plan::current(pelk::test::systemClock()), std::nullopt});
    cases.push_back({"skipping a number", plan(3, {"schema1", "schema3"}), std::nullopt});
    cases.push_back({"no schema2", plan(2, {"schema1"}), "missing schema2"});
    cases.push_back({"starts at schema2", plan(2, {"schema2"}), "missing baseline"});
    cases.push_back({"empty", plan(1, {}), "missing baseline"});
    cases.push_back({"version 0", plan(0, {"schema1"}), "missing baseline"});
    cases.push_back({"repeated", plan(2, {"schema1", "schema2", "schema2"}), "schema2"});
    cases.push_back({"leading zero", plan(2, {"schema1", "schema02"}), "schema02"});
    cases.push_back({"plus sign", plan(2, {"schema1", "schema+2"}), "schema+2"});
    cases.push_back({"development name", plan(2, {"schema1", "v2"}), "v2"});
    cases.push_back({"beyond current", plan(2, {"schema1", "schema3"}), "schema3"});
    cases.push_back({"going back", plan(3, {"schema1", "schema3", "schema2"}), "schema2"});
    cases.push_back({"no number", plan(2, {"schema1", "schema"}), "schema"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status s = c.plan.validate();
        if (!c.invalid) {
            EXPECT_OK(s);
            continue;
        }
        ASSERT_FALSE(s.ok());
        ASSERT_TRUE(s.error().is<VaultSchemaError>(VaultSchemaError::Code::invalidMigrationName));
        EXPECT_EQ(s.error().as<VaultSchemaError>()->text, *c.invalid);
    }
}

TEST(VaultSchemaTest, TimestampsAreRoundedMilliseconds)
{
    EXPECT_EQ(VaultTimestamp::date(1500).secondsSince1970, 1.5);
    EXPECT_EQ(VaultTimestamp::milliseconds(VaultTimestamp::date(1500)), 1500);
    // 62.5 ms and -62.5 ms are exact in binary: halves go away from zero.
    EXPECT_EQ(VaultTimestamp::milliseconds(Date{0.0625}), 63);
    EXPECT_EQ(VaultTimestamp::milliseconds(Date{-0.0625}), -63);
    // -0.001 seconds has no exact binary form, so multiplying back may not land on -1 exactly.
    // Rounding restores it, where cutting off the fraction could give 0.
    EXPECT_EQ(VaultTimestamp::milliseconds(VaultTimestamp::date(-1)), -1);
}

TEST(VaultSchemaTest, ParseDecimalAcceptsOnlyPlainSignedIntegers)
{
    // The lowest value has no positive counterpart in 64 bits, so a parser that reads the digits
    // first and negates afterwards would overflow here. The same digits without the sign are
    // refused below.
    EXPECT_EQ(VaultSchema::parseDecimal("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(VaultSchema::parseDecimal("+007"), 7);
    // The whole text has to be a number: a trailing space, a hex prefix or an exponent makes it
    // invalid, instead of the leading digits being taken as they are by strtoll.
    for (const char* bad : {"", "+", "1 ", "0x1", "1e3", "9223372036854775808", "--1"})
        EXPECT_EQ(VaultSchema::parseDecimal(bad), std::nullopt) << bad;
}

} // namespace vaultSchemaTest
