/*
 * Exercises the SQLite wrapper on real encrypted files: connections, statements and rows, the
 * queue that gives one connection to one job at a time, and the migrator that runs its steps
 * through that queue. Jobs reach the database through write, read or inDatabase; tests that need a
 * second connection or hold a statement themselves open a Database directly. In a job body
 * PELK_TRY hands the first failure out, and write answers a failure with a rollback. Each test
 * works in its own temporary folder, so none depends on what another left behind.
 */
#include "core/Database/Database.h"
#include "core/Database/DatabaseMigrator.h"
#include "core/Database/DatabaseQueue.h"

#include "tests/doubles/TestSupport.h"

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace databaseTest {

using namespace pelk;
using pelk::test::TempDir;

namespace {

// 32 equal bytes. Only the fill tells two passphrases apart: 7 is the usual one, while 8 and 9
// serve as a wrong and a new one.
SecretBytes passphrase(std::uint8_t fill = 7) { return SecretBytes(Bytes(32, fill)); }

// Reports a failed opening and returns null, since GoogleTest's fatal assertions cannot be used in
// a function that returns a value. Callers therefore check the pointer with ASSERT_TRUE before
// using it.
std::shared_ptr<DatabaseQueue> openDrawerQueue(const std::filesystem::path& path, std::uint8_t fill = 7)
{
    auto queue = DatabaseQueue::open(path, DatabaseConfiguration::drawer(passphrase(fill)));
    EXPECT_TRUE(queue.ok()) << queue.error().description();
    return queue.ok() ? queue.value() : nullptr;
}

// Forces a real read of the file, because opening alone need not show that the passphrase is
// wrong. The count itself is dropped; only success or the error counts.
Status probe(Database& db)
{
    auto count = db.scalarInt64("SELECT count(*) FROM sqlite_master");
    return count.ok() ? success() : Status(count.error());
}

} // namespace

TEST(DatabaseTest, BindsAndReadsEveryTypeByIndexAndName)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    const Bytes blob{0, 1, 2, 255};
    // A zero byte stands in the middle. Code that took the length from a C string would lose
    // "tail".
    const std::string text = std::string("caf\xC3\xA9 ") + '\0' + "tail";
    Status written = queue->write([&](Database& db) -> Status {
        PELK_TRY(db.execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT, e BLOB)"));
        // The last two values look alike but must stay apart: nullopt becomes NULL in n, while the
        // empty Bytes becomes an empty blob in e.
        PELK_TRY(db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", std::numeric_limits<std::int64_t>::min(), 2.5,
                            text, blob, std::nullopt, Bytes{}));
        // The same columns are filled from other C++ types: views, an optional that holds a value,
        // and a bool, which is read back below as the integer 1.
        return db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", std::numeric_limits<std::int64_t>::max(), -0.125,
                          std::string_view("x"), ByteView(blob), std::optional<std::string>("some"), true);
    });
    ASSERT_OK(written);

    std::vector<std::int64_t> ints;
    Status read = queue->read([&](Database& db) {
        return db.query("SELECT * FROM t ORDER BY i", [&](Row& row) {
            ints.push_back(row.int64("I")); // names match regardless of case
            // The value was pushed just above, so a size of 1 means the first row, the one with
            // the smallest integer.
            if (ints.size() == 1) {
                EXPECT_EQ(row.real(1), 2.5);
                EXPECT_EQ(row.text("s"), text);
                EXPECT_EQ(row.blob("b"), blob);
                EXPECT_TRUE(row.isNull("n"));
                EXPECT_EQ(row.optionalText("n"), std::nullopt);
                EXPECT_FALSE(row.isNull("e")); // an empty blob is not NULL
                EXPECT_EQ(row.value("e"), DatabaseValue(Bytes{}));
            } else {
                EXPECT_EQ(row.real("r"), -0.125);
                // Columns count from zero: index 4 is n, and index 3 below is b.
                EXPECT_EQ(row.optionalText(4), std::optional<std::string>("some"));
                EXPECT_EQ(row.int64("e"), 1);
                EXPECT_EQ(row.columnName(3), "b");
            }
        });
    });
    ASSERT_OK(read);
    EXPECT_EQ(ints, (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max()}));
}

