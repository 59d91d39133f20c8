/*
 * Checks the shared and exclusive lock that users of a drawer folder take through the file
 * .pelk-use inside it. acquire() gives a shared lock, or an exclusive one when its second argument
 * is true, and reports a clash as restoreInProgress. A lock lasts as long as its UseLock object,
 * so the scopes, reset() and moves in these tests decide who holds what.
 */
#include "core/Vault/UseLock.h"

#include "core/Vault/VaultError.h"

#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

namespace useLockTest {

using namespace pelk;
using pelk::test::TempDir;
using pelk::VaultRetention::UseLock;

namespace {

void expectRestoreInProgress(const Result<UseLock>& lock)
{
    ASSERT_FALSE(lock.ok());
    EXPECT_TRUE(lock.error().is<VaultError>(VaultError::Code::restoreInProgress));
    EXPECT_EQ(lock.error().description(), "a restore is in progress");
}

} // namespace

TEST(UseLockTest, SharedHoldersKeepTheExclusiveTakerOut)
{
    TempDir dir;
    std::optional<UseLock> reader;
    {
        auto a = UseLock::acquire(dir.path());
        ASSERT_OK(a);
        auto b = UseLock::acquire(dir.path());
        ASSERT_OK(b); // shared with shared is fine
        // This lock moves out of the block and outlives it, while b's ends at the closing brace.
        reader.emplace(std::move(a).value());
        expectRestoreInProgress(UseLock::acquire(dir.path(), true));
    }
    // One shared holder left: still refused.
    expectRestoreInProgress(UseLock::acquire(dir.path(), true));
    reader.reset();
    auto sweeper = UseLock::acquire(dir.path(), true);
    ASSERT_OK(sweeper);
    // And the exclusive holder keeps readers out.
    expectRestoreInProgress(UseLock::acquire(dir.path()));

    struct stat st { };
    ASSERT_EQ(::stat((dir / ".pelk-use").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
}

TEST(UseLockTest, UnusableLockFileIsARestoreInProgress)
{
    TempDir dir;
    expectRestoreInProgress(UseLock::acquire(dir / "missing"));
    std::filesystem::create_directory(dir / "linked");
    test::writeFile(dir / "target", "");
    // The link's target exists and is a plain file, yet acquire() must still refuse the link.
    std::filesystem::create_symlink(dir / "target", dir / "linked" / ".pelk-use");
    expectRestoreInProgress(UseLock::acquire(dir / "linked"));
}

TEST(UseLockTest, MovedLockStaysHeld)
{
    TempDir dir;
    auto first = UseLock::acquire(dir.path(), true);
    ASSERT_OK(first);
    UseLock moved = std::move(first).value();
    EXPECT_GE(moved.descriptor(), 0);
    expectRestoreInProgress(UseLock::acquire(dir.path()));
}

} // namespace useLockTest
