/*
 * Exercises upgrading a drawer's database one schema step at a time, with an encrypted copy and a
 * JSON receipt made before each step. VaultMigration::run() copies the database, writes a receipt,
 * runs the step and then marks the receipt succeeded. A new drawer gets its schema without a copy.
 * The tests build plans with made-up later versions, break the run at chosen points, and check
 * which copy, receipt and schema version are left. Failures around copies, steps and receipts come
 * back as VaultMigrationError, while refusals and missing version stamps come back as
 * VaultSchemaError.
 */
#include "core/Vault/VaultMigration.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/PreMigration.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

namespace vaultMigrationTest {

using namespace pelk;
using pelk::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The copies must open with this same key, so the tests that open them call this again.
SecretBytes drawerPassphrase() { return SecretBytes(Bytes(32, 0x5a)); }

// Later versions for tests: schemaV stamps V and adds table tV. `body` may
// replace or wrap one step.
using StepBody = std::function<Status(Database&, std::int64_t version)>;

// PELK_TRY returns early on an error, so a failed CREATE TABLE never stamps the version.
Status standardStep(Database& db, std::int64_t v)
{
    PELK_TRY(db.execute("CREATE TABLE t" + std::to_string(v) + " (x)"));
    return VaultSchema::stamp(db, v);
}

// Starts from the real plan and adds the steps from schema2 up to current, so planTo(3) adds two.
// planTo(0) adds none and leaves a version that does not fit the plan, which one test uses as an
// invalid plan.
VaultSchema::Plan planTo(std::int64_t current, StepBody body = standardStep)
{
    VaultSchema::Plan plan = VaultSchema::Plan::current(pelk::test::systemClock());
    plan.currentVersion = current;
    for (std::int64_t v = 2; v <= current; ++v)
        plan.migrator.registerMigration("schema" + std::to_string(v), [body, v](Database& db) { return body(db, v); });
    return plan;
}

// Each test starts with an open database that has no schema yet, so a test chooses between a new
// drawer and makeBaseline(). Tests with several cases call TearDown() and SetUp() themselves to
// start over.
class VaultMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist before the database file can be opened in it.
        fs::create_directories(drawer);
        auto q = DatabaseQueue::open(drawer / "vault.sqlite", DatabaseConfiguration::drawer(drawerPassphrase()));
        ASSERT_OK(q);
        queue = q.value();
    }
    // A drawer at version 1 with one card.
    void makeBaseline()
    {
        // Goes through run() itself. The drawer is new at this point, so no copy is made and
        // copies() still starts out empty.
        ASSERT_OK(VaultMigration::run(*queue, VaultSchema::Plan::current(pelk::test::systemClock()), options));
        // The title "kept" is what the tests later look for inside a copy, to show that it holds
        // the drawer's data.
        ASSERT_OK(queue->write([](Database& db) {
            return db.execute(
                "INSERT INTO card (id, title, position, createdAt, updatedAt) VALUES ('C', 'kept', 0, 1, 1)");
        }));
    }
    // Returns names of copies and receipts together. A missing folder gives an empty list, and
    // sorting is needed because directory_iterator promises no order.
    std::vector<std::string> copies() const
    {
        std::vector<std::string> names;
        if (!fs::exists(preMigration))
            return names;
        for (const auto& e : fs::directory_iterator(preMigration))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The receipt's name is the copy's full name with ".json" added, so "x.sqlite" has
    // "x.sqlite.json". A parse failure is recorded here and an empty Json is returned.
    Json receipt(const fs::path& copy) const
    {
        auto parsed = parseJson(test::readFile(fs::path(copy.string() + ".json")));
        EXPECT_TRUE(parsed.ok());
        return parsed.ok() ? parsed.value() : Json();
    }
    std::string version()
    {
        auto v = queue->read(
            [](Database& db) { return db.scalarText("SELECT value FROM meta WHERE key = 'schema_version'"); });
        return v.ok() && v.value() ? *v.value() : "<none>";
    }

    TempDir dir;
    // Built from dir, and preMigration is built from this, so the three must stay declared in this
    // order.
    fs::path drawer = dir / "pelk";
    fs::path preMigration = drawer / "pre-migration";
    std::shared_ptr<DatabaseQueue> queue;
    // The fraction .9 shows whether a time is cut or rounded: 1700000000 in a file name means cut,
    // 1700000001 would mean rounded.
    VaultMigration::Options options{Date{1700000000.9}, {}};
};

} // namespace