// Text read in place matches the copying reads, NULL included.
TEST(DatabaseTest, TextViewsReadWhatTextReads)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    // Holds a zero byte and a two-byte character, so a view with a wrong length would differ from
    // the copying read.
    const std::string withNul = std::string("a") + '\0' + "b\xC3\xA9";
    ASSERT_OK(db.value()->execute("CREATE TABLE t (k INTEGER, s TEXT, n INTEGER)"));
    ASSERT_OK(db.value()->execute("INSERT INTO t VALUES (1, ?, 42), (2, '', NULL), (3, NULL, NULL)", withNul));

    auto statement = db.value()->prepare("SELECT k, s, n FROM t ORDER BY k");
    ASSERT_OK(statement);

    // Copies of what the views showed. SQLite's column text is valid only until the statement
    // moves on, so a view must not be kept beyond its row handler.
    struct Seen {
        std::string said;
        std::optional<std::string> optionalSaid;
        std::string number;
    };
    std::vector<Seen> seen;
    ASSERT_OK(statement->query([&](Row& row) {
        EXPECT_EQ(row.textView(1), row.text(1));
        const auto optional = row.optionalTextView(1);
        seen.push_back(Seen{std::string(row.textView(1)),
                            optional ? std::optional<std::string>(*optional) : std::nullopt,
                            std::string(row.textView(2))});
    }));
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0].said, withNul);
    // The second and third rows differ only here: empty text gives an empty string, NULL gives
    // none, while the plain view is empty for both.
    EXPECT_EQ(seen[0].optionalSaid, withNul);
    EXPECT_EQ(seen[0].number, "42");                                 // an integer reads as its decimal text
    EXPECT_EQ(seen[1].optionalSaid, std::optional<std::string>("")); // empty is not NULL
    EXPECT_EQ(seen[2].said, "");
    EXPECT_EQ(seen[2].optionalSaid, std::nullopt);
    EXPECT_EQ(seen[2].number, "");

    // A column out of range reads as empty and fails the query, as `text` does.
    Status missing = db.value()->query("SELECT k FROM t", [](Row& row) { (void)row.textView(5); });
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is<DatabaseError>(DatabaseError::Code::range));
}

// A connection opened without the engine's own lock works as any other when
// one thread at a time uses it (the queue opens its connection so).
TEST(DatabaseTest, ConnectionWithoutEngineLockReadsAndWrites)
{
    TempDir dir;
    DatabaseConfiguration configuration = DatabaseConfiguration::drawer(passphrase());
    // From here on the caller has to keep threads apart; the engine no longer does it for this
    // connection.
    configuration.connectionMutex = false;
    {
        // The inner scope closes this connection before the file is opened again below.
        auto db = Database::open(dir / "t.sqlite", configuration);
        ASSERT_OK(db);
        ASSERT_OK(db.value()->transaction([](Database& d) -> Status {
            PELK_TRY(d.execute("CREATE TABLE t (v INTEGER)"));
            return d.execute("INSERT INTO t VALUES (1), (2)");
        }));
    }
    // Used from another thread after the first, never at once.
    auto reopened = Database::open(dir / "t.sqlite", configuration);
    ASSERT_OK(reopened);
    // Starts as a success without a value, since the thread needs something to assign to. The join
    // comes before the first read, so no lock is needed.
    Result<std::optional<std::int64_t>> sum = std::optional<std::int64_t>();
    std::thread([&] { sum = reopened.value()->scalarInt64("SELECT sum(v) FROM t"); }).join();
    ASSERT_OK(sum);
    EXPECT_EQ(sum.value(), 3);
}

TEST(DatabaseTest, ScalarsAndSplicedArgumentLists)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    auto result = queue->write([&](Database& db) -> Result<std::optional<std::int64_t>> {
        // Several statements share one argument list, in order.
        PELK_TRY(
            db.execute("CREATE TABLE t (k TEXT, v INTEGER); INSERT INTO t VALUES (?, ?); INSERT INTO t VALUES (?, ?);",
                       "a", 1, "b", 2));
        // A list spliced into the arguments fills one placeholder for each element: 0 goes to the
        // first, then a, b and zz to the three of the IN list. Nothing has the key zz, so the sum
        // is 1 + 2 = 3.
        const Arguments keys{"a", "b", "zz"};
        return db.scalarInt64("SELECT sum(v) FROM t WHERE v > ? AND k IN (?, ?, ?)", 0, keys);
    });
    ASSERT_OK(result);
    EXPECT_EQ(*result.value(), 3);

    // A query without rows is a success without a value, not an error.
    auto none = queue->read([](Database& db) { return db.scalarInt64("SELECT v FROM t WHERE k = 'none'"); });
    ASSERT_OK(none);
    EXPECT_EQ(none.value(), std::nullopt);
    auto textValue = queue->read([](Database& db) { return db.scalarText("SELECT k FROM t WHERE v = ?", 2); });
    ASSERT_OK(textValue);
    EXPECT_EQ(textValue.value(), std::optional<std::string>("b"));
}

