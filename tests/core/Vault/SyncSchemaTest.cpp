/*
 * Exercises the database triggers that turn changes to cards and fields into rows of syncRegister.
 * Each test starts from a freshly migrated encrypted database, switches capture on through a row
 * in meta, runs plain SQL and reads back the registers. The triggers do the work inside those
 * statements, so the tests call no capture code themselves. Registers share one clock, kept in
 * meta under syncHLC, and the point at which a test enables capture decides which of its
 * statements leave a trace.
 */
#include "core/Vault/SyncSchema.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Vault/VaultSchema.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestSupport.h"

#include <map>

namespace syncSchemaTest {

using namespace pelk;
using pelk::test::TempDir;

namespace {

struct Register {
    std::string value;
    std::int64_t hlc;
    // True when the device column is NULL, which is how registers() tells a local change that has
    // not been sent.
    bool unsent;
};
using Registers = std::map<std::string, Register>; // "entity/id/name"

class SyncSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto q = DatabaseQueue::open(dir / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 5))));
        ASSERT_OK(q);
        queue = q.value();
        ASSERT_OK(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue));
    }

    // May hold several statements separated by semicolons. A failed ASSERT_OK leaves this helper
    // but not the calling test, so the test carries on after it.
    void run(const std::string& sql)
    {
        ASSERT_OK(queue->write([&](Database& db) { return db.execute(sql); }));
    }
    // Capture stays off until this row exists, so rows inserted before the call leave no
    // registers.
    void enable() { run("INSERT INTO meta (key, value) VALUES ('syncEnabled', '1')"); }
    // Empties the registers but leaves syncHLC in meta alone, so later changes still get higher
    // clocks.
    void clearRegisters() { run("DELETE FROM syncRegister"); }

    // The map sorts its keys, which lets tests compare names in a fixed order. Looking up a
    // missing key with [] adds an empty Register, so check size() or count() before such lookups.
    Registers registers()
    {
        Registers out;
        EXPECT_OK(queue->read([&](Database& db) {
            return db.query("SELECT entity, id, name, value, hlc, device FROM syncRegister", [&](Row& r) {
                out[r.text(0) + "/" + r.text(1) + "/" + r.text(2)] = {r.text(3), r.int64(4), r.isNull(5)};
            });
        }));
        return out;
    }
    std::string meta(const std::string& key)
    {
        auto v = queue->read([&](Database& db) { return db.scalarText("SELECT value FROM meta WHERE key = ?", key); });
        return v.ok() && v.value() ? *v.value() : "<none>";
    }

    // extra fills favoritePosition: NULL makes an ordinary card, "0" a favourite at position 0.
    // The texts are joined into the SQL unescaped, so ids must not hold quotes.
    static std::string insertCard(const std::string& id, const std::string& extra = "NULL")
    {
        return "INSERT INTO card (id, title, subtitle, position, favoritePosition, createdAt, updatedAt) VALUES ('" + id
               + "', 'A', NULL, 0, " + extra + ", 1000, 1000)";
    }
    static std::string insertField(const std::string& id, const std::string& card, int sensitive = 0)
    {
        // The attachment id is in upper case so that a test can see the register hold it in lower
        // case.
        return "INSERT INTO field (id, cardId, name, value, type, isSensitive, sourceAttachmentId, position, "
               "createdAt, "
               "updatedAt) VALUES ('"
               + id + "', '" + card + "', 'n', 'v', 'text', " + std::to_string(sensitive) + ", 'AB-CD', 0, 2000, 2000)";
    }

    // Declared before queue, so it is destroyed after it and the fixture lets go of the database
    // before the folder object ends.
    TempDir dir;
    std::shared_ptr<DatabaseQueue> queue;
};

