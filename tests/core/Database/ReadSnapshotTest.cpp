#include "core/Database/Database.h"
#include "core/Database/ReadSnapshot.h"

#include "tests/doubles/TestSupport.h"

#include <string>
#include <thread>
#include <vector>

namespace readSnapshotTest {

using namespace pelk;
using pelk::test::TempDir;

namespace {

std::unique_ptr<Database> openDrawer(const std::filesystem::path& path)
{
    auto db = Database::open(path, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 9))));
    EXPECT_TRUE(db.ok()) << db.error().description();
    return db.ok() ? std::move(db).value() : nullptr;
}

std::vector<std::string> names(Database& db)
{
    std::vector<std::string> read;
    EXPECT_OK(db.query("SELECT name FROM t ORDER BY rowid", [&](Row& row) { read.push_back(row.text(0)); }));
    return read;
}

// A drawer of two rows, every connection to it closed again: its log is gone
// and the next connection starts one without a frame.
void makeDrawer(const std::filesystem::path& path)
{
    auto db = openDrawer(path);
    ASSERT_TRUE(db);
    ASSERT_OK(db->execute("CREATE TABLE t (name TEXT NOT NULL)"));
    ASSERT_OK(db->execute("INSERT INTO t (name) VALUES ('a'), ('b')"));
}

} // namespace

// Readers read the state the first connection's read transaction holds:
// committed rows of another connection stay out, whether the log had frames
// when the read began (the engine's snapshot) or none (the file itself).
TEST(ReadSnapshotTest, ReadersReadTheFirstConnectionsState)
{
    struct Case {
        const char* name;
        bool logHasFrames;
        bool commitMeanwhile;
    };
    const Case cases[] = {
        {"log with frames", true, false},
        {"log with frames, a commit meanwhile", true, true},
        {"log without a frame", false, false},
        {"log without a frame, a commit meanwhile", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "drawer.sqlite";
        makeDrawer(path);
        auto first = openDrawer(path);
        auto other = openDrawer(path);
        ASSERT_TRUE(first && other);
        if (c.logHasFrames)
            ASSERT_OK(other->execute("INSERT INTO t (name) VALUES ('c')"));
        const std::vector<std::string> before = names(*first);

        const Status done = first->readOnly([&](Database& db) -> Status {
            EXPECT_EQ(names(db), before);
            PELK_TRY_ASSIGN(auto snapshot, db.readSnapshot());
            if (c.commitMeanwhile)
                EXPECT_OK(other->execute("INSERT INTO t (name) VALUES ('later')"));
            auto reader = snapshot->openReader();
            if (c.commitMeanwhile && !c.logHasFrames) {
                // The file alone no longer is the state: the reader refuses.
                EXPECT_FALSE(reader.ok());
                return success();
            }
            EXPECT_OK(reader);
            if (reader.ok()) {
                EXPECT_EQ(names(**reader), before);
                // Several readers at once, each its own connection.
                auto second = snapshot->openReader();
                EXPECT_OK(second);
                if (second.ok()) {
                    EXPECT_EQ(names(**second), before);
                }
            }
            EXPECT_EQ(names(db), before);
            return success();
        });
        ASSERT_OK(done);
        EXPECT_EQ(names(*first).size(), before.size() + (c.commitMeanwhile ? 1 : 0));
    }
}

// A reader opened on another thread, after the thread that took the snapshot
// moved on, reads the same rows.
TEST(ReadSnapshotTest, ReaderOpensOnAnotherThread)
{
    TempDir dir;
    const auto path = dir / "drawer.sqlite";
    makeDrawer(path);
    auto first = openDrawer(path);
    ASSERT_TRUE(first);
    const Status done = first->readOnly([&](Database& db) -> Status {
        PELK_TRY_ASSIGN(auto snapshot, db.readSnapshot());
        std::vector<std::string> read;
        std::thread([&] {
            auto reader = snapshot->openReader();
            EXPECT_OK(reader);
            if (reader.ok())
                read = names(**reader);
        }).join();
        EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));
        return success();
    });
    ASSERT_OK(done);
}

// No state to share outside a read: no transaction, or one that wrote.
TEST(ReadSnapshotTest, NoSnapshotOutsideAReadTransaction)
{
    TempDir dir;
    const auto path = dir / "drawer.sqlite";
    makeDrawer(path);
    auto db = openDrawer(path);
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->readSnapshot().ok());
    ASSERT_OK(db->transaction([](Database& inside) -> Status {
        PELK_TRY(inside.execute("INSERT INTO t (name) VALUES ('c')"));
        EXPECT_FALSE(inside.readSnapshot().ok());
        return success();
    }));
}

// Without a write-ahead log the first connection's read lock keeps every
// writer out, so a reader of the file reads the same rows.
TEST(ReadSnapshotTest, RollbackJournalDatabaseReadsTheSameRows)
{
    TempDir dir;
    const auto path = dir / "plain.sqlite";
    DatabaseConfiguration keyed;
    keyed.passphrase = SecretBytes(Bytes(32, 4));
    auto db = Database::open(path, std::move(keyed));
    ASSERT_OK(db);
    ASSERT_OK((*db)->execute("CREATE TABLE t (name TEXT NOT NULL)"));
    ASSERT_OK((*db)->execute("INSERT INTO t (name) VALUES ('x'), ('y')"));
    const Status done = (*db)->readOnly([&](Database& inside) -> Status {
        PELK_TRY_ASSIGN(auto snapshot, inside.readSnapshot());
        PELK_TRY_ASSIGN(auto reader, snapshot->openReader());
        EXPECT_EQ(names(*reader), (std::vector<std::string>{"x", "y"}));
        return success();
    });
    ASSERT_OK(done);
}

} // namespace readSnapshotTest
