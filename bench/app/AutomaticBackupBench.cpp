/*
 * Measures AutomaticBackup::refresh with two backup folders, once on a keychain in memory and once
 * on the desktop's Secret Service. Both benchmarks pass their keychain to one function, which
 * stores a key, builds the backup object and times the refresh calls alone, so the gap between the
 * figures is the cost of the real keyring.
 */
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/BackupFolderDestination.h"

#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupFolder.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Vault/ProcessScratch.h"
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

// refresh() over two real backup folders with one key stored: one keyring
// read and two ledger reads on the main thread.
void refreshTwoDestinations(benchmark::State& state, Keychain& keychain)
{
    // The objects that backup points to are declared before it and so outlive it.
    test::TempDir dir;
    test::ManualClock clock;
    test::ManualMainQueue mainQueue;
    test::ScriptedSession session;
    test::ManualTicker ticker;
    test::RealBackupFolders folders(dir.path(), clock, mainQueue);
    WorkerPool pool{1, "bench"};
    // A random name keeps this entry apart from others in a real keyring.
    const std::string account = "pelk-bench-" + Uuid::random().upper();
    KeyManager keys(keychain, std::string(KeyManager::defaultService), account + ".backup-keys");
    if (!BackupKeychain(keys).save({VaultArchive::BackupKey{SecretBytes(Bytes(32, 1)), Bytes(32, 2), 1000, 1}}))
        std::abort();

    // Captured by reference below, so it has to outlive backup.
    std::vector<std::shared_ptr<BackupScheduler::Destination>> destinations{folders.make("one"), folders.make("two")};
    AutomaticBackup backup(
        BackupScheduler::Services{
            .session = &session, .clock = &clock, .mainQueue = &mainQueue, .pool = &pool, .ticker = &ticker},
        true, [](bool) {}, BackupKeychain(keys), [&] { return destinations; }, BackupPolicy{}, nullptr);
    // The stored key is deleted only after the loop, since each refresh reads it.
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
    // Leaves before any keyring access, and without entering the timed loop.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("no session bus");
        return;
    }
    SecretServiceKeychain keychain;
    refreshTwoDestinations(state, keychain);
}
BENCHMARK(BM_RefreshSecretService)->Unit(benchmark::kMicrosecond);

} // namespace