// A kept statement is prepared once and handed out again; one still
// stepping (a query inside its own row handler) is not, and the connection
// closes with its kept statements.
TEST(DatabaseTest, KeptStatementsAreReusedButNeverTwiceAtOnce)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    Database& d = **db;
    ASSERT_OK(d.execute("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
    const char* sql = "SELECT v FROM t ORDER BY v";
    auto first = d.kept(sql);
    ASSERT_OK(first);
    auto again = d.kept(sql);
    ASSERT_OK(again);
    // Compares pointers: the very same statement was handed out, not an equal one.
    EXPECT_EQ(*first, *again);

    std::vector<std::int64_t> pairs;
    // The outer query is still stepping while its handler runs. Sharing the statement would
    // restart the outer loop from within, so kept has to give out another one for the same SQL.
    ASSERT_OK((*first)->query([&](Row& outer) -> Status {
        auto inner = d.kept(sql);
        PELK_TRY(inner);
        EXPECT_NE(*inner, *first);
        const std::int64_t v = outer.int64(0);
        // The tens digit is the outer row and the units digit the inner one. The full set 11, 12,
        // 21, 22 shows that neither loop disturbed the other.
        return (*inner)->query([&](Row& row) { pairs.push_back(10 * v + row.int64(0)); });
    }));
    EXPECT_EQ(pairs, (std::vector<std::int64_t>{11, 12, 21, 22}));
    EXPECT_FALSE(d.kept("SELECT nothing FROM nowhere").ok());
    // Closing succeeds although kept statements exist, because the connection owns them and lets
    // them go first. A statement held by the caller blocks the close, as a later test shows.
    EXPECT_OK(d.close());
    EXPECT_FALSE(d.kept(sql).ok());
}

// The engine prepares a kept "SELECT *" anew when the table gains a column:
// its rows then have the new column, by index and by name.
TEST(DatabaseTest, KeptStatementSeesColumnsAddedSinceItWasPrepared)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    Database& d = **db;
    ASSERT_OK(d.execute("CREATE TABLE t (k INTEGER, s TEXT); INSERT INTO t VALUES (1, 'one');"));
    auto statement = d.kept("SELECT * FROM t");
    ASSERT_OK(statement);
    // Runs once with the old columns, so that anything remembered about them has been filled in
    // before the table changes.
    ASSERT_OK((*statement)->query([&](Row& row) { EXPECT_EQ(row.columnCount(), 2); }));

    ASSERT_OK(d.execute("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'added'"));
    int rows = 0;
    // The same statement runs again without another call to kept. A column count or a name table
    // remembered from the first run would miss the third column.
    ASSERT_OK((*statement)->query([&](Row& row) {
        ++rows;
        EXPECT_EQ(row.columnCount(), 3);
        EXPECT_EQ(row.textView(2), "added");
        EXPECT_EQ(row.optionalTextView(2), std::optional<std::string_view>("added"));
        EXPECT_EQ(row.text("extra"), "added");
    }));
    // The checks inside the handler would pass unnoticed if no row came, hence the count.
    EXPECT_EQ(rows, 1);
}

// A REAL read as an integer converts as the engine's own CAST does, also
// where the value lies outside the 64-bit range (a file's content decides).
TEST(DatabaseTest, RealReadAsIntegerConvertsAsTheEngineDoes)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    // Fractions are cut towards zero, 2.9 to 2 and -2.9 to -2, and values beyond the range end at
    // its limits. The last literal becomes 2^63 as a double, one more than the largest 64-bit
    // integer. A plain C++ cast of such a value would be undefined.
    for (const char* literal : {"2.9", "-2.9", "1e300", "-1e300", "9.3e18", "-9.3e18", "9223372036854775807.0"}) {
        SCOPED_TRACE(literal);
        // The first query hands over a REAL that the wrapper converts; the second has the engine
        // convert it. The engine's answer is the measure, so no expected numbers are written here.
        auto read = db.value()->scalarInt64(std::string("SELECT ") + literal);
        auto cast = db.value()->scalarInt64(std::string("SELECT CAST(") + literal + " AS INTEGER)");
        ASSERT_OK(read);
        ASSERT_OK(cast);
        EXPECT_EQ(read.value(), cast.value());
    }
}

// Only a value stored as an integer reads as one; every other storage class,
// including those `int64` would convert, reads as none.
TEST(DatabaseTest, StoredIntegerOnlyForIntegerValues)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    struct Case {
        const char* literal;
        std::optional<std::int64_t> expected;
    };
    // 7.0 equals 7 but is stored as a REAL, and '7' and x'07' are text and a blob, so none of them
    // counts as a stored integer.
    const Case cases[] = {
        {"7", 7},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"0", 0},
        {"7.0", std::nullopt},
        {"2.5", std::nullopt},
        {"'7'", std::nullopt},
        {"x'07'", std::nullopt},
        {"NULL", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        // Starts at -1, which no case expects, so a handler that never ran would show as a
        // failure.
        std::optional<std::int64_t> read = -1;
        ASSERT_OK(
            db.value()->query(std::string("SELECT ") + c.literal, [&](Row& row) { read = row.storedInteger(0); }));
        EXPECT_EQ(read, c.expected);
    }
    // A column that is not there reads as none and fails the query as any
    // other missing column does.
    Status missing = db.value()->query("SELECT 1", [&](Row& row) { EXPECT_EQ(row.storedInteger(3), std::nullopt); });
    EXPECT_FALSE(missing.ok());
}