// Rows use upper-case ids and registers lower-case ones, so each id contains a letter and has a
// lower-case twin below.
const std::string cardA = "0A000000-0000-0000-0000-00000000000A";
const std::string cardB = "0B000000-0000-0000-0000-00000000000B";
const std::string fieldF = "0F000000-0000-0000-0000-00000000000F";
const std::string lowerA = "0a000000-0000-0000-0000-00000000000a";
const std::string lowerB = "0b000000-0000-0000-0000-00000000000b";
const std::string lowerF = "0f000000-0000-0000-0000-00000000000f";

} // namespace

TEST_F(SyncSchemaTest, CreatesTablesAndTwentyNineNamedTriggers)
{
    std::vector<std::string> created;
    ASSERT_OK(queue->read([&](Database& db) {
        // In GLOB the underscore stands for itself, whereas LIKE would let it match any character.
        return db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'sync_*' ORDER BY name",
                        [&](Row& r) { created.push_back(r.text(0)); });
    }));
    auto expected = SyncSchema::triggerNames();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(created, expected);
    EXPECT_EQ(expected.size(), 29u);
    EXPECT_EQ(meta("syncHLC"), "0");
    // A second run fails: the tables belong to the one baseline migration.
    EXPECT_FALSE(queue->write([](Database& db) { return SyncSchema::migrate(db); }).ok());
}

TEST_F(SyncSchemaTest, CapturesNothingUntilEnabledOrWhileApplying)
{
    run(insertCard(cardA));
    EXPECT_TRUE(registers().empty());
    enable();
    run("INSERT INTO meta (key, value) VALUES ('syncApplying', '1')");
    // The card was inserted before capture was enabled, so this update is the first change that
    // could be caught. syncApplying has to hold it back, clock included.
    run("UPDATE card SET title = 'Z'");
    EXPECT_TRUE(registers().empty());
    EXPECT_EQ(meta("syncHLC"), "0");
}

TEST_F(SyncSchemaTest, InsertedCardBecomesUnsentRegistersWithOneClock)
{
    enable();
    run(insertCard(cardA));
    Registers r = registers();
    std::vector<std::string> names;
    for (auto& [key, reg] : r)
        names.push_back(key);
    // position and updatedAt are set by the insert too but get no register of their own.
    EXPECT_EQ(names, (std::vector<std::string>{"card/" + lowerA + "/aliases", "card/" + lowerA + "/createdAt",
                                               "card/" + lowerA + "/isFavorite", "card/" + lowerA + "/subtitle",
                                               "card/" + lowerA + "/title", "card/" + lowerA + "/trashedAt"}));
    // Register values are JSON text: a string keeps its quotes, SQL NULL becomes null, and a NULL
    // favoritePosition becomes isFavorite false.
    EXPECT_EQ(r["card/" + lowerA + "/title"].value, "\"A\"");
    EXPECT_EQ(r["card/" + lowerA + "/subtitle"].value, "null");
    EXPECT_EQ(r["card/" + lowerA + "/isFavorite"].value, "false");
    EXPECT_EQ(r["card/" + lowerA + "/createdAt"].value, "1000");
    EXPECT_EQ(r["card/" + lowerA + "/aliases"].value, "null");
    const std::int64_t clock = r.begin()->second.hlc;
    EXPECT_GT(clock, 0);
    for (auto& [key, reg] : r) {
        EXPECT_EQ(reg.hlc, clock) << key;
        EXPECT_TRUE(reg.unsent) << key;
    }
    EXPECT_EQ(std::to_string(clock), meta("syncHLC"));

    // A favourite marks the favourite order as well.
    run(insertCard(cardB, "0"));
    EXPECT_EQ(registers().count("vault/vault/favoriteOrder"), 1u);
}