TEST_F(VaultMigrationTest, NewDrawerGetsItsSchemaWithoutACopy)
{
    auto result = VaultMigration::run(*queue, VaultSchema::Plan::current(pelk::test::systemClock()), options);
    ASSERT_OK(result);
    // Empty because the result names the last copy made, and none was needed.
    EXPECT_EQ(result.value(), std::nullopt);
    EXPECT_FALSE(fs::exists(preMigration));
    EXPECT_EQ(version(), "1");

    // Already current: nothing pending, nothing copied.
    result = VaultMigration::run(*queue, VaultSchema::Plan::current(pelk::test::systemClock()), options);
    ASSERT_OK(result);
    EXPECT_EQ(result.value(), std::nullopt);
    EXPECT_FALSE(fs::exists(preMigration));
}

TEST_F(VaultMigrationTest, EachPendingStepGetsAnEncryptedRecordedCopy)
{
    makeBaseline();
    auto result = VaultMigration::run(*queue, planTo(3), options);
    ASSERT_OK(result);
    EXPECT_EQ(version(), "3");

    const auto names = copies();
    // The drawer goes from version 1 to 3, so two steps are pending.
    ASSERT_EQ(names.size(), 4u); // two copies, two receipts
    std::vector<fs::path> made;
    for (const auto& n : names) {
        if (n.ends_with(".sqlite"))
            made.push_back(preMigration / n);
    }
    ASSERT_EQ(made.size(), 2u);
    // "schema1-" sorts before "schema2-", so index 0 is the copy made before the first step.
    std::sort(made.begin(), made.end());
    // Named with the version before the step and `now` truncated to whole seconds.
    EXPECT_TRUE(made[0].filename().string().starts_with("schema1-1700000000-"));
    EXPECT_TRUE(made[1].filename().string().starts_with("schema2-1700000000-"));
    // The prefix "schema1-1700000000-" is 19 characters long. The rest must differ, so that copies
    // made in the same second can be told apart.
    EXPECT_NE(made[0].filename().string().substr(19), made[1].filename().string().substr(19));
    // After several steps the caller gets the newest copy, the one made before the last step.
    EXPECT_EQ(result.value(), std::optional<fs::path>(made[1]));

    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].string());
        EXPECT_TRUE(VaultRetention::isMigrationCopyName(made[i].filename().string()));
        const Json r = receipt(made[i]);
        EXPECT_EQ(r["name"], made[i].filename().string());
        EXPECT_EQ(r["succeeded"], true);
        // The receipt keeps the fraction of a second that the file name drops.
        EXPECT_DOUBLE_EQ(r["created"].get<double>(), Date{1700000000.9}.toReference());
        struct stat st { };
        ASSERT_EQ(::stat(made[i].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // The copy is encrypted under the drawer's passphrase and holds the
        // drawer as it was before its step.
        EXPECT_NE(test::readFile(made[i]).substr(0, 15), "SQLite format 3");
        auto copy = Database::open(made[i], DatabaseConfiguration::drawer(drawerPassphrase()));
        ASSERT_OK(copy);
        // Copy 0 must say version 1 and copy 1 version 2, each the state before its own step.
        EXPECT_EQ(copy.value()->scalarText("SELECT value FROM meta WHERE key = 'schema_version'").value(),
                  std::optional<std::string>(std::to_string(i + 1)));
        EXPECT_EQ(copy.value()->scalarText("SELECT title FROM card").value(), std::optional<std::string>("kept"));
        // Opening without a key succeeds, and the failure shows at the first query that has to
        // read the file.
        auto withoutKey = Database::open(made[i]);
        ASSERT_OK(withoutKey);
        EXPECT_FALSE(withoutKey.value()->scalarInt64("SELECT count(*) FROM sqlite_master").ok());
    }
}

