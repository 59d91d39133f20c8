/*
 * Times writing and reading cards in a drawer database kept in the temporary folder. Each run of a
 * case builds its own `Drawer`, which opens and migrates the database before the timed loop
 * starts. `insertCards` supplies the rows for both cases: the write case calls it inside the timed
 * transaction, the read case once beforehand. A transaction that fails in the loop marks the run
 * as skipped, with its error text.
 */
#include "core/Database/DatabaseQueue.h"
#include "core/Vault/VaultSchema.h"
#include "tests/doubles/ManualClock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// A drawer database with the baseline schema in a fresh folder; removed with
// the fixture.
struct Drawer {
    fs::path folder;
    std::shared_ptr<DatabaseQueue> queue;

    Drawer()
    {
        std::string pattern = (fs::temp_directory_path() / "pelk-bench-XXXXXX").string();
        // `mkdtemp` overwrites the six X's in place, so it needs the string's writable buffer.
        folder = ::mkdtemp(pattern.data());
        queue = DatabaseQueue::open(folder / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 1))))
                    .value();
        (void)VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue);
    }
    ~Drawer()
    {
        // Released before the folder goes, so the fixture no longer holds the database whose files
        // are being deleted.
        queue.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Numbers cards and fields alike: `first` 100 and `count` 2 give C100 with F100 and C101 with
// F101.
Status insertCards(Database& db, std::int64_t first, std::int64_t count)
{
    for (std::int64_t i = first; i < first + count; ++i) {
        const std::string id = "C" + std::to_string(i);
        PELK_TRY(db.execute("INSERT INTO card (id, title, subtitle, isFavorite, position, favoritePosition, createdAt, "
                            "updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            id, "Card " + std::to_string(i), std::nullopt, false, i, std::nullopt, 1, 1));
        PELK_TRY(db.execute("INSERT INTO field (id, cardId, name, value, type, position, createdAt, updatedAt) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            "F" + std::to_string(i), id, "number", "1234 5678", "text", 0, 1, 1));
    }
    return success();
}

} // namespace

// One write transaction of N cards with one field each, through the
// convenience calls (each statement prepared anew) and the triggers.
static void BM_WriteCards(benchmark::State& state)
{
    Drawer drawer;
    std::int64_t next = 0;
    for (auto _ : state) {
        Status s = drawer.queue->write([&](Database& db) { return insertCards(db, next, state.range(0)); });
        if (!s.ok())
            state.SkipWithError(s.error().description().c_str());
        // Keeps ids from repeating: at 100 cards per transaction, the first iteration writes C0 to
        // C99, the second C100 to C199.
        next += state.range(0);
    }
    // Counts cards, not rows: each card also brings a field row.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteCards)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading every card row by column name, as the repository loads a drawer.
static void BM_ReadCards(benchmark::State& state)
{
    Drawer drawer;
    (void)drawer.queue->write([&](Database& db) { return insertCards(db, 0, state.range(0)); });
    for (auto _ : state) {
        std::int64_t sum = 0;
        Status s = drawer.queue->read([&](Database& db) {
            return db.query("SELECT * FROM card ORDER BY position", [&](Row& row) {
                // Feeding both columns into the sum keeps their reads from being optimised away.
                sum += row.int64("position") + static_cast<std::int64_t>(row.text("title").size());
                benchmark::DoNotOptimize(row.optionalText("subtitle"));
            });
        });
        if (!s.ok())
            state.SkipWithError(s.error().description().c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadCards)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
