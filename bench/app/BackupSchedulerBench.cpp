#include "app/Services/Backup/BackupFolderDestination.h"
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupFolder.h"
#include "core/Vault/ProcessScratch.h"
#include "tests/app/Services/Backup/RealBackupFolders.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace pelk;

namespace {

// One tick on the main thread over two real backup folders whose ledgers
// hold the drawer's revision and a fresh verification cycle: the tick reads
// both ledgers, decides and starts nothing.
void BM_SchedulerTickTwoDestinations(benchmark::State& state)
{
    test::TempDir dir;
    test::ManualClock clock;
    test::ManualMainQueue mainQueue;
    test::ScriptedSession session;
    test::ManualTicker ticker;
    test::RealBackupFolders folders(dir.path(), clock, mainQueue);
    WorkerPool pool{1, "bench"};

    std::vector<std::shared_ptr<BackupScheduler::Destination>> destinations;
    std::filesystem::create_directories(dir / "ledgers");
    for (const char* name : {"one", "two"}) {
        auto destination = folders.make(name);
        VerificationLedger ledger;
        ledger.lastBackup = VerificationLedger::Status{};
        ledger.lastBackup->revision = session.revision_;
        ledger.lastBackup->at = clock.now().toMillis();
        ledger.lastCycleStartedAt = clock.now().toMillis();
        if (!ledger.save(destination->ledgerURL()))
            std::abort();
        destinations.push_back(destination);
    }
    BackupScheduler scheduler(
        BackupScheduler::Services{
            .session = &session, .clock = &clock, .mainQueue = &mainQueue, .pool = &pool, .ticker = &ticker},
        [&] { return destinations; },
        [] { return std::optional<BackupKeys>(BackupKeys{VaultArchive::BackupKey{}, {}}); }, BackupPolicy{});
    scheduler.tick();
    for (auto _ : state)
        scheduler.tick();
    pool.waitUntilIdle();
}
BENCHMARK(BM_SchedulerTickTwoDestinations)->Unit(benchmark::kMicrosecond);

} // namespace
