#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/VaultSchema.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pelk;

namespace {

// A keyed drawer of `cardCount` cards with six fields each, opened once: the
// SQLCipher key derivation happens at opening, outside the measured loop.
//
// With PELK_BENCH_DRAWERS set to a folder, the drawers are kept there and
// reused by later runs: a profiler (valgrind --tool=callgrind) then spends
// its time on the loads rather than on building the drawer.
struct Drawer {
    test::TempDir dir;
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<CardRepository> repo;

    explicit Drawer(int cardCount)
    {
        std::filesystem::path file = dir / "vault.sqlite";
        if (const char* kept = std::getenv("PELK_BENCH_DRAWERS"); kept && *kept)
            file = std::filesystem::path(kept) / ("cards-" + std::to_string(cardCount) + ".sqlite");
        std::error_code ignored;
        const bool existing = std::filesystem::exists(file, ignored);
        auto q = DatabaseQueue::open(file, DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 3))));
        if (!q)
            fail(q.error());
        queue = *q;
        auto r = pelk::test::makeRepository(queue);
        if (!r)
            fail(r.error());
        repo = *r;
        if (!existing)
            fill(cardCount);
    }

    void fill(int cardCount)
    {
        std::vector<StashCard> cards;
        cards.reserve(static_cast<std::size_t>(cardCount));
        for (int i = 0; i < cardCount; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = "Card number " + std::to_string(i),
                           .subtitle = i % 3 == 0 ? std::optional<std::string>("subtitle") : std::nullopt,
                           .isFavorite = i % 50 == 0,
                           .aliases = {},
                           .fields = {},
                           .attachments = {},
                           .createdAt = SystemClock::shared().now()};
            if (i % 4 == 0)
                card.aliases = {"alias " + std::to_string(i)};
            for (int f = 0; f < 6; ++f) {
                card.fields.push_back(
                    StashField{.id = Uuid::random(),
                               .name = "Field " + std::to_string(f),
                               .value = "a value of moderate length for field " + std::to_string(f) + " of card "
                                        + std::to_string(i),
                               .type = allFieldTypes[static_cast<std::size_t>(f) % allFieldTypes.size()],
                               .isSensitive = f == 2,
                               .isFavorite = false,
                               .sourceAttachmentID = std::nullopt});
            }
            cards.push_back(std::move(card));
        }
        if (auto s = repo->insert(cards, {}); !s)
            fail(s.error());
    }

    [[noreturn]] static void fail(const Error& error)
    {
        std::fprintf(stderr, "pelk: bench setup failed — %s\n", error.description().c_str());
        std::abort();
    }
};

// One drawer per size for the whole run: building one (10,000 inserts and a
// key derivation) costs far more than the loads, and Google Benchmark calls
// each benchmark function several times while it settles on an iteration
// count.
Drawer& drawerOf(int cardCount)
{
    static std::map<int, std::unique_ptr<Drawer>> drawers;
    auto& slot = drawers[cardCount];
    if (!slot)
        slot = std::make_unique<Drawer>(cardCount);
    return *slot;
}

} // namespace

static double threadCpuMillis()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The unlock path's full load: four statements over every card row. The
// work runs on the database queue's thread, so the time is wall-clock time;
// `queueCpuMs` is the CPU time the queue's thread spent per load, which
// stays meaningful on a busy machine.
static void BM_LoadCards(benchmark::State& state)
{
    Drawer& drawer = drawerOf(static_cast<int>(state.range(0)));
    // Every iteration alike: the first load after opening reads and decrypts
    // the pages, the later ones find them in the page cache.
    if (!drawer.repo->loadCards())
        state.SkipWithError("warm-up load failed");
    double cpu = 0;
    for (auto _ : state) {
        auto cards = drawer.queue->read([&](Database& db) -> Result<std::vector<StashCard>> {
            const double start = threadCpuMillis();
            auto all = CardRepository::cards(db);
            cpu += threadCpuMillis() - start;
            return all;
        });
        if (!cards || cards->size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(cards);
    }
    state.counters["queueCpuMs"] = cpu / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadCards)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the entry point, live cards only.
static void BM_LoadCardsEntryPoint(benchmark::State& state)
{
    Drawer& drawer = drawerOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto cards = drawer.repo->loadCards();
        if (!cards)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(cards);
    }
}
BENCHMARK(BM_LoadCardsEntryPoint)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first load after unlocking: every page still to be read from the file
// and decrypted (the file itself is in the system's cache). The connection's
// page cache is emptied between loads, outside the measured time.
static void BM_LoadCardsColdCache(benchmark::State& state)
{
    Drawer& drawer = drawerOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (auto s = drawer.queue->inDatabase([](Database& db) { return db.execute("PRAGMA shrink_memory"); }); !s)
            state.SkipWithError("shrink failed");
        state.ResumeTiming();
        auto cards = drawer.repo->loadCards();
        if (!cards)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(cards);
    }
}
BENCHMARK(BM_LoadCardsColdCache)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cold load's page share alone: the same statements after the page
// cache was emptied, each row stepped over and nothing read from it, so
// the time is the pages' reading and decryption and the statements' own
// walk. The load's object share is BM_LoadCardsColdCache less this.
static void BM_ReadPagesColdCache(benchmark::State& state)
{
    Drawer& drawer = drawerOf(static_cast<int>(state.range(0)));
    static const char* const statements[] = {
        "SELECT cardId AS ownerId, alias, position FROM cardAlias",
        "SELECT cardId, id, name, value, type, isSensitive, isFavorite, sourceAttachmentId, favoritePosition, "
        "position\n"
        "FROM field",
        "SELECT cardId, id, title, fileName, contentType, byteSize, position FROM attachment",
        "SELECT id, title, subtitle, isFavorite, createdAt, deletedAt, favoritePosition, position FROM card",
    };
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (auto s = drawer.queue->inDatabase([](Database& db) { return db.execute("PRAGMA shrink_memory"); }); !s)
            state.SkipWithError("shrink failed");
        state.ResumeTiming();
        auto rows = drawer.queue->read([&](Database& db) -> Result<std::int64_t> {
            const double start = threadCpuMillis();
            std::int64_t count = 0;
            for (const char* sql : statements)
                PELK_TRY(db.query(sql, [&](Row&) { ++count; }));
            cpu += threadCpuMillis() - start;
            return count;
        });
        if (!rows)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rows);
    }
    state.counters["queueCpuMs"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadPagesColdCache)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
