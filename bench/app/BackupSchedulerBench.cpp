#include "app/Design/Strings.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/BackupScheduler.h"

#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "tests/app/Services/Backup/RealBackupFolders.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace pelk;

namespace {

// What both benchmarks run on: a scripted session and two real backup
// folders.
struct Bench {
    test::TempDir dir;
    test::ManualClock clock;
    test::ManualMainQueue mainQueue;
    test::ScriptedSession session;
    test::ManualTicker ticker;
    test::RealBackupFolders folders{dir.path(), clock, mainQueue};
    WorkerPool pool{1, "bench"};

    BackupScheduler::Services services()
    {
        return {.session = session,
                .clock = clock,
                .mainQueue = mainQueue,
                .pool = pool,
                .ticker = ticker,
                .quitPool = pool};
    }
};

// One tick on the main thread over two real backup folders whose ledgers
// hold the drawer's revision and a fresh verification cycle: the tick reads
// both ledgers, decides and starts nothing.
void BM_SchedulerTickTwoDestinations(benchmark::State& state)
{
    Bench bench;
    auto& [dir, clock, mainQueue, session, ticker, folders, pool] = bench;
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
        bench.services(), [&] { return destinations; },
        [] {
            return std::optional<BackupKeys>(BackupKeys{VaultArchive::BackupKey{}, {}});
        },
        BackupPolicy{});
    scheduler.tick();
    for (auto _ : state)
        scheduler.tick();
    pool.waitUntilIdle();
}
BENCHMARK(BM_SchedulerTickTwoDestinations)->Unit(benchmark::kMicrosecond);

// refresh() over two real backup folders with one key stored: one keyring
// read and two ledger reads on the main thread.
void refreshTwoDestinations(benchmark::State& state, Keychain& keychain)
{
    Bench bench;
    const std::string account = "pelk-bench-" + Uuid::random().upper();
    KeyManager keys(keychain, std::string(KeyManager::defaultService), account + ".backup-keys");
    if (!BackupKeychain(keys).save({VaultArchive::BackupKey{SecretBytes(Bytes(32, 1)), Bytes(32, 2), 1000, 1}}))
        std::abort();

    std::vector<std::shared_ptr<BackupScheduler::Destination>> destinations{bench.folders.make("one"),
                                                                            bench.folders.make("two")};
    const Strings strings{AppLanguage::english};
    test::UnavailableOffsite noOffsite{strings};
    AutomaticBackup backup(
        bench.services(), strings, true, [](bool) {}, BackupKeychain(keys), [&] { return destinations; },
        BackupPolicy{}, noOffsite.offsite);
    for (auto _ : state)
        backup.refresh();
    (void)BackupKeychain(keys).deleteKeys();
}

void BM_RefreshMemoryKeychain(benchmark::State& state)
{
    test::MemoryKeychain keychain;
    refreshTwoDestinations(state, keychain);
}
BENCHMARK(BM_RefreshMemoryKeychain)->Unit(benchmark::kMicrosecond);

// The real Secret Service, when a session bus with an unlocked keyring is
// there (scripts/run-tests provides one).
void BM_RefreshSecretService(benchmark::State& state)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("no session bus");
        return;
    }
    SecretServiceKeychain keychain;
    refreshTwoDestinations(state, keychain);
}
BENCHMARK(BM_RefreshSecretService)->Unit(benchmark::kMicrosecond);

} // namespace
