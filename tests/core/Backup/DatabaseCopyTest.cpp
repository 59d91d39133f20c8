/*
 * Exercises copying an encrypted drawer database into one file while the drawer may be open and
 * writing. A copy takes an admission for the drawer's folder from a registry, moves a set number
 * of pages per step, asks between steps whether to cancel, and reports the revision, the
 * attachment digests and its step and restart counts. The fixture supplies a migrated drawer and
 * runs copies with a chosen step size and cancellation test. Failing copies are checked for
 * leftover files, and several tests also check that the admission was returned.
 */
#include "core/Backup/DatabaseCopy.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseError.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Crypto.h"
#include "core/Repository/VaultDataError.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultSchema.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <atomic>

namespace databaseCopyTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// A drawer folder with its schema, open on its own queue as the application
// keeps it open.
struct Drawer {
    // Declared first because the two paths below are built from it, and members are initialised in
    // order of declaration.
    test::TempDir tmp;
    fs::path vault = tmp / "pelk";
    fs::path destination = tmp / "copy.sqlite";
    SecretBytes passphrase = Crypto::randomKey().value();
    // Tests may close and reset this to stand for a drawer that isn't open.
    std::shared_ptr<DatabaseQueue> queue;
    // The queue above is opened directly and not through this registry, so the count shows only
    // admissions taken by copies and must return to 0.
    SourceConnections::Registry connections;

    Drawer()
    {
        fs::create_directories(vault);
        auto opened = DatabaseQueue::open(vault / "vault.sqlite", DatabaseConfiguration::drawer(passphrase));
        EXPECT_OK(opened);
        queue = opened.value();
        // The migration creates the tables, so it must come before the insert below.
        EXPECT_OK(VaultSchema::migrator(pelk::test::systemClock()).migrate(*queue));
        // One card to which the attachments added later belong.
        EXPECT_OK(queue->write([](Database& db) {
            return db.execute("INSERT INTO card (id, title, position, createdAt, updatedAt) VALUES (?, 'c', 0, 0, 0)",
                              cardID.upper());
        }));
    }
    // The result is ignored because a test may have closed the queue already.
    ~Drawer()
    {
        if (queue)
            (void)queue->close();
    }

    // Static, so lambdas can name it without a capture and every Drawer uses the same card id.
    static inline const Uuid cardID = Uuid::random();

    // The padding becomes the title's length. Large values make the database span more pages, so
    // that a copy with a small step size needs several steps.
    Uuid addAttachment(std::optional<Bytes> digest, std::size_t padding = 0)
    {
        const Uuid id = Uuid::random();
        EXPECT_OK(queue->write([&](Database& db) {
            return db.execute("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey,"
                              " blobDigest, position, createdAt, updatedAt) VALUES (?, ?, ?, 'f', 'public.data', 1,"
                              " x'00', ?, 0, 0, 0)",
                              id.upper(), cardID.upper(), std::string(padding, 't'),
                              digest ? DatabaseValue(*digest) : DatabaseValue(nullptr));
        }));
        return id;
    }

    // Gives -1 when the meta table holds no revision.
    std::int64_t revision()
    {
        auto text =
            queue->read([](Database& db) { return db.scalarText("SELECT value FROM meta WHERE key = 'revision'"); });
        EXPECT_OK(text);
        return std::stoll(text->value_or("-1"));
    }

    // A small pagesPerStep gives more steps and so more calls of isCancelled; the empty default
    // never cancels.
    Result<DatabaseCopy> copy(std::int32_t pagesPerStep = 256, CopyCancellationTest isCancelled = {})
    {
        return copyDatabase(connections, vault, passphrase, destination, pagesPerStep, isCancelled);
    }
};

// Looks for the database file and for each sibling SQLite may keep beside it.
bool leftNothing(const fs::path& destination)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path p = destination;
        p += suffix;
        // symlink_status doesn't follow links, so even a link whose target is gone counts as
        // something left behind.
        if (fs::exists(fs::symlink_status(p)))
            return false;
    }
    return true;
}

} // namespace