TEST(DatabaseTest, MistakesBecomeTypedErrors)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(queue->write(
        [](Database& db) { return db.execute("CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER NOT NULL)"); }));
    ASSERT_OK(queue->write([](Database& db) { return db.execute("INSERT INTO t VALUES ('a', 1)"); }));

    // The extended code is SQLite's finer result number. Where there is none it equals the basic
    // code: 1 for a general error, 21 for misuse, 25 for a value out of range.
    struct Case {
        const char* name;
        std::function<Status(Database&)> body;
        DatabaseError::Code code;
        int extended;
    };
    // The wrong number of arguments is an error in both directions: a missing one is not bound as
    // NULL, and a surplus one is not ignored. A second statement given to query is refused too,
    // although execute accepts several.
    const std::vector<Case> cases = {
        {"unique", [](Database& db) { return db.execute("INSERT INTO t VALUES (?, ?)", "a", 2); },
         DatabaseError::Code::constraint, DatabaseError::constraintPrimaryKey},
        {"not null", [](Database& db) { return db.execute("INSERT INTO t VALUES (?, ?)", "b", nullptr); },
         DatabaseError::Code::constraint, DatabaseError::constraintNotNull},
        {"syntax", [](Database& db) { return db.execute("INSERT INTO"); }, DatabaseError::Code::error, 1},
        {"too few arguments", [](Database& db) { return db.execute("INSERT INTO t VALUES (?, ?)", "c"); },
         DatabaseError::Code::range, 25},
        {"too many arguments", [](Database& db) { return db.execute("INSERT INTO t VALUES (?, ?)", "c", 1, 2); },
         DatabaseError::Code::range, 25},
        {"unknown column name",
         [](Database& db) { return db.query("SELECT id FROM t", [](Row& row) { (void)row.text("missing"); }); },
         DatabaseError::Code::range, 25},
        {"two statements to query", [](Database& db) { return db.query("SELECT 1; SELECT 2", [](Row&) {}); },
         DatabaseError::Code::misuse, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each body runs in a write, so what it did before failing is rolled back and the table is
        // the same for the next case.
        Status s = queue->write(c.body);
        ASSERT_FALSE(s.ok());
        ASSERT_TRUE(s.error().is<DatabaseError>(c.code)) << s.error().description();
        EXPECT_EQ(s.error().as<DatabaseError>()->extendedCode, c.extended);
        EXPECT_TRUE(isDatabaseError(s.error(), c.code));
    }
    // The failing statement is named in the error.
    Status dup = queue->write([](Database& db) { return db.execute("INSERT INTO t VALUES (?, ?)", "a", 2); });
    // The SQL is kept with its placeholders; the bound values, here "a" and 2, are not filled in.
    EXPECT_EQ(dup.error().as<DatabaseError>()->sql, "INSERT INTO t VALUES (?, ?)");
    EXPECT_NE(dup.error().description().find("INSERT INTO t VALUES (?, ?)"), std::string::npos);
}

TEST(DatabaseTest, DrawerConnectionIsEncryptedAndConfigured)
{
    TempDir dir;
    const auto path = dir / "vault.sqlite";
    {
        // The scope lets the queue go before the raw file is read and opened again.
        auto queue = openDrawerQueue(path);
        ASSERT_TRUE(queue);
        ASSERT_OK(queue->write([](Database& db) { return db.execute("CREATE TABLE t (x)"); }));
        struct Pragma {
            const char* sql;
            std::string expected;
        };
        // SQLite reports these settings as numbers or words, all read here as text. For
        // synchronous, 2 means FULL; the busy timeout is in milliseconds.
        for (const Pragma& p : std::vector<Pragma>{{"PRAGMA journal_mode", "wal"},
                                                   {"PRAGMA foreign_keys", "1"},
                                                   {"PRAGMA synchronous", "2"},
                                                   {"PRAGMA fullfsync", "1"},
                                                   {"PRAGMA checkpoint_fullfsync", "1"},
                                                   {"PRAGMA busy_timeout", "5000"}}) {
            SCOPED_TRACE(p.sql);
            // Asked on the queue's own connection, since settings such as foreign_keys hold for
            // one connection and are not stored in the file.
            auto v = queue->inDatabase([&](Database& db) { return db.scalarText(p.sql); });
            ASSERT_OK(v);
            EXPECT_EQ(v.value(), std::optional<std::string>(p.expected));
        }
        // Closing the last connection brings the write-ahead log into the main file, so the bytes
        // read next are not those of a half-filled database.
        ASSERT_OK(queue->close());
    }
    // An unencrypted SQLite file starts with these 15 characters and a zero byte. Their absence
    // shows that even the header is encrypted.
    EXPECT_NE(test::readFile(path).substr(0, 15), "SQLite format 3");

    // The right passphrase opens it; another one, or none, is "not a database".
    auto right = Database::open(path, DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(right);
    EXPECT_OK(probe(*right.value()));

    DatabaseConfiguration plain;
    // One configuration has another passphrase and the other has none.
    for (auto configuration : {DatabaseConfiguration::drawer(passphrase(8)), plain}) {
        auto other = Database::open(path, configuration);
        // The refusal may come at opening or at the first read. Both ways must end in the same
        // error code, so the test takes whichever comes first.
        Status failed = other.ok() ? probe(*other.value()) : Status(other.error());
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.error().is<DatabaseError>(DatabaseError::Code::notADatabase))
            << failed.error().description();
    }
}

