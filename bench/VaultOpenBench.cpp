/*
 * Measures the opening of an existing encrypted vault at three depths: the whole Vault::open, the
 * database opening alone, and a bare SQLCipher connection. The cost of a layer shows as the
 * difference between two figures. All three share one fixture, whose folder, keychain and root key
 * lead each opening to the same file. Closing happens while the timer is paused, and a failed
 * opening ends the process.
 */
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/Vault.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace pelk;
namespace fs = std::filesystem;

namespace {

constexpr int cardCount = 10000;

// One drawer of 10,000 cards (three fields each), built once: the schema by
// its migration, the rows by plain SQL.
struct Fixture {
    // Must stand above folder, which is built from it.
    test::TempDir dir;
    test::MemoryKeychain keychain;
    fs::path folder = dir / "pelk";
    SecretBytes root;

    // Opens, migrates, fills and shuts in that order: the inserts need the migrated tables, and
    // the benchmarks then open the file afresh. The vault itself ends with the constructor;
    // folder, keychain and root are what remains.
    Fixture()
    {
        Vault vault(folder, KeyManager(keychain), VaultSchema::Plan::current(pelk::test::systemClock()),
                    SourceConnections::Registry(), SystemClock::shared());
        auto queue = vault.open();
        if (!queue.ok())
            fail(queue.error());
        if (Status migrated = vault.schema().migrator.migrate(*queue->queue()); !migrated)
            fail(migrated.error());
        // PELK_TRY ends the filling at the first failed insert, and that error comes back as the
        // Status checked below.
        Status filled = queue->queue()->write([](Database& db) -> Status {
            for (int i = 0; i < cardCount; ++i) {
                // The same string goes into cardId of the three fields, which links them to this
                // card.
                const std::string id = Uuid::random().upper();
                PELK_TRY(db.execute("INSERT INTO card (id, title, subtitle, isFavorite, position, createdAt, "
                                    "updatedAt) VALUES (?, ?, ?, 0, ?, ?, ?)",
                                    id, "Card " + std::to_string(i), std::string("subtitle"), std::int64_t(i),
                                    std::int64_t(1700000000000), std::int64_t(1700000000000)));
                for (int f = 0; f < 3; ++f) {
                    // Values are 40 characters long, so 30,000 fields hold 1.2 million characters.
                    PELK_TRY(db.execute("INSERT INTO field (id, cardId, name, value, type, position, createdAt, "
                                        "updatedAt) VALUES (?, ?, ?, ?, 'text', ?, ?, ?)",
                                        Uuid::random().upper(), id, "Field " + std::to_string(f), std::string(40, 'v'),
                                        std::int64_t(f), std::int64_t(1700000000000), std::int64_t(1700000000000)));
                }
            }
            return success();
        });
        if (!filled)
            fail(filled.error());
        (void)queue->shut();
        // Read through the keychain the vault was opened with. The key has to be present by now,
        // as the dereference is unchecked.
        root = *KeyManager(keychain).rootKey().value();
    }

    // Static, so the benchmarks can use it for their own errors too.
    [[noreturn]] static void fail(const Error& error)
    {
        std::fprintf(stderr, "fixture: %s\n", error.description().c_str());
        std::abort();
    }
};

// Built on the first call and then kept. Callers fetch it before their timed loop, so building it
// is not measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

// The whole opening of an existing drawer: admission, checks, keychain read,
// SQLCipher keying (its PBKDF2 dominates), pragmas and the probe.
static void BM_VaultOpenExisting(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new Vault and KeyManager for each pass, so no pass reuses the objects of the one
        // before.
        Vault vault(f.folder, KeyManager(f.keychain), VaultSchema::Plan::current(pelk::test::systemClock()),
                    SourceConnections::Registry(), SystemClock::shared());
        auto queue = vault.open();
        if (!queue.ok())
            Fixture::fail(queue.error());
        // Closing checkpoints the log with full flushes: not the opening.
        state.PauseTiming();
        (void)queue->shut();
        // Timing resumes only after the shut, and the next pass opens the same file.
        state.ResumeTiming();
    }
}
// CPU time covers all threads of the process, while wall time decides how many passes run.
BENCHMARK(BM_VaultOpenExisting)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Keying and probing alone: what SQLCipher's key derivation costs. The
// opening's own share is the difference to the benchmark above.
static void BM_OpenDatabaseKeyAndProbe(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Gets the root key directly, so no keychain read is timed.
        auto queue = Vault::openDatabase(f.folder / Vault::databaseName, f.root);
        if (!queue.ok())
            Fixture::fail(queue.error());
        state.PauseTiming();
        (void)(*queue)->close();
        // Drops this loop's reference while the timer is paused; otherwise that would happen at
        // the end of the pass, with the timer running.
        queue = Result<std::shared_ptr<DatabaseQueue>>(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDatabaseKeyAndProbe)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The raw SQLCipher cost of deriving the page key: a connection keyed and
// probed with nothing else configured.
static void BM_SqlCipherKeyDerivation(benchmark::State& state)
{
    Fixture& f = fixture();
    // Derived once outside the loop, which keeps this step out of the figure.
    SecretBytes passphrase = *Vault::databasePassphrase(f.root);
    for (auto _ : state) {
        DatabaseConfiguration configuration;
        configuration.passphrase = passphrase;
        auto db = Database::open(f.folder / Vault::databaseName, configuration);
        if (!db.ok())
            Fixture::fail(db.error());
        // SQLCipher can put off key derivation until a page is read, so the query makes sure it is
        // timed. A wrong passphrase would also show here.
        auto count = (*db)->scalarInt64("SELECT count(*) FROM sqlite_master");
        if (!count.ok())
            Fixture::fail(count.error());
        state.PauseTiming();
        // Destroys the connection while the timer is stopped.
        db = Result<std::unique_ptr<Database>>(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqlCipherKeyDerivation)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