TEST_F(VaultMigrationTest, FailedSecondStepNamesItsCopy)
{
    makeBaseline();
    // Version 3 fails after its table and stamp are already written, so the rollback has real work
    // to undo.
    auto plan = planTo(3, [](Database& db, std::int64_t v) -> Status {
        PELK_TRY(standardStep(db, v));
        if (v == 3)
            return GenericError("step three broke");
        return success();
    });
    auto result = VaultMigration::run(*queue, plan, options);
    ASSERT_FALSE(result.ok());
    // as() gives null for another error type, so the check below must stop the test before the
    // pointer is used.
    const auto* e = result.error().as<VaultMigrationError>();
    ASSERT_NE(e, nullptr) << result.error().description();
    EXPECT_EQ(e->stage, VaultMigrationError::Stage::stepRolledBack);
    // The step to version 2 was committed before this one failed.
    EXPECT_TRUE(e->previousStepsCompleted);
    EXPECT_TRUE(e->backup.filename().string().starts_with("schema2-"));
    // The receipt is written with the copy, before the step runs, and stays at false when the step
    // fails.
    EXPECT_EQ(receipt(e->backup)["succeeded"], false);
    EXPECT_EQ(version(), "2"); // the failed step rolled back, the first stays
    EXPECT_EQ(e->preservedRestore, std::nullopt);
    EXPECT_TRUE(e->hadOriginalDrawer);
    EXPECT_EQ(result.error().description(), "the drawer upgrade failed: step three broke. Pre-upgrade database copy: "
                                                + e->backup.string() + ". The drawer was not opened.");
    // The first step did succeed, and the later failure must not change its receipt.
    for (const auto& n : copies()) {
        if (n.starts_with("schema1-") && n.ends_with(".sqlite")) {
            EXPECT_EQ(receipt(preMigration / n)["succeeded"], true);
        }
    }
}

// Checkpoints are named points in the copying at which the test can make run() fail. Each case
// lists what must be on disk and which version the drawer has afterwards.
TEST_F(VaultMigrationTest, FailingCheckpointStopsTheRunWhereItStands)
{
    struct Case {
        const char* checkpoint;
        int failAt; // which passing of that checkpoint fails (1-based)
        bool copyExists;
        bool receiptExists;
        bool previous;
        const char* versionAfter;
    };
    // Before the write there is neither copy nor receipt. From copy.beforeSync on the copy exists,
    // but its receipt does not yet. Failing on the second copy.beforeWrite means the step to
    // version 2 is already done, so the drawer stands at 2.
    const std::vector<Case> cases = {
        {"copy.beforeWrite", 1, false, false, false, "1"},
        {"copy.beforeWrite", 2, false, false, true, "2"},
        {"copy.beforeSync", 1, true, false, false, "1"},
        {"copy.synced", 1, true, false, false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkpoint) + " #" + std::to_string(c.failAt));
        // Starts each case on a new drawer within one test. The queue is dropped before the folder
        // is removed, so the old database is not left open on deleted files.
        TearDown();
        queue.reset();
        fs::remove_all(drawer);
        SetUp();
        makeBaseline();
        int passes = 0;
        std::vector<std::string> seen;
        VaultMigration::Options o = options;
        o.checkpoint = [&](std::string_view name) -> Status {
            seen.emplace_back(name);
            // The count goes up only when the name matches, because && skips the second half
            // otherwise. With failAt 2 the first passing succeeds and the second fails.
            if (name == c.checkpoint && ++passes == c.failAt)
                return GenericError("interrupted");
            return success();
        };
        auto result = VaultMigration::run(*queue, planTo(3), o);
        ASSERT_FALSE(result.ok());
        const auto* e = result.error().as<VaultMigrationError>();
        ASSERT_NE(e, nullptr) << result.error().description();
        // A failure at any of these points counts as a failed copy, and the step itself is not
        // run.
        EXPECT_EQ(e->stage, VaultMigrationError::Stage::copyFailed);
        EXPECT_EQ(e->previousStepsCompleted, c.previous);
        EXPECT_EQ(fs::exists(e->backup), c.copyExists);
        EXPECT_EQ(fs::exists(e->backup.string() + ".json"), c.receiptExists);
        EXPECT_EQ(version(), c.versionAfter);
        if (c.copyExists) {
            // Complete: it opens and holds the drawer.
            auto copy = Database::open(e->backup, DatabaseConfiguration::drawer(drawerPassphrase()));
            ASSERT_OK(copy);
            EXPECT_EQ(copy.value()->scalarText("SELECT title FROM card").value(), std::optional<std::string>("kept"));
        }
    }
}