TEST(DatabaseTest, WriteRollsBackOnAnyFailureAndNestsAsSavepoint)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(queue->write([](Database& db) { return db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)"); }));
    // Two values are unwrapped: the result of the read, then the optional number in it, which
    // count(*) always supplies.
    auto count = [&] {
        return queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM t"); }).value().value();
    };

    // The insert itself succeeds; it is the error returned by the body that must undo it.
    Status failedBody = queue->write([](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO t VALUES (1)"));
        return GenericError("stop");
    });
    EXPECT_FALSE(failedBody.ok());
    // Here the second insert breaks the primary key, and the first, which had succeeded, must go
    // with it.
    Status failedStatement = queue->write([](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO t VALUES (1)"));
        return db.execute("INSERT INTO t VALUES (1)");
    });
    EXPECT_FALSE(failedStatement.ok());
    EXPECT_EQ(count(), 0);
    // A rollback that was forgotten would leave the transaction open for the next job.
    EXPECT_FALSE(queue->inDatabase([](Database& db) { return Result<bool>(db.isInsideTransaction()); }).value());

    // A write inside a write is a savepoint: its failure undoes only itself.
    ASSERT_OK(queue->write([&](Database& db) -> Status {
        PELK_TRY(db.execute("INSERT INTO t VALUES (1)"));
        // Calls the queue from within its own job. The inner write has to run at once on the same
        // connection, since waiting for its turn would mean waiting for itself.
        Status inner = queue->write([](Database& nested) -> Status {
            PELK_TRY(nested.execute("INSERT INTO t VALUES (2)"));
            return GenericError("inner");
        });
        // The inner failure is checked but not passed on, so the outer body goes on and commits.
        // Rows 1 and 3 remain, and only 2 is undone.
        EXPECT_FALSE(inner.ok());
        return db.execute("INSERT INTO t VALUES (3)");
    }));
    auto ids = queue->read([](Database& db) -> Result<std::vector<std::int64_t>> {
        std::vector<std::int64_t> out;
        PELK_TRY(db.query("SELECT id FROM t ORDER BY id", [&](Row& r) { out.push_back(r.int64(0)); }));
        return out;
    });
    ASSERT_OK(ids);
    EXPECT_EQ(ids.value(), (std::vector<std::int64_t>{1, 3}));
}

TEST(DatabaseTest, ReadsRefuseWrites)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(queue->write([](Database& db) { return db.execute("CREATE TABLE t (x)"); }));
    // Plain, kept and schema statements alike; reading goes on beside them.
    for (const auto& refused : std::vector<std::function<Status(Database&)>>{
             [](Database& db) { return db.execute("INSERT INTO t VALUES (1)"); },
             [](Database& db) -> Status {
                 // The kept statement is prepared while writing is refused. The same SQL is used
                 // again in a write below, so the refusal must not leave the statement unusable.
                 PELK_TRY_ASSIGN(Statement * kept, db.kept("INSERT INTO t VALUES (?)"));
                 return kept->execute(1);
             },
             [](Database& db) { return db.execute("CREATE TABLE u (y)"); },
             [](Database& db) { return db.execute("CREATE TEMP TABLE v (z)"); }}) {
        // Reads first, so the refusal meets a read that is already under way and not a fresh
        // connection.
        Status s = queue->read([&](Database& db) -> Status {
            PELK_TRY(db.scalarInt64("SELECT count(*) FROM t"));
            return refused(db);
        });
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.error().is<DatabaseError>(DatabaseError::Code::readOnly)) << s.error().description();
    }
    // The connection writes again afterwards, the kept statement too.
    EXPECT_OK(queue->write([](Database& db) { return db.execute("INSERT INTO t VALUES (1)"); }));
    EXPECT_OK(queue->write([](Database& db) -> Status {
        PELK_TRY_ASSIGN(Statement * kept, db.kept("INSERT INTO t VALUES (?)"));
        return kept->execute(2);
    }));
    auto count = queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM t"); });
    ASSERT_OK(count);
    // The two writes after the loop account for both rows; the refused inserts left nothing.
    EXPECT_EQ(count->value_or(-1), 2);
}