TEST(DatabaseCopyTest, CopyIsEncryptedConsistentAndLeavesNoLog)
{
    Drawer d;
    // No blob with this digest exists: the copy hands on the stored column without looking at blob
    // files.
    const Bytes digest(32, 0xab);
    const Uuid withDigest = d.addAttachment(digest);
    const Uuid without = d.addAttachment(std::nullopt);
    const std::int64_t revision = d.revision();
    // Rules out the -1 that stands for no revision, so the comparison below means something.
    ASSERT_GT(revision, 0);

    auto copy = d.copy();
    ASSERT_OK(copy);
    EXPECT_EQ(copy->url, d.destination);
    EXPECT_EQ(copy->revision, revision);
    ASSERT_EQ(copy->attachments.size(), 2u);
    EXPECT_EQ(copy->attachments.at(withDigest), digest);
    // An attachment without a digest is still listed, with an empty value, and not left out.
    EXPECT_EQ(copy->attachments.at(without), std::nullopt);
    EXPECT_GE(copy->steps, 1);
    EXPECT_EQ(copy->restarts, 0);

    // Never plaintext on disk: no SQLite header, only the passphrase opens it.
    EXPECT_FALSE(test::readFile(d.destination).starts_with("SQLite format 3"));
    EXPECT_FALSE(fs::exists(d.destination.string() + "-wal"));
    EXPECT_FALSE(fs::exists(d.destination.string() + "-shm"));
    {
        DatabaseConfiguration keyed;
        keyed.passphrase = d.passphrase;
        auto db = Database::open(d.destination, keyed);
        ASSERT_OK(db);
        auto cards = (*db)->scalarInt64("SELECT count(*) FROM card");
        ASSERT_OK(cards);
        EXPECT_EQ(cards->value_or(0), 1);
    }
    {
        DatabaseConfiguration wrong;
        wrong.passphrase = Crypto::randomKey().value();
        auto db = Database::open(d.destination, wrong);
        // Opening with a wrong passphrase succeeds. The mismatch shows only when the database is
        // first read, which is why a query follows.
        ASSERT_OK(db);
        auto probe = (*db)->scalarInt64("SELECT count(*) FROM sqlite_master");
        ASSERT_FALSE(probe.ok());
        EXPECT_TRUE(isDatabaseError(probe.error(), DatabaseError::Code::notADatabase));
    }
    // The admission taken for the copy was given back.
    EXPECT_EQ(d.connections.forFolder(d.vault)->count(), 0);
}

// The copy opens the database file on a connection of its own, so it needs no queue held by the
// drawer.
TEST(DatabaseCopyTest, CopyOfAClosedDrawerWithoutAttachments)
{
    Drawer d;
    ASSERT_OK(d.queue->close());
    d.queue.reset();
    auto copy = d.copy();
    ASSERT_OK(copy);
    EXPECT_TRUE(copy->attachments.empty());
    EXPECT_EQ(copy->restarts, 0);
    EXPECT_GE(copy->steps, 1);
}

TEST(DatabaseCopyTest, CopyHoldsTheStateItStartedFromWhileTheDrawerWrites)
{
    Drawer d;
    d.addAttachment(std::nullopt, 8000);
    const std::int64_t before = d.revision();
    auto connections = d.connections.forFolder(d.vault);
    std::int64_t admittedDuringCopy = 0;
    int writes = 0;
    // With one page per step the callback runs after each unfinished step, so its writes land in
    // the middle of the copy. The first three calls add an attachment each, and none of them
    // cancels.
    auto copy = d.copy(1, [&] {
        // Sampled while the copy runs, as the admission is gone again once copy() returns.
        admittedDuringCopy = connections->count();
        if (writes++ < 3)
            d.addAttachment(std::nullopt, 8000);
        return false;
    });
    ASSERT_OK(copy);
    EXPECT_EQ(admittedDuringCopy, 1);
    // The callback runs only after an unfinished step, so three writes need three such steps and a
    // last one: at least four.
    EXPECT_GT(copy->steps, 3);
    EXPECT_EQ(copy->restarts, 0);
    EXPECT_EQ(copy->revision, before);
    // Four attachments exist by now, but only the one present at the start belongs to the copied
    // state.
    EXPECT_EQ(copy->attachments.size(), 1u);
    EXPECT_GT(d.revision(), before); // the drawer went on writing
}

TEST(DatabaseCopyTest, ReplacesWhatLiesAtTheDestination)
{
    Drawer d;
    // The old files are not a database at all, so leftovers must be cleared and not opened or
    // merged.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        test::writeFile(d.destination.string() + suffix, "stale");
    auto copy = d.copy();
    ASSERT_OK(copy);
    EXPECT_FALSE(fs::exists(d.destination.string() + "-wal"));
    EXPECT_FALSE(fs::exists(d.destination.string() + "-shm"));
    EXPECT_FALSE(fs::exists(d.destination.string() + "-journal"));
    EXPECT_NE(test::readFile(d.destination), "stale");
}

