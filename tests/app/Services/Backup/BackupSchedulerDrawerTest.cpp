#include "app/Services/Backup/BackupFailureText.h"
#include "app/Services/Backup/BackupFolderDestination.h"
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupFolder.h"
#include "core/Vault/ProcessScratch.h"
#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/app/Services/Backup/RealBackupFolders.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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

namespace fs = std::filesystem;

constexpr int namespacesOff = 77;

std::int64_t freeBytes(const fs::path& disk)
{
    struct statvfs info { };
    if (::statvfs(disk.c_str(), &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// Takes all of the disk's free space but `room` bytes, as a full disk has.
void leaveRoom(const fs::path& disk, std::int64_t room)
{
    const fs::path filler = disk / "filler";
    ::unlink(filler.c_str());
    const std::int64_t take = freeBytes(disk) - room;
    if (take <= 0)
        return;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(take)), 0);
    ::close(fd);
    EXPECT_EQ(freeBytes(disk), room);
}

// The space each file of a backup takes on the disk, in the order a backup
// writes them: the index, the blobs, the snapshot, the ledger.
std::vector<std::int64_t> footprints(const fs::path& folder, const fs::path& ledger)
{
    const auto taken = [](const fs::path& file) {
        struct stat info { };
        return ::stat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : 0;
    };
    std::vector<std::int64_t> sizes{taken(folder / "backup.json")};
    for (const char* kind : {"blobs", "snapshots"}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder / kind))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            sizes.push_back(taken(file));
    }
    sizes.push_back(taken(ledger));
    return sizes;
}

// One run of pelk over the drawer, with automatic backup into one folder on
// the small disk, ended as quitting ends it.
class FullDiskRun {
public:
    FullDiskRun(const fs::path& base, const fs::path& disk, MemoryKeychain& keychain, ManualClock& clock)
        : m_clock(clock)
        , m_scratch(base / "scratch")
        , m_calendar(IcuBackupCalendar::make("Europe/Berlin", 2))
        , m_session(std::make_unique<VaultSession>(
              VaultSession::Drawer{.directory = base / "pelk",
                                   .keys = KeyManager(keychain),
                                   .schema = VaultSchema::Plan::current(sharedClock(clock)),
                                   .connections = m_connections,
                                   .temporaryRoot = base / "tmp"},
              clock, m_strings, m_store, m_clipboard, m_events, &m_activities))
        , m_registry(m_mainQueue)
        , m_folder(std::make_shared<BackupFolderDestination>(
              m_registry.forFolder(BackupFolder(disk, writer()), disk / "ledger.json"),
              BackupJobs::Services{.clock = &clock,
                                   .scratch = &m_scratch,
                                   .calendar = m_calendar.get(),
                                   .connections = m_connections,
                                   .hooks = {}}))
        , m_source(*m_session)
        , m_scheduler(
              BackupScheduler::Services{.session = m_source,
                                        .clock = clock,
                                        .mainQueue = m_mainQueue,
                                        .pool = m_pool,
                                        .ticker = m_ticker,
                                        .quitPool = m_pool},
              [this] { return std::vector<std::shared_ptr<BackupScheduler::Destination>>{m_folder}; },
              [] {
                  VaultArchive::BackupKey key{SecretBytes(Bytes(32, 0x40)), Bytes(32, 0x41), 1000, 1};
                  return std::optional<BackupKeys>(BackupKeys{std::move(key), {}});
              },
              BackupPolicy{})
    {
        m_folder->destination()->setAvailability([] { return true; });
    }

    static const Uuid& writer()
    {
        static const Uuid id = Uuid::random();
        return id;
    }
    fs::path folder() const { return m_folder->destination()->folder().directory(); }
    Store& store() { return m_store; }
    VaultSession& session() { return *m_session; }

    // Backs up now; the status the folder is left with.
    BackupScheduler::Status backUp()
    {
        m_clock.advance(3600);
        m_scheduler.backUpNow(std::nullopt);
        settle();
        return m_scheduler.statuses().at(m_folder->path());
    }