TEST(DatabaseTest, CommitObserversSeeCommitsOnly)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    int commits = 0;
    bool committedWhenCalled = false;
    // The observer calls back into the queue from within the commit, so inDatabase must run
    // directly there instead of waiting for the write to end.
    const auto token = queue->addCommitObserver([&] {
        ++commits;
        // The data is committed by the time the observer runs.
        committedWhenCalled =
            !queue->inDatabase([](Database& db) { return Result<bool>(db.isInsideTransaction()); }).value();
    });
    ASSERT_OK(queue->write([](Database& db) { return db.execute("CREATE TABLE t (x)"); }));
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(committedWhenCalled);
    (void)queue->write([](Database& db) -> Status {
        // The insert is rolled back by the error below it, so the observer must not hear of it.
        // The read that follows must not count as a commit either.
        PELK_TRY(db.execute("INSERT INTO t VALUES (1)"));
        return GenericError("undo");
    });
    ASSERT_OK(queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM t"); }));
    EXPECT_EQ(commits, 1);
    // A statement in its own implicit transaction counts as well.
    ASSERT_OK(queue->inDatabase([](Database& db) { return db.execute("INSERT INTO t VALUES (2)"); }));
    EXPECT_EQ(commits, 2);
    // The next write still commits, but the count stays at 2 because the token has been taken
    // back.
    queue->removeCommitObserver(token);
    ASSERT_OK(queue->write([](Database& db) { return db.execute("INSERT INTO t VALUES (3)"); }));
    EXPECT_EQ(commits, 2);
}

TEST(DatabaseTest, LastReferenceDroppedByAnObserverLeavesTheConnectionToItsJob)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    // The shared pointer is emptied by the observer in the middle of the write, so the call itself
    // has to go through a plain pointer.
    DatabaseQueue* raw = queue.get();
    // The observer runs inside the commit, on the queue: dropping the last
    // reference there must not close the connection under that commit.
    raw->addCommitObserver([&] { queue.reset(); });
    // The write must still report success, although its last owner vanished while it was running.
    EXPECT_OK(raw->write([](Database& db) { return db.execute("CREATE TABLE t (x)"); }));
    EXPECT_FALSE(queue);

    auto reopened = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(reopened);
    auto count = reopened->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM t"); });
    ASSERT_OK(count);
    // Zero rows means that the table is there, so the commit was completed; -1 would mean that the
    // query gave no value.
    EXPECT_EQ(count->value_or(-1), 0);
}

TEST(DatabaseTest, BusyDatabaseFailsWithBusyAfterTimeout)
{
    TempDir dir;
    const auto path = dir / "t.sqlite";
    auto config = DatabaseConfiguration::drawer(passphrase());
    auto holder = Database::open(path, config);
    ASSERT_OK(holder);
    ASSERT_OK(holder.value()->execute("CREATE TABLE t (x)"));
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything, and keeps it until
    // the COMMIT below.
    ASSERT_OK(holder.value()->execute("BEGIN IMMEDIATE"));

    // Changed after the holder was opened, so it applies to the queue only. 20 milliseconds keep
    // the test short; the drawer's own setting is 5000.
    config.busyTimeout = std::chrono::milliseconds(20);
    auto queue = DatabaseQueue::open(path, config);
    ASSERT_OK(queue);
    Status s = queue.value()->write([](Database& db) { return db.execute("INSERT INTO t VALUES (1)"); });
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().is<DatabaseError>(DatabaseError::Code::busy)) << s.error().description();
    ASSERT_OK(holder.value()->execute("COMMIT"));
    // The same queue can write as soon as the lock is free, so the timeout did not spoil its
    // connection.
    EXPECT_OK(queue.value()->write([](Database& db) { return db.execute("INSERT INTO t VALUES (1)"); }));
}

TEST(DatabaseTest, QueueSerialisesWritersFromManyThreads)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(
        queue->write([](Database& db) { return db.execute("CREATE TABLE c (n INTEGER); INSERT INTO c VALUES (0)"); }));
    // Counted from several threads at once, hence atomic.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads use the queue and the counter by reference, so they have to be joined before
        // this function returns.
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Read, then write back: lost updates would show if two ran at once.
                Status s = queue->write([](Database& db) -> Status {
                    // The read and the update share one write. Split into two jobs, another thread
                    // could come between them and its increment would be lost.
                    PELK_TRY_ASSIGN(auto n, db.scalarInt64("SELECT n FROM c"));
                    return db.execute("UPDATE c SET n = ?", *n + 1);
                });
                if (!s.ok())
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    // 4 threads with 50 increments each give 200; one lost update would make it less.
    EXPECT_EQ(queue->read([](Database& db) { return db.scalarInt64("SELECT n FROM c"); }).value(),
              std::optional<std::int64_t>(200));
}

