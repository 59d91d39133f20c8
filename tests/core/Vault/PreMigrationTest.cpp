/*
 * Exercises the retention rules for database copies kept before a migration: preparing their
 * folder, writing a JSON record beside a copy, checking copy names and sweeping old copies. The
 * sweep tests write a copy, record it with a date and an outcome, then pass sweepMigrations a
 * chosen time, so no test waits for real days to pass. A copy goes once a valid record says it
 * succeeded at least 14 days ago; other tests spoil a condition and expect the files to stay.
 * Cases that change ownership call chown, which needs the privilege to give files away.
 */
#include "core/Vault/PreMigration.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include "tests/doubles/TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace preMigrationTest {

using namespace pelk;
using pelk::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr uid_t otherUser = 54321;
const Date created = Date::fromReference(700000000);

// The last UUID group needs 12 digits: the text holds ten zeros and 10 + n adds two, so n must
// stay within 0 to 89. copyName(1) ends in 000000000011.sqlite. The number after schema1 is the
// same for all n, so copies differ in age only through their records.
std::string copyName(int n)
{
    return "schema1-1700000000-00000000-0000-0000-0000-0000000000" + std::to_string(10 + n) + ".sqlite";
}

} // namespace

TEST(PreMigrationTest, PreparesOnlyTheUsersOwnDirectory)
{
    TempDir dir;
    const fs::path folder = dir / "pre-migration";
    ASSERT_OK(VaultRetention::prepareMigrationDirectory(folder));
    struct stat st { };
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_OK(VaultRetention::prepareMigrationDirectory(folder)); // already there

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // The link points to the folder accepted above, so its refusal comes from being a link and not
    // from what it leads to.
    const std::vector<Case> refused = {
        {"regular file", [](const fs::path& p) { test::writeFile(p, "x"); }},
        {"link to a folder", [&](const fs::path& p) { fs::create_symlink(folder, p); }},
        {"folder of another user",
         [](const fs::path& p) {
             fs::create_directory(p);
             ASSERT_EQ(::chown(p.c_str(), otherUser, otherUser), 0);
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / c.name;
        c.make(p);
        struct stat before { };
        // lstat describes the link itself, where stat would describe its target. Equal modes
        // before and after show that a refused path was not repaired with chmod.
        ASSERT_EQ(::lstat(p.c_str(), &before), 0);
        Status s = VaultRetention::prepareMigrationDirectory(p);
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.error().is<FileError>(FileError::Code::fileWriteNoPermission));
        struct stat after { };
        ASSERT_EQ(::lstat(p.c_str(), &after), 0);
        EXPECT_EQ(before.st_mode, after.st_mode);
    }

    // A missing parent is not created.
    EXPECT_FALSE(VaultRetention::prepareMigrationDirectory(dir / "no" / "pre-migration").ok());
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(PreMigrationTest, RecordIsCompactJsonBesideTheCopy)
{
    TempDir dir;
    const fs::path copy = dir / copyName(1);
    ASSERT_OK(VaultRetention::recordMigration(copy, created, true));
    const std::string text = test::readFile(dir / (copyName(1) + ".json"));
    EXPECT_EQ(text, "{\"created\":700000000.0,\"name\":\"" + copyName(1) + "\",\"succeeded\":true}");
}

TEST(PreMigrationTest, CopyNamesFollowThePattern)
{
    EXPECT_TRUE(VaultRetention::isMigrationCopyName("schema12-0-ABCDEF01-2345-6789-abcd-ef0123456789.sqlite"));
    // Each name breaks one part of the pattern: no digits after schema, 11 digits instead of 12 in
    // the last group, the suffix of a record, a second field that is no number, G as a hex digit,
    // and a path instead of a name.
    for (const char* bad : {"schema-1-ABCDEF01-2345-6789-abcd-ef0123456789.sqlite",
                            "schema1-1-ABCDEF01-2345-6789-abcd-ef012345678.sqlite",
                            "schema1-1-ABCDEF01-2345-6789-abcd-ef0123456789.sqlite.json",
                            "schema1-x-ABCDEF01-2345-6789-abcd-ef0123456789.sqlite",
                            "schema1-1-GBCDEF01-2345-6789-abcd-ef0123456789.sqlite", "../schema1"})
        EXPECT_FALSE(VaultRetention::isMigrationCopyName(bad)) << bad;
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }

    // EXPECT_OK is used because a fatal ASSERT macro returns without a value, which does not
    // compile in a function returning a path.
    fs::path addCopy(int n, bool succeeded = true, Date when = created)
    {
        const fs::path copy = folder / copyName(n);
        test::writeFile(copy, "copy");
        EXPECT_OK(VaultRetention::recordMigration(copy, when, succeeded));
        return copy;
    }
    static bool present(const fs::path& p)
    {
        // lstat also finds a dangling link, which fs::exists would report as missing.
        struct stat st { };
        return ::lstat(p.c_str(), &st) == 0;
    }
    static fs::path record(const fs::path& copy) { return fs::path(copy.string() + ".json"); }

    // Members are initialised in declaration order: vault needs dir, and folder needs vault. At
    // due, a copy dated created has reached the retention time exactly.
    TempDir dir;
    fs::path vault = dir / "pelk";
    fs::path folder = vault / "pre-migration";
    Date due = created.addingSeconds(VaultRetention::migrationRetention);
};

TEST_F(SweepTest, RemovesSucceededCopiesFrom14DaysOn)
{
    const fs::path old = addCopy(1);
    const fs::path young = addCopy(2, true, created.addingSeconds(3600)); // 13 days 23 hours at `due`
    const fs::path failed = addCopy(3, false);
    const fs::path spared = addCopy(4);
    // The first copy is exactly 14 days old here, so the limit itself already counts as expired.
    VaultRetention::sweepMigrations(vault, due, spared);
    EXPECT_FALSE(present(old));
    EXPECT_FALSE(present(record(old)));
    EXPECT_TRUE(present(young));
    EXPECT_TRUE(present(failed) && present(record(failed)));
    EXPECT_TRUE(present(spared) && present(record(spared)));

    // Without exclusion the spared one goes; a copy already gone leaves only
    // its record to remove.
    fs::remove(young);
    // One hour later the second copy's record reaches 14 days too. The failed copy stays although
    // it is now past the limit.
    VaultRetention::sweepMigrations(vault, due.addingSeconds(3600), std::nullopt);
    EXPECT_FALSE(present(spared));
    EXPECT_FALSE(present(record(young)));
    EXPECT_TRUE(present(failed));
}

TEST_F(SweepTest, IgnoresRecordsItCannotTrust)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& copy)> spoil;
        bool recordStays = true;
    };
    const std::vector<Case> cases = {
        {"empty record", [](const fs::path& c) { test::writeFile(record(c), ""); }},
        {"record of 4,096 bytes",
         [](const fs::path& c) {
             std::string text = "{\"created\":700000000,\"name\":\"" + c.filename().string() + "\",\"succeeded\":true}";
             // Trailing spaces keep the JSON valid, so only the size can cause the refusal.
             text.resize(4096, ' ');
             test::writeFile(record(c), text);
         }},
        {"record is a link",
         [](const fs::path& c) {
             // The link leads to the intact record, so following it would give a valid answer and
             // the copy would be removed.
             fs::rename(record(c), c.string() + ".target");
             fs::create_symlink(c.string() + ".target", record(c));
         }},
        {"record of another user",
         [](const fs::path& c) { ASSERT_EQ(::chown(record(c).c_str(), otherUser, otherUser), 0); }},
        {"record names another copy",
         [](const fs::path& c) {
             test::writeFile(record(c), "{\"created\":700000000,\"name\":\"" + copyName(9) + "\",\"succeeded\":true}");
         }},
        {"key missing",
         [](const fs::path& c) {
             test::writeFile(record(c), "{\"created\":700000000,\"name\":\"" + c.filename().string() + "\"}");
         }},
        {"not JSON", [](const fs::path& c) { test::writeFile(record(c), "{"); }},
        {"copy is a link",
         [](const fs::path& c) {
             fs::rename(c, c.string() + ".target");
             fs::create_symlink(c.string() + ".target", c);
         }},
        {"copy of another user", [](const fs::path& c) { ASSERT_EQ(::chown(c.c_str(), otherUser, otherUser), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path copy = addCopy(1);
        c.spoil(copy);
        // At this time an unspoiled copy would be removed, so its survival comes from the spoiling
        // alone.
        VaultRetention::sweepMigrations(vault, due, std::nullopt);
        EXPECT_TRUE(present(copy));
        EXPECT_TRUE(present(record(copy)));
    }
}

TEST_F(SweepTest, LeavesEverythingWhileARestoreJournalOrALockIsThere)
{
    const fs::path copy = addCopy(1);
    // A record another sweep holds is skipped, not waited for.
    const int fd = ::open(record(copy).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, so this lock also blocks another open of the
    // record within the same process. Closing the descriptor releases it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    VaultRetention::sweepMigrations(vault, due, std::nullopt);
    EXPECT_TRUE(present(copy));
    ::close(fd);

    // The journal beside the drawer, named after its standardised path.
    const Digest digest = Crypto::sha256(asBytes(vault.string())).value();
    // The first 12 bytes of the digest give 24 hex digits in the name.
    const fs::path journal = dir / (".vuzi-vozerer-intent-" + hexEncode(ByteView(digest.data(), 12)) + ".json");
    // The content is no usable journal; its presence alone holds back the sweep.
    test::writeFile(journal, "{}");
    // The drawer may be named through another spelling of its path: the
    // journal's name comes from the standardised one.
    fs::create_directory(dir / "x");
    VaultRetention::sweepMigrations(fs::path((dir / "x" / ".." / "pelk").string() + "/"), due, std::nullopt);
    EXPECT_TRUE(present(copy));
    // With the lock and the journal both gone, the same call removes the copy, so nothing else was
    // keeping it.
    fs::remove(journal);
    VaultRetention::sweepMigrations(vault, due, std::nullopt);
    EXPECT_FALSE(present(copy));
}

TEST_F(SweepTest, ForeignFolderIsNotSwept)
{
    const fs::path copy = addCopy(1);
    ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
    VaultRetention::sweepMigrations(vault, due, std::nullopt);
    EXPECT_TRUE(present(copy));
}

} // namespace preMigrationTest
