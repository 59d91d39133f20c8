/*
 * Joins a LiveDrawer to a backup folder, a destination and the jobs that write to it, all under
 * the drawer's temporary folder. A run goes from drawer.source() through jobs->backUp() into
 * `folder`, and ledger(), names() and refsOf() then read back what it left on disk. A test that
 * sets hooks must call rebuild() before the next run.
 */
#pragma once

// A backup folder with its destination and jobs beside a live drawer.
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupDestination.h"
#include "core/Backup/BackupFolder.h"
#include "core/Backup/BackupJobs.h"
#include "core/Platform/FileTree.h"
#include "tests/core/Backup/BackupJobFixture.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"

#include <set>

namespace pelk::test {

// The same arguments give the same bytes, so a test can repeat a key exactly or, with another
// fill, make a different key of the same generation. The second block is one higher than the
// first, 0x41 for 0x40, to keep the two apart.
inline VaultArchive::BackupKey backupKey(std::int64_t generation, std::uint8_t fill = 0x40)
{
    return VaultArchive::BackupKey{SecretBytes(Bytes(32, fill)), Bytes(32, static_cast<std::uint8_t>(fill + 1)),
                                   VaultArchive::rounds, generation};
}

// Initialisers run in declaration order and use the members above them: the destination needs the
// registry, folder and drawer, and makeJobs() needs nearly everything, so `jobs` must stay last.
struct BackupBench {
    BackupBench() = default;
    // Destinations that tell and bring down cloud placeholders through `cloud`.
    explicit BackupBench(BackupDestination::Cloud cloud) : registry(mainQueue, std::move(cloud)) { }

    LiveDrawer drawer;
    ManualClock clock{Date{1'700'000'000.0}};
    ProcessScratch scratch{drawer.tmp / "scratch"};
    std::unique_ptr<IcuBackupCalendar> calendar = IcuBackupCalendar::make("Europe/Berlin", 2);
    ManualMainQueue mainQueue;
    // The constructor that takes a cloud overrides this initialiser; the destination below is then
    // made from that registry.
    BackupDestination::Registry registry{mainQueue};
    BackupFolder folder{drawer.tmp / "disk", Uuid::random()};
    std::shared_ptr<BackupDestination> destination = registry.forFolder(folder, drawer.tmp / "ledger.json");
    VaultArchive::BackupKey key = backupKey(1);
    BackupJobHooks hooks;
    std::unique_ptr<BackupJobs> jobs = makeJobs();

    std::unique_ptr<BackupJobs> makeJobs()
    {
        // The services hold plain pointers to the bench's clock, scratch and calendar, so the jobs
        // must not outlive the bench. The destination is kept across rebuilds.
        return std::make_unique<BackupJobs>(destination, BackupJobs::Services{.clock = &clock,
                                                                              .scratch = &scratch,
                                                                              .calendar = calendar.get(),
                                                                              .connections = drawer.connections,
                                                                              .hooks = hooks});
    }
    // After changing `hooks`.
    void rebuild() { jobs = makeJobs(); }

    Result<BackupOutcome> backUp(const BackupJobs::IsCancelled& isCancelled = {})
    {
        // Passes no older keys and no snapshot reason; a test that needs either calls the jobs
        // directly.
        return jobs->backUp(drawer.source(), key, {}, std::nullopt, isCancelled);
    }

    VerificationLedger ledger() const { return VerificationLedger::load(destination->ledgerURL()); }

    // Every file name under the folder's "snapshots" and "blobs", hidden
    // ones included.
    std::set<std::string> names(const std::filesystem::path& dir) const
    {
        std::set<std::string> found;
        // A folder that cannot be listed, such as one not made yet, gives an empty set.
        if (auto listed = FileTree::listNames(dir))
            found.insert(listed->begin(), listed->end());
        return found;
    }
    std::set<std::string> snapshotNames() const { return names(folder.snapshots()); }
    std::set<std::string> blobNames() const { return names(folder.blobs()); }

    SnapshotRefs refsOf(const std::filesystem::path& snapshot)
    {
        // A throwaway ledger keeps this scan's records out of the destination's own.
        VerificationLedger scratchLedger;
        auto scanned = jobs->scan(snapshot, {key}, scratchLedger, clock.now(), {});
        EXPECT_TRUE(scanned.ok()) << scanned.error().description();
        return scanned ? scanned->refs : SnapshotRefs{};
    }
};

} // namespace pelk::test