TEST(DatabaseTest, CloseFailsWhileAStatementLivesAndLaterAccessFails)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    {
        // The inner scope ends the statement's life, after which the second close can succeed.
        auto statement = db.value()->prepare("SELECT 1");
        ASSERT_OK(statement);
        Status closed = db.value()->close();
        ASSERT_FALSE(closed.ok());
        EXPECT_TRUE(closed.error().is<DatabaseError>(DatabaseError::Code::busy));
        // A refused close leaves the connection open and usable; it is not half closed.
        EXPECT_TRUE(db.value()->isOpen());
    }
    ASSERT_OK(db.value()->close());

    auto queue = openDrawerQueue(dir / "q.sqlite");
    ASSERT_TRUE(queue);
    ASSERT_OK(queue->close());
    EXPECT_FALSE(queue->isOpen());
    // A closed queue answers with an error, so late callers get a result they can handle.
    Status after = queue->write([](Database& d) { return d.execute("SELECT 1"); });
    ASSERT_FALSE(after.ok());
    EXPECT_TRUE(after.error().is<DatabaseError>(DatabaseError::Code::misuse));
}

// The engine closes a dropped connection only once its last statement goes,
// and then rolls back the transaction left open: that late rollback must not
// reach into the connection object already destroyed.
TEST(DatabaseTest, StatementMayOutliveItsDatabaseInsideATransaction)
{
    TempDir dir;
    auto db = Database::open(dir / "t.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(db);
    // BEGIN without a COMMIT: the rows are still uncommitted when the connection object goes away.
    ASSERT_OK(db.value()->execute("CREATE TABLE t (x INTEGER); BEGIN; INSERT INTO t VALUES (1), (2)"));
    auto statement = db.value()->prepare("SELECT x FROM t");
    ASSERT_OK(statement);
    // One step of two rows leaves the statement in the middle of its query, so the engine cannot
    // finish closing yet.
    auto stepped = statement->step();
    ASSERT_OK(stepped);
    ASSERT_TRUE(stepped.value());
    // Destroys the Database object while its statement and the open transaction live on in the
    // engine.
    db.value().reset();
    // Moved to the heap so that the next line decides exactly when the statement ends. That is
    // when the engine closes the connection and rolls back. No check follows: the test passes if
    // the late rollback touches no freed memory.
    auto kept = std::make_unique<Statement>(std::move(statement).value());
    kept.reset();
}

TEST(DatabaseTest, OnlineBackupAndRekeyKeepTheContent)
{
    TempDir dir;
    auto source = Database::open(dir / "a.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(source);
    // The schema and the table take at least a page each. Copied one page at a time, that makes
    // two steps or more.
    ASSERT_OK(source.value()->execute("CREATE TABLE t (x); INSERT INTO t VALUES (42)"));
    {
        auto destination = Database::open(dir / "b.sqlite", DatabaseConfiguration::drawer(passphrase()));
        ASSERT_OK(destination);
        int steps = 0;
        bool sawDone = false;
        ASSERT_OK(Database::backup(*source.value(), *destination.value(), 1, [&](int, int, bool done) {
            ++steps;
            // Overwritten by each call, so after the backup it holds what the last call said.
            sawDone = done;
            return success();
        }));
        EXPECT_GE(steps, 2);
        EXPECT_TRUE(sawDone);
        // Changes the passphrase of the copy alone, from fill 7 to fill 9. Reopening with 9 below
        // then shows that the new one is in force and the content survived.
        ASSERT_OK(destination.value()->rekey(passphrase(9)));
    }
    auto reopened = Database::open(dir / "b.sqlite", DatabaseConfiguration::drawer(passphrase(9)));
    ASSERT_OK(reopened);
    EXPECT_EQ(reopened.value()->scalarInt64("SELECT x FROM t").value(), std::optional<std::int64_t>(42));
    EXPECT_NE(test::readFile(dir / "b.sqlite").substr(0, 15), "SQLite format 3");
}

TEST(DatabaseTest, OnlineBackupGivesUpOnALockThatStaysTaken)
{
    TempDir dir;
    auto source = Database::open(dir / "a.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(source);
    ASSERT_OK(source.value()->execute("CREATE TABLE t (x); INSERT INTO t VALUES (42)"));
    auto destination = Database::open(dir / "b.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(destination);
    // Gives the holder a table to write to; it must be there before the lock is taken.
    ASSERT_OK(destination.value()->execute("CREATE TABLE u (y)"));
    // A second connection to the destination file, so the lock belongs to someone other than the
    // backup.
    auto holder = Database::open(dir / "b.sqlite", DatabaseConfiguration::drawer(passphrase()));
    ASSERT_OK(holder);
    ASSERT_OK(holder.value()->execute("BEGIN EXCLUSIVE; INSERT INTO u VALUES (1)"));

    // Without a limit this would retry for as long as the holder keeps its lock.
    auto r = Database::backup(*source.value(), *destination.value(), 1, {});
    ASSERT_FALSE(r.ok());
    // Only the kind of error is checked, not its code. The main point is that the backup returns
    // at all.
    EXPECT_TRUE(r.error().is<DatabaseError>()) << r.error().description();
    ASSERT_OK(holder.value()->execute("ROLLBACK"));
}

TEST(DatabaseMigratorTest, AppliesPendingStepsOnceInOrder)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    // The steps note their own names here, so the list shows what ran, how often and in which
    // order.
    std::vector<std::string> ran;
    DatabaseMigrator migrator;
    migrator.registerMigration("one", [&](Database& db) {
        ran.push_back("one");
        return db.execute("CREATE TABLE a (id INTEGER PRIMARY KEY)");
    });
    migrator.registerMigration("two", [&](Database& db) {
        ran.push_back("two");
        return db.execute("CREATE TABLE b (aId INTEGER REFERENCES a(id))");
    });
    migrator.registerMigration("three", [&](Database& db) {
        ran.push_back("three");
        return db.execute("CREATE TABLE c (x)");
    });
    // The named target is included: "one" and "two" run, "three" waits.
    ASSERT_OK(migrator.migrate(*queue, "two"));
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
    ASSERT_OK(migrator.migrate(*queue));
    // By now all the steps are recorded as applied, so this call runs none of them again.
    ASSERT_OK(migrator.migrate(*queue));
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "three"}));
    auto applied = queue->read([](Database& db) { return DatabaseMigrator::appliedIdentifiers(db); });
    ASSERT_OK(applied);
    // A set says nothing about order; that was checked with the list above.
    EXPECT_EQ(applied.value(), (std::set<std::string>{"one", "two", "three"}));
    // A target that was never registered is an error, not a call that quietly does nothing.
    EXPECT_FALSE(migrator.migrate(*queue, "four").ok());
}

