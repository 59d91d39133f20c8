/*
 * Runs VaultTemporary against real folders: creation of a work directory with its JSON record
 * beside it, discard by the owner, and the sweep that clears what a vanished owner left. A lock on
 * the record marks work as live, so the tests probe that lock through a second descriptor and use
 * abandon() to leave unlocked work on disk. Many tests finish by comparing a folder's sorted
 * listing with an empty or earlier one, which catches stray files as well as missing ones.
 */
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/VaultTemporary.h"
#include "tests/doubles/TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vaultTemporaryTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// A flock belongs to one opening of a file, so a fresh open conflicts with the lock held by a
// VaultTemporary even in the same process. A record that cannot be opened counts as unlocked, so a
// false answer means little unless the record is known to exist.
bool isLockedByOthers(const fs::path& record)
{
    const int fd = ::open(record.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of hanging the test. If the probe gets the
    // lock, closing the descriptor gives it back.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// Lists names directly inside the folder and does not descend. Directory iteration has no fixed
// order, so the sort is what lets two listings be compared.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A work directory left by a crashed owner: directory and unlocked record.
struct Abandoned {
    fs::path directory;
    fs::path record;
};

// Gives up a new work directory without removing it, so the directory and record stay while the
// lock goes. EXPECT is used because ASSERT macros return nothing and cannot stand in a function
// that returns a value.
Abandoned abandonedWork(const fs::path& vault, const fs::path& parent,
                        const std::string& prefix = VaultTemporary::restorePrefix)
{
    Result<VaultTemporary> work = VaultTemporary::create(vault, parent, prefix);
    EXPECT_TRUE(work.ok());
    Abandoned a{work->directory(), work->recordURL()};
    work->abandon();
    return a;
}

} // namespace

TEST(VaultTemporaryTest, CreatesDirectoryWithLockedRecordBesideIt)
{
    test::TempDir dir;
    const fs::path vault = dir / "pelk";
    // The vault is passed as "pelk/./" while the record is expected to hold plain "pelk". Without
    // that normalising, a later sweep given the plain path would see a different vault.
    Result<VaultTemporary> work = VaultTemporary::create(vault / "." / "", dir.path(), VaultTemporary::restorePrefix);
    ASSERT_OK(work);

    const std::string name = work->directory().filename().string();
    EXPECT_TRUE(VaultTemporary::isValidName(name)) << name;
    EXPECT_EQ(work->directory().parent_path(), dir.path());
    EXPECT_TRUE(fs::is_directory(work->directory()));
    EXPECT_EQ(work->recordURL(), dir / (".pelk-work-" + name + ".json"));

    struct stat st { };
    ASSERT_EQ(::stat(work->recordURL().c_str(), &st), 0);
    // The mask keeps the permission bits only; 0600 is read and write for the owner and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Result<Json> record = parseJson(test::readFile(work->recordURL()));
    ASSERT_OK(record);
    // The whole object is compared, so an additional key in the record fails the test too.
    EXPECT_EQ(*record, (Json{{"vault", vault.string()}, {"name", name}}));
    EXPECT_TRUE(isLockedByOthers(work->recordURL()));
}

TEST(VaultTemporaryTest, DiscardRemovesOnlyItsOwnWorkAndIsIdempotent)
{
    test::TempDir dir;
    // Vault, parent and prefix are the same for both, so only the generated part of the name keeps
    // the two apart.
    Result<VaultTemporary> first = VaultTemporary::create(dir / "pelk", dir.path(), VaultTemporary::portablePrefix);
    Result<VaultTemporary> second = VaultTemporary::create(dir / "pelk", dir.path(), VaultTemporary::portablePrefix);
    ASSERT_OK(first);
    ASSERT_OK(second);
    EXPECT_NE(first->directory(), second->directory());
    test::writeFile(first->directory() / "staged", "x");

    // The second call finds directory and record already gone and must neither fail nor touch the
    // neighbour's work.
    first->discard();
    first->discard();
    EXPECT_FALSE(fs::exists(first->directory()));
    EXPECT_FALSE(fs::exists(first->recordURL()));
    EXPECT_TRUE(fs::exists(second->directory()));
    EXPECT_TRUE(fs::exists(second->recordURL()));

    // The path is copied out first, because the object is moved from below and can no longer be
    // asked.
    const fs::path secondDir = second->directory();
    {
        // Ownership passes to a variable that dies at the closing brace, so its destructor has to
        // do the discarding.
        VaultTemporary moved = std::move(*second);
    }
    EXPECT_FALSE(fs::exists(secondDir)) << "dropping the owner discards";
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// Mode 0500 on "inner" lets it be listed but not have its file unlinked, so removing the tree
// fails part way. The record must then stay, with its lock released, or no later sweep could find
// and claim the remains.
TEST(VaultTemporaryTest, DiscardThatCannotRemoveDirectoryLeavesRecordForSweep)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    test::TempDir dir;
    Result<VaultTemporary> work = VaultTemporary::create(dir / "pelk", dir.path(), VaultTemporary::restorePrefix);
    ASSERT_OK(work);
    fs::create_directory(work->directory() / "inner");
    test::writeFile(work->directory() / "inner" / "file", "x");
    ::chmod((work->directory() / "inner").c_str(), 0500);

    work->discard();
    EXPECT_TRUE(fs::exists(work->recordURL()));
    EXPECT_FALSE(isLockedByOthers(work->recordURL()));

    ::chmod((work->directory() / "inner").c_str(), 0700);
    // With write permission back, the same leftover record leads the sweep to the directory and
    // both go.
    VaultTemporary::sweep(dir / "pelk", {dir.path()});
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// Sets three states side by side: locked work, unlocked work with content, and an unlocked record
// without its directory. Only the first may survive.
TEST(VaultTemporaryTest, SweepSparesLiveWorkAndRemovesAbandonedWork)
{
    test::TempDir dir;
    const fs::path vault = dir / "pelk";
    Result<VaultTemporary> live = VaultTemporary::create(vault, dir.path(), VaultTemporary::restorePrefix);
    ASSERT_OK(live);
    const Abandoned gone = abandonedWork(vault, dir.path());
    test::writeFile(gone.directory / "vault.sqlite", "staged");
    // This one uses the other prefix, so the sweep is shown to accept both.
    const Abandoned recordOnly = abandonedWork(vault, dir.path(), VaultTemporary::portablePrefix);
    fs::remove(recordOnly.directory);

    // The temporary folder named here does not exist; the sweep has to pass over it and still
    // cover the folder that holds the vault.
    VaultTemporary::sweep(vault, VaultTemporary::defaultParents(vault, dir / "tmp-missing"));

    EXPECT_TRUE(fs::exists(live->directory()));
    EXPECT_TRUE(fs::exists(live->recordURL()));
    EXPECT_FALSE(fs::exists(gone.directory));
    EXPECT_FALSE(fs::exists(gone.record));
    EXPECT_FALSE(fs::exists(recordOnly.record)) << "a record whose directory is gone goes by itself";

    // Once its lock is gone, the work spared a moment ago is swept like the others.
    live->abandon();
    VaultTemporary::sweep(vault, {dir.path()});
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// The planted records are plain files that nobody locks, so the lock cannot be what spares them.
// Each case spoils one property of an otherwise acceptable pair, and the folder's listing must be
// the same after the sweep.
TEST(VaultTemporaryTest, SweepLeavesRecordsItCannotTrust)
{
    test::TempDir dir;
    const fs::path vault = dir / "pelk";
    const std::string uuid = Uuid::random().upper();

    struct Case {
        const char* label;
        // Writes a record (and maybe a work directory) into `parent`; returns
        // the record's path.
        std::function<fs::path(const fs::path&)> make;
    };
    // Writes a well-formed record and the directory it names. File name and inner name are
    // separate arguments so that a case can make them disagree.
    auto recordFor = [&](const fs::path& parent, const std::string& fileName, const std::string& vaultPath,
                         const std::string& name) {
        const fs::path record = parent / fileName;
        test::writeFile(record, dumpJson(Json{{"vault", vaultPath}, {"name", name}}));
        fs::create_directory(parent / name);
        return record;
    };
    const std::string restoreName = std::string(VaultTemporary::restorePrefix) + uuid;
    const std::string good = ".pelk-work-" + restoreName + ".json";
    const std::vector<Case> cases = {
        {"other drawer", [&](const fs::path& p) { return recordFor(p, good, (dir / "other").string(), restoreName); }},
        {"other prefix",
         [&](const fs::path& p) {
             // UUID, file name and content all agree here, leaving the unknown prefix as the only
             // reason to refuse.
             return recordFor(p, ".pelk-work-stage-" + uuid + ".json", vault.string(), "stage-" + uuid);
         }},
        {"not a UUID",
         [&](const fs::path& p) {
             const std::string name = std::string(VaultTemporary::restorePrefix) + "not-a-uuid";
             return recordFor(p, ".pelk-work-" + name + ".json", vault.string(), name);
         }},
        {"file name differs",
         [&](const fs::path& p) {
             // The file name carries a second random UUID, while the name inside still points at a
             // directory that exists.
             return recordFor(
                 p, ".pelk-work-" + std::string(VaultTemporary::restorePrefix) + Uuid::random().upper() + ".json",
                 vault.string(), restoreName);
         }},
        {"empty file",
         [&](const fs::path& p) {
             test::writeFile(p / good, "");
             fs::create_directory(p / restoreName);
             return p / good;
         }},
        {"4096 bytes",
         [&](const fs::path& p) {
             std::string text = dumpJson(Json{{"vault", vault.string()}, {"name", restoreName}});
             // Trailing spaces keep the JSON valid, so the length alone must cause the refusal.
             text.resize(4096, ' ');
             test::writeFile(p / good, text);
             fs::create_directory(p / restoreName);
             return p / good;
         }},
        {"symbolic link",
         [&](const fs::path& p) {
             // The link's target is a complete and matching record, so following the link would
             // make the sweep delete the directory.
             const fs::path target = p / "real-record.json";
             test::writeFile(target, dumpJson(Json{{"vault", vault.string()}, {"name", restoreName}}));
             fs::create_symlink(target, p / good);
             fs::create_directory(p / restoreName);
             return p / good;
         }},
        {"not JSON",
         [&](const fs::path& p) {
             test::writeFile(p / good, "{\"vault\":");
             fs::create_directory(p / restoreName);
             return p / good;
         }},
        {"work directory is a link",
         [&](const fs::path& p) {
             // The link points at a folder the sweep must never empty.
             fs::create_directory(p / "precious");
             test::writeFile(p / "precious" / "keep", "x");
             test::writeFile(p / good, dumpJson(Json{{"vault", vault.string()}, {"name", restoreName}}));
             fs::create_directory_symlink(p / "precious", p / restoreName);
             return p / good;
         }},
        {"record of another user",
         [&](const fs::path& p) {
             const fs::path record = recordFor(p, good, vault.string(), restoreName);
             // Changing the owner needs root. For other users the record is removed instead, and
             // the case then shows only that a directory without a record is left alone.
             if (::geteuid() == 0)
                 EXPECT_EQ(::chown(record.c_str(), 65534, 65534), 0);
             else
                 fs::remove(record); // only root can give a file away
             return record;
         }},
        {"work directory of another user",
         [&](const fs::path& p) {
             const fs::path record = recordFor(p, good, vault.string(), restoreName);
             if (::geteuid() == 0)
                 EXPECT_EQ(::chown((p / restoreName).c_str(), 65534, 65534), 0);
             else
                 fs::remove(record);
             return record;
         }},
        {"work directory is a file",
         [&](const fs::path& p) {
             test::writeFile(p / good, dumpJson(Json{{"vault", vault.string()}, {"name", restoreName}}));
             test::writeFile(p / restoreName, "x");
             return p / good;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The pointer difference is the case's index, so the third case works in "case-2" and no
        // case sees another's files.
        const fs::path parent = dir / (std::string("case-") + std::to_string(&c - cases.data()));
        fs::create_directory(parent);
        const fs::path record = c.make(parent);
        const std::vector<std::string> before = entries(parent);
        VaultTemporary::sweep(vault, {parent});
        EXPECT_EQ(entries(parent), before);
        // The listing covers only the top level, so the content behind the link needs its own
        // check.
        if (fs::exists(parent / "precious")) {
            EXPECT_TRUE(fs::exists(parent / "precious" / "keep"));
        }
    }
}

TEST(VaultTemporaryTest, RecordThatCannotBeCreatedLeavesNoDirectoryBehind)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime opens a pipe to check each new type of error it sees; with no "
                    "descriptor left it reports a bad object where there is none";
#endif
    test::TempDir dir;
    // Use up every descriptor so the record's open fails while the directory
    // (made without descriptors) is created.
    const int probe = ::dup(0);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // dup returns the lowest free descriptor and the limit is one above the highest number
    // allowed. If probe is 5, numbers 0 to 4 are taken and 5 is now out of bounds, so the next
    // open fails.
    tight.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    Result<VaultTemporary> work = VaultTemporary::create(dir / "pelk", dir.path(), VaultTemporary::restorePrefix);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // The limit is already restored here, since a failing ASSERT would leave the test early and
    // listing the folder needs a descriptor itself.
    ASSERT_FALSE(work.ok());
    EXPECT_TRUE(work.error().is<FileError>(FileError::Code::fileWriteUnknown)) << work.error().description();
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// The parent is a regular file, so making a directory under it fails, and the system's error code
// must still be readable from the returned error.
TEST(VaultTemporaryTest, DirectoryThatCannotBeCreatedFails)
{
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    Result<VaultTemporary> work = VaultTemporary::create(dir / "pelk", dir / "file", VaultTemporary::restorePrefix);
    ASSERT_FALSE(work.ok());
    EXPECT_NE(posixCode(work.error()), 0) << work.error().description();
}

} // namespace vaultTemporaryTest