TEST_F(VaultMigrationTest, ReceiptThatCannotBeMarkedSucceededIsReported)
{
    makeBaseline();
    const fs::path folder = preMigration;
    // The step runs after the copy and its receipt exist and before the receipt is marked, which
    // gives the test its chance to get in the way.
    auto plan = planTo(2, [folder](Database& db, std::int64_t v) -> Status {
        // Put a non-empty folder where the receipt is, so it cannot be replaced.
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".json") {
                fs::remove(e.path());
                // Creates the receipt's path as a folder with another inside it. A file cannot be
                // renamed over a folder, least of all one with something in it.
                fs::create_directories(e.path() / "blocker");
            }
        }
        return standardStep(db, v);
    });
    auto result = VaultMigration::run(*queue, plan, options);
    ASSERT_FALSE(result.ok());
    const auto* e = result.error().as<VaultMigrationError>();
    ASSERT_NE(e, nullptr) << result.error().description();
    EXPECT_EQ(e->stage, VaultMigrationError::Stage::receiptFailed);
    // True although the plan had just one step: that step was committed, and only the marking of
    // its receipt failed. The drawer therefore stands at version 2.
    EXPECT_TRUE(e->previousStepsCompleted);
    EXPECT_EQ(version(), "2");
}

TEST_F(VaultMigrationTest, UnusableCopyFolderFailsBeforeTheStep)
{
    makeBaseline();
    // A regular file takes the place of the copy folder, so no copy can be made and the step must
    // not start.
    test::writeFile(preMigration, "not a folder");
    auto result = VaultMigration::run(*queue, planTo(2), options);
    ASSERT_FALSE(result.ok());
    const auto* e = result.error().as<VaultMigrationError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stage, VaultMigrationError::Stage::copyFailed);
    EXPECT_TRUE(e->underlying.is<FileError>(FileError::Code::fileWriteNoPermission));
    EXPECT_EQ(version(), "1");
}

TEST_F(VaultMigrationTest, RefusalsAndUnstampedStepsPassAsSchemaErrors)
{
    // A newer drawer is refused untouched, without a copy.
    makeBaseline();
    // Version 5 is above the plan's current version 1, as if a later program had written the
    // drawer.
    ASSERT_OK(queue->write([](Database& db) { return VaultSchema::stamp(db, 5); }));
    auto newer = VaultMigration::run(*queue, VaultSchema::Plan::current(pelk::test::systemClock()), options);
    ASSERT_FALSE(newer.ok());
    EXPECT_TRUE(newer.error().is<VaultSchemaError>(VaultSchemaError::Code::tooNew));
    EXPECT_FALSE(fs::exists(preMigration));

    // An invalid plan is refused before anything is read.
    auto invalid = VaultMigration::run(*queue, planTo(0), options);
    ASSERT_FALSE(invalid.ok());
    EXPECT_TRUE(invalid.error().is<VaultSchemaError>(VaultSchemaError::Code::invalidMigrationName));
}

TEST_F(VaultMigrationTest, StepsThatDoNotStampTheVersionFail)
{
    // baselineFirst tells whether the drawer is brought to version 1 before the plan under test
    // runs.
    struct Case {
        const char* name;
        bool baselineFirst;
        VaultSchema::Plan plan;
        std::string text;
    };
    // A plan whose one step creates a table but never writes a version, so a new drawer ends up
    // with no marker at all.
    VaultSchema::Plan unstampedBaseline;
    unstampedBaseline.currentVersion = 1;
    unstampedBaseline.migrator.registerMigration("schema1",
                                                 [](Database& db) { return db.execute("CREATE TABLE x (y)"); });
    std::vector<Case> cases;
    cases.push_back(
        {"baseline without marker", false, std::move(unstampedBaseline), "migration did not stamp schema 1"});
    cases.push_back({"last step stamps too low", true,
                     planTo(3,
                            [](Database& db, std::int64_t v) -> Status {
                                PELK_TRY(standardStep(db, v));
                                // The standard step has just stamped 3, and this sets it back to
                                // 2. The step reports success, so only a check of the stamp can
                                // notice.
                                return v == 3 ? VaultSchema::stamp(db, 2) : success();
                            }),
                     "migration did not stamp schema 3"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        queue.reset();
        fs::remove_all(drawer);
        SetUp();
        // The unstamped baseline needs an empty drawer, or its schema1 step would not be pending.
        if (c.baselineFirst)
            makeBaseline();
        auto result = VaultMigration::run(*queue, c.plan, options);
        ASSERT_FALSE(result.ok());
        // The error arrives as a VaultSchemaError and not wrapped in a VaultMigrationError, even
        // for the last step, which follows a copy.
        ASSERT_TRUE(result.error().is<VaultSchemaError>(VaultSchemaError::Code::unreadableVersion))
            << result.error().description();
        EXPECT_EQ(result.error().as<VaultSchemaError>()->text, c.text);
    }
}

} // namespace vaultMigrationTest