    // What quitting does: the last backups, then the drawer closed and its
    // queue waited for.
    void quit()
    {
        m_clock.advance(60);
        m_scheduler.finishBeforeQuit();
        settle();
        m_session->stopWatching();
        m_session->lock(LockReason::termination);
        m_session->waitUntilReleased();
    }

private:
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            m_pool.waitUntilIdle();
            m_mainQueue.runUntilIdle();
        }
    }

    ManualClock& m_clock;
    Strings m_strings{AppLanguage::english};
    SourceConnections::Registry m_connections;
    ManualMainQueue m_mainQueue;
    RecordingActivities m_activities;
    RecordingThumbnails m_thumbnails;
    Store m_store{m_clock, m_strings, m_mainQueue, &m_activities, m_thumbnails.factory()};
    Journal m_journal;
    RecordingClipboard m_clipboard{m_journal};
    ManualSessionEvents m_events;
    ProcessScratch m_scratch;
    std::unique_ptr<IcuBackupCalendar> m_calendar;
    std::unique_ptr<VaultSession> m_session;
    BackupDestination::Registry m_registry;
    std::shared_ptr<BackupFolderDestination> m_folder;
    VaultSessionBackupSource m_source;
    ManualTicker m_ticker;
    WorkerPool m_pool{2, "full-disk-test"};
    BackupScheduler m_scheduler;
};

// In a forked child, whose namespaces the disk lives in: a drawer with
// attachments of one, several and more than one chunk's records, backed up
// to the small disk with room for everything, then, from scratch each time,
// with room that ends inside each file the backup writes in turn, then
// quit. Gtest's failures in the child make its exit status.
void fullDiskRuns(const fs::path& base)
{
    const fs::path disk = base / "Disk";
    if (!test::mountPrivateDisk(disk, "8m"))
        ::_exit(namespacesOff);
    MemoryKeychain keychain;
    ManualClock clock{Date{1'700'000'000.0}};
    std::vector<std::int64_t> sizes;
    {
        FullDiskRun run(base, disk, keychain, clock);
        ASSERT_OK(run.session().unlock(true));
        auto& attachments = *run.store().attachments();
        StashCard card{.id = Uuid::random(), .title = "Scans", .createdAt = clock.now()};
        CardRepository::WrappedKeys keys;
        for (const std::size_t size : {std::size_t{3'000}, std::size_t{300'000}, std::size_t{1'600'000}}) {
            Bytes bytes(size);
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 7 + size);
            auto kept = attachments.keep(bytes, "scan.pdf", ContentType::pdf(), "Scan");
            ASSERT_OK(kept);
            card.attachments.push_back(kept->attachment);
            keys[kept->attachment.id] = kept->wrappedKey;
        }
        ASSERT_OK(run.store().repository()->insert(card, keys));

        ASSERT_EQ(run.backUp().kind, BackupScheduler::Status::Kind::backedUp);
        sizes = footprints(run.folder(), disk / "ledger.json");
        run.quit();
        fs::remove_all(run.folder());
        fs::remove(disk / "ledger.json");
    }
    ASSERT_EQ(sizes.size(), 6u) << "the index, three blobs, a snapshot and the ledger";

    // No room at all, then room up to the middle of each file in turn.
    std::vector<std::int64_t> rooms{0};
    std::int64_t before = 0;
    for (const std::int64_t size : sizes) {
        rooms.push_back(before + size / 8192 * 4096);
        before += size;
    }
    for (const std::int64_t room : rooms) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        ASSERT_NO_FATAL_FAILURE(leaveRoom(disk, room));
        FullDiskRun run(base, disk, keychain, clock);
        ASSERT_OK(run.session().unlock(true));
        const BackupScheduler::Status status = run.backUp();
        // Only the ledger's own save fails after the snapshot is in place,
        // and the backup stands without it.
        if (room < before - sizes.back()) {
            EXPECT_EQ(status.kind, BackupScheduler::Status::Kind::failed);
            // In the words the settings show.
            EXPECT_EQ(backupFailureText(Strings(AppLanguage::english), status.failure),
                      QStringLiteral("The disk is full. Free up some space, then try again."));
        }
        run.quit();
        fs::remove_all(run.folder());
        fs::remove(disk / "ledger.json");
    }
}

// A backup folder on a disk that runs out of space at each write of a
// backup in turn: every job fails cleanly, with the words for a full disk,
// and quitting after it finds the process's memory intact (the sanitizer
// build checks each write and free).
TEST(BackupSchedulerFullDiskTest, EachWriteOntoAFullDiskFailsCleanlyAndQuittingAfterItHolds)
{
    TempDir tmp;
    fs::create_directories(tmp / "Disk");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fullDiskRuns(tmp.path());
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == namespacesOff)
        GTEST_SKIP() << "user and mount namespaces are not available here, so no disk can be mounted";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are above";
}

} // namespace
} // namespace pelk::test::backupSchedulerDrawerTest