TEST(DatabaseCopyTest, CancellationBetweenStepsLeavesNothing)
{
    Drawer d;
    // Four long titles make the database large enough that one-page steps are far from done at the
    // second poll.
    for (int i = 0; i < 4; ++i)
        d.addAttachment(std::nullopt, 8000);
    int polls = 0;
    // Answers yes at the second poll only, when part of the copy has already been made.
    auto copy = d.copy(1, [&] { return ++polls == 2; });
    ASSERT_FALSE(copy.ok());
    EXPECT_TRUE(copy.error().is<DatabaseCopyError>(DatabaseCopyError::Code::cancelled));
    EXPECT_TRUE(leftNothing(d.destination));
    EXPECT_EQ(d.connections.forFolder(d.vault)->count(), 0);

    // A test that answers yes only once the last step is done cancels nothing.
    auto whole = d.copy(1 << 20, [] { return true; });
    ASSERT_OK(whole);
    // A step of 1 << 20 pages takes the whole database at once. The finished step is not polled,
    // so the callback's yes is never heard.
    EXPECT_EQ(whole->steps, 1);
}

TEST(DatabaseCopyTest, FailuresLeaveNothingAtTheDestination)
{
    {
        SCOPED_TRACE("restore in progress");
        Drawer d;
        test::writeFile(d.destination, "earlier copy");
        auto connections = d.connections.forFolder(d.vault);
        ASSERT_OK(d.queue->close());
        // No copy holds an admission, so draining with a wait of 0 succeeds at once. Until
        // reopen() the folder admits nobody.
        ASSERT_TRUE(connections->closeAndDrain(0));
        auto copy = d.copy();
        // Reopened ahead of the assertions, so a failing one can't return with the folder still
        // closed.
        connections->reopen();
        ASSERT_FALSE(copy.ok());
        EXPECT_TRUE(copy.error().is<DatabaseCopyError>(DatabaseCopyError::Code::restoring));
        EXPECT_EQ(copy.error().description(), "a restore is in progress");
        // The refusal comes before the destination is cleared, so an earlier copy survives it.
        EXPECT_EQ(test::readFile(d.destination), "earlier copy"); // touched nothing
    }
    {
        SCOPED_TRACE("wrong passphrase");
        Drawer d;
        // Calls copyDatabase directly because the fixture's helper passes the right passphrase.
        auto copy = copyDatabase(d.connections, d.vault, Crypto::randomKey().value(), d.destination, 256, {});
        ASSERT_FALSE(copy.ok());
        EXPECT_TRUE(leftNothing(d.destination));
        EXPECT_EQ(d.connections.forFolder(d.vault)->count(), 0);
    }
    {
        SCOPED_TRACE("no database in the folder");
        test::TempDir tmp;
        // The temporary registry lives until the end of this full expression, which outlasts the
        // copy. The source folder is never created.
        auto copy = copyDatabase(SourceConnections::Registry(), tmp / "pelk", Crypto::randomKey().value(),
                                 tmp / "copy.sqlite", 256, {});
        ASSERT_FALSE(copy.ok());
        EXPECT_TRUE(leftNothing(tmp / "copy.sqlite"));
    }
    {
        SCOPED_TRACE("malformed attachment identifier");
        Drawer d;
        // Written with plain SQL because addAttachment makes only valid ids.
        ASSERT_OK(d.queue->write([](Database& db) {
            return db.execute("INSERT INTO attachment (id, cardId, title, fileName, contentType, byteSize, wrappedKey,"
                              " position, createdAt, updatedAt) VALUES ('not-a-uuid', ?, '', 'f', 'public.data', 1,"
                              " x'00', 0, 0, 0)",
                              Drawer::cardID.upper());
        }));
        auto copy = d.copy();
        ASSERT_FALSE(copy.ok());
        ASSERT_TRUE(copy.error().is<VaultDataError>(VaultDataError::Code::malformedUUID)) << copy.error().description();
        // Table, column and value are carried in the error, so the broken row can be found from
        // it.
        EXPECT_EQ(copy.error().as<VaultDataError>()->table, "attachment");
        EXPECT_EQ(copy.error().as<VaultDataError>()->column, "id");
        EXPECT_EQ(copy.error().as<VaultDataError>()->value, "not-a-uuid");
        EXPECT_TRUE(leftNothing(d.destination));
    }
}