TEST(DatabaseMigratorTest, FailedStepLeavesNoTraceAndForeignKeysAreCheckedAtItsEnd)
{
    TempDir dir;
    auto queue = openDrawerQueue(dir / "t.sqlite");
    ASSERT_TRUE(queue);
    DatabaseMigrator migrator;
    migrator.registerMigration("base", [](Database& db) -> Status {
        PELK_TRY(db.execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        // Deferred checking lets a step insert a child before its parent.
        PELK_TRY(db.execute("CREATE TABLE child (pid INTEGER REFERENCES parent(id))"));
        // Parent 1 does not exist yet and arrives with the next statement. By the end of the step
        // the reference holds, so the step is accepted.
        PELK_TRY(db.execute("INSERT INTO child VALUES (1)"));
        return db.execute("INSERT INTO parent VALUES (1)");
    });
    // Both statements succeed on their own, and only the check at the end of the step finds the
    // reference to 99. By then the table leftover exists and must be undone with it.
    migrator.registerMigration("broken", [](Database& db) -> Status {
        PELK_TRY(db.execute("CREATE TABLE leftover (x)"));
        return db.execute("INSERT INTO child VALUES (99)"); // no such parent
    });
    // One call runs both steps. The first stays applied although the second fails, so each step
    // stands or falls by itself.
    Status s = migrator.migrate(*queue);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().as<DatabaseError>()->extendedCode, DatabaseError::constraintForeignKey);

    // Expects the pair (0, 1): no leftover table, and one record in pelk_migrations, that of
    // "base". A record for the failed step would keep it from being tried again.
    auto state = queue->read([](Database& db) -> Result<std::pair<std::int64_t, std::int64_t>> {
        PELK_TRY_ASSIGN(auto leftover, db.scalarInt64("SELECT count(*) FROM sqlite_master WHERE name = 'leftover'"));
        PELK_TRY_ASSIGN(auto records, db.scalarInt64("SELECT count(*) FROM pelk_migrations"));
        return std::pair{*leftover, *records};
    });
    ASSERT_OK(state);
    EXPECT_EQ(state.value(), (std::pair<std::int64_t, std::int64_t>{0, 1}));
    // Foreign keys are enforced again afterwards.
    auto fk = queue->inDatabase([](Database& db) { return db.scalarInt64("PRAGMA foreign_keys"); });
    EXPECT_EQ(fk.value(), std::optional<std::int64_t>(1));
}

} // namespace databaseTest