TEST_F(SyncSchemaTest, UpdatesMarkOnlyRealChanges)
{
    enable();
    run(insertCard(cardA) + "; " + insertCard(cardB) + "; " + insertField(fieldF, cardA, 1));
    Registers r = registers();
    EXPECT_EQ(r["field/" + lowerF + "/isSensitive"].value, "true");
    EXPECT_EQ(r["field/" + lowerF + "/sourceAttachmentId"].value, "\"ab-cd\"");
    EXPECT_EQ(r["field/" + lowerF + "/cardId"].value, "\"" + lowerA + "\"");
    const std::string clockBefore = meta("syncHLC");

    clearRegisters();
    // Writes the title it already has and a new updatedAt. Neither counts as a change, so the
    // clock must not tick either.
    run("UPDATE card SET title = 'A', updatedAt = 5 WHERE id = '" + cardA + "'");
    EXPECT_TRUE(registers().empty());
    EXPECT_EQ(meta("syncHLC"), clockBefore);

    run("UPDATE field SET cardId = '" + cardB + "' WHERE id = '" + fieldF + "'");
    r = registers();
    // One for the field's cardId and one itemOrder for each of the two cards, the one it left and
    // the one it joined.
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r["field/" + lowerF + "/cardId"].value, "\"" + lowerB + "\"");
    EXPECT_EQ(r.count("card/" + lowerA + "/itemOrder"), 1u);
    EXPECT_EQ(r.count("card/" + lowerB + "/itemOrder"), 1u);
    EXPECT_GT(std::stoll(meta("syncHLC")), std::stoll(clockBefore));

    // A clock ahead of the wall clock still moves forward, by one.
    clearRegisters();
    // 2 to the power 62 leaves room in a signed 64-bit integer for the two ticks below. Each
    // UPDATE ticks once, giving ahead + 1 and then ahead + 2.
    const std::int64_t ahead = std::int64_t(1) << 62;
    run("UPDATE meta SET value = '" + std::to_string(ahead) + "' WHERE key = 'syncHLC'");
    run("UPDATE card SET title = 'X' WHERE id = '" + cardA + "'; UPDATE card SET subtitle = 'Y' WHERE id = '" + cardA
        + "'");
    r = registers();
    EXPECT_EQ(r["card/" + lowerA + "/title"].hlc, ahead + 1);
    EXPECT_EQ(r["card/" + lowerA + "/subtitle"].hlc, ahead + 2);
}

TEST_F(SyncSchemaTest, DeletionsLeaveTerminalRegistersAndCountErasures)
{
    // Seeded before capture is enabled, so the registers seen later come from the update and the
    // deletions.
    run(insertCard(cardA) + "; INSERT INTO cardAlias (cardId, alias, position) VALUES ('" + cardA + "', 'al', 0); "
        + insertField(fieldF, cardA) + "; " + insertField("0E000000-0000-0000-0000-00000000000E", cardA));
    enable();
    // An overwritten value kept for the field. Deleting the field has to remove it, or erased
    // content would stay in the database.
    run("INSERT INTO syncOverwritten VALUES ('field', '" + lowerF + "', 'value', '\"old\"', 1, 'dev')");
    // Creates a value register first, so the check below proves that the deletion takes it away
    // again.
    run("UPDATE field SET value = 'changed' WHERE id = '" + fieldF + "'");
    run("DELETE FROM field WHERE id = '" + fieldF + "'");
    Registers r = registers();
    EXPECT_EQ(r.count("field/" + lowerF + "/value"), 0u);
    EXPECT_EQ(r["field/" + lowerF + "/deleted"].value, "true");
    EXPECT_EQ(meta("syncErased"), "1");
    auto overwritten = queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM syncOverwritten"); });
    EXPECT_EQ(overwritten.value(), std::optional<std::int64_t>(0));

    clearRegisters();
    run("DELETE FROM card WHERE id = '" + cardA + "'");
    r = registers();
    EXPECT_EQ(r["card/" + lowerA + "/purged"].value, "true");
    // The second field was never deleted by name. It goes with its card and still gets its own
    // deleted register.
    EXPECT_EQ(r["field/0e000000-0000-0000-0000-00000000000e/deleted"].value, "true");
    EXPECT_EQ(r.count("card/" + lowerA + "/aliases"), 0u);
    // One from the first field, then two more when the card goes with its one remaining field.
    EXPECT_EQ(meta("syncErased"), "3");
}

} // namespace syncSchemaTest