// afterStep takes the pages still to copy and whether the copy is finished. A remaining count
// higher than the one before means that the copy started over.
TEST(DatabaseCopyTest, ProgressRuleCountsRestartsAndPollsOnlyUnfinishedSteps)
{
    {
        DatabaseCopyProgress progress({});
        // The first count has nothing to be compared with, so it is no restart.
        ASSERT_OK(progress.afterStep(10, false));
        // Each round rises from 10 to 11, one restart, and falls back to 10, which is progress.
        // After the loop the restarts stand exactly at the limit, which is still allowed.
        for (int i = 0; i < DatabaseCopy::restartLimit; ++i) {
            ASSERT_OK(progress.afterStep(11, false)); // started over
            ASSERT_OK(progress.afterStep(10, false));
        }
        EXPECT_EQ(progress.restarts(), DatabaseCopy::restartLimit);
        // One rise more than the limit allows, so this step fails.
        auto last = progress.afterStep(11, false);
        ASSERT_FALSE(last.ok());
        EXPECT_TRUE(last.error().is<DatabaseCopyError>(DatabaseCopyError::Code::keptRestarting));
        // One step before the loop, two in each round and the failing one, which is counted too: 1
        // + 2 * limit + 1.
        EXPECT_EQ(progress.steps(), 2 + 2 * DatabaseCopy::restartLimit);
    }
    {
        int polls = 0;
        DatabaseCopyProgress progress([&] {
            ++polls;
            return true;
        });
        // A finished step succeeds without a poll, even though the callback would cancel.
        EXPECT_OK(progress.afterStep(0, true));
        EXPECT_EQ(polls, 0);
        EXPECT_FALSE(progress.afterStep(5, false).ok());
        EXPECT_EQ(polls, 1);
        // Going from 0 to 5 is a rise, and it is counted although the same step ends in
        // cancellation.
        EXPECT_EQ(progress.restarts(), 1);
    }
}

TEST(DatabaseCopyTest, RemoveDatabaseTakesItsSiblingsAndNotWhatLinksPointTo)
{
    test::TempDir tmp;
    const fs::path db = tmp / "x.sqlite";
    test::writeFile(tmp / "target", "keep");
    for (const char* suffix : {"", "-wal", "-shm"})
        test::writeFile(db.string() + suffix, "x");
    // The journal name is a link here: the link itself must go while the file it points to stays.
    fs::create_symlink(tmp / "target", db.string() + "-journal");
    // Shares the database's name as a prefix but has none of the sibling suffixes, so it must
    // survive.
    test::writeFile(tmp / "x.sqlite-other", "x");
    removeDatabase(db);
    EXPECT_TRUE(leftNothing(db));
    EXPECT_EQ(test::readFile(tmp / "target"), "keep");
    EXPECT_TRUE(fs::exists(tmp / "x.sqlite-other"));
    removeDatabase(tmp / "missing.sqlite"); // nothing to remove is no failure
}

TEST(DatabaseCopyTest, CopyOfAnOpenDrawerOpensWithTheDrawerPassphraseOnly)
{
    test::TempDir tmp;
    test::MemoryKeychain keychain;
    SourceConnections::Registry connections;
    // The vault uses the same registry as the copy, so its own open connection counts as one
    // admission throughout.
    Vault vault(tmp / "pelk", KeyManager(keychain), VaultSchema::Plan::current(pelk::test::systemClock()), connections,
                SystemClock::shared());
    auto queue = vault.open();
    ASSERT_OK(queue);
    ASSERT_OK(VaultSchema::migrator(pelk::test::systemClock()).migrate(*queue->queue()));
    // The database is keyed with a passphrase derived from the root key, and the copy keeps that
    // passphrase.
    auto passphrase = Vault::databasePassphrase(*queue->rootKey());
    ASSERT_OK(passphrase);

    const fs::path destination = tmp / "snapshot.sqlite";
    auto copy =
        copyDatabase(connections, vault.directory(), *passphrase, destination, DatabaseCopy::defaultPagesPerStep, {});
    ASSERT_OK(copy);
    EXPECT_EQ(connections.forFolder(vault.directory())->count(), 1); // only the drawer's own
    EXPECT_FALSE(test::readFile(destination).starts_with("SQLite format 3"));
    // The drawer's own opening path reads the copy with the root key, and
    // the raw root key is not the passphrase.
    auto reopened = Vault::openDatabase(destination, *queue->rootKey());
    ASSERT_OK(reopened);
    EXPECT_OK(VaultSchema::checkCompatibility(**reopened, false));
    ASSERT_OK((*reopened)->close());
    DatabaseConfiguration raw;
    raw.passphrase = *queue->rootKey();
    // As with any wrong key, opening works and only the query below fails.
    auto rawDb = Database::open(destination, raw);
    ASSERT_OK(rawDb);
    EXPECT_FALSE((*rawDb)->scalarInt64("SELECT count(*) FROM sqlite_master").ok());

    (void)queue->shut();
    removeDatabase(destination);
    EXPECT_FALSE(fs::exists(destination));
}

} // namespace databaseCopyTest
