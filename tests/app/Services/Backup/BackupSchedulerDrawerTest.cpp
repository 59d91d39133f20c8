#include "app/Services/Backup/BackupFolderDestination.h"
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupFolder.h"
#include "core/Vault/ProcessScratch.h"
#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/app/Services/Backup/RealBackupFolders.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"

#include <gtest/gtest.h>

namespace pelk::test::backupSchedulerDrawerTest {
namespace {

// The scheduler over a real drawer in a vault session and two real backup
// folders.
class BackupSchedulerDrawerTest : public VaultSessionFixture {
protected:
    std::size_t snapshots(const BackupFolderDestination& destination) const
    {
        return destination.destination()->folder().snapshotFiles().size();
    }

    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            pool.waitUntilIdle();
            mainQueue.runUntilIdle();
        }
    }

    RealBackupFolders folders{dir.path(), clock, mainQueue, connections};
    std::shared_ptr<BackupFolderDestination> one = folders.make("one");
    std::shared_ptr<BackupFolderDestination> two = folders.make("two");
    VaultSessionBackupSource source{*session};
    ManualTicker ticker;
    WorkerPool pool{2, "backup-drawer-test"};
    BackupScheduler scheduler{BackupScheduler::Services{.session = source,
                                                        .clock = clock,
                                                        .mainQueue = mainQueue,
                                                        .pool = pool,
                                                        .ticker = ticker,
                                                        .quitPool = pool},
                              [this] {
                                  return std::vector<std::shared_ptr<BackupScheduler::Destination>>{one, two};
                              },
                              [] {
                                  VaultArchive::BackupKey key{SecretBytes(Bytes(32, 0x40)), Bytes(32, 0x41), 1000, 1};
                                  return std::optional<BackupKeys>(BackupKeys{std::move(key), {}});
                              },
                              BackupPolicy{}};
};

TEST_F(BackupSchedulerDrawerTest, BacksUpBothFoldersByThePolicyAndOnceMoreAtQuit)
{
    ASSERT_OK(session->unlock(true));
    ASSERT_TRUE(store.createCard("first"));
    mainQueue.runUntilIdle();

    scheduler.tick();
    settle();
    EXPECT_EQ(snapshots(*one), 1u);
    EXPECT_EQ(snapshots(*two), 1u);
    EXPECT_EQ(scheduler.statuses().at(one->path()).kind, BackupScheduler::Status::Kind::backedUp);

    // An edit, five quiet minutes and an hour since the last success.
    ASSERT_TRUE(store.createCard("second"));
    mainQueue.runUntilIdle();
    scheduler.tick();
    settle();
    clock.advance(300);
    scheduler.tick();
    settle();
    EXPECT_EQ(snapshots(*one), 1u) << "the last success is not an hour old";
    clock.advance(3600);
    scheduler.tick();
    settle();
    EXPECT_EQ(snapshots(*one), 2u);
    EXPECT_EQ(snapshots(*two), 2u);

    // Quitting right after another edit writes one more to each.
    ASSERT_TRUE(store.createCard("third"));
    mainQueue.runUntilIdle();
    clock.advance(60);
    scheduler.finishBeforeQuit();
    // The manual clock never reaches the deadline, so a slow machine only
    // shortens the wait, never the backups: let them end before counting.
    settle();
    EXPECT_EQ(snapshots(*one), 3u);
    EXPECT_EQ(snapshots(*two), 3u);
}

} // namespace
} // namespace pelk::test::backupSchedulerDrawerTest
