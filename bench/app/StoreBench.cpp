#include "app/Design/Strings.h"
#include "app/Model/Store.h"
#include "app/Model/StoreLists.h"

#include "bench/BenchSupport.h"
#include "bench/app/FrameTiming.h"
#include "bench/app/UnlockedDrawer.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"

#include <QObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

using namespace pelk;

namespace {

constexpr int cardCount = 10'000;
constexpr int fieldsPerCard = 6;
constexpr int attachmentCount = 1'000;

using bench::check;

// An unlocked drawer of 10,000 cards with six fields each and 1,000
// attachments with their blob files, opened once.
struct Drawer : bench::UnlockedDrawer {
    Drawer() { fill(); }

    void fill()
    {
        auto store = attachments();
        CardRepository::WrappedKeys keys;
        std::vector<StashCard> cards;
        cards.reserve(cardCount);
        for (int i = 0; i < cardCount; ++i) {
            StashCard card{.id = Uuid::random(),
                           .title = "Card number " + std::to_string(i),
                           .subtitle = i % 3 == 0 ? std::optional<std::string>("subtitle") : std::nullopt,
                           .isFavorite = i % 50 == 0,
                           .createdAt = SystemClock::shared().now()};
            for (int f = 0; f < fieldsPerCard; ++f) {
                card.fields.push_back(
                    StashField{.id = Uuid::random(),
                               .name = "Field " + std::to_string(f),
                               .value = "a value of moderate length for field " + std::to_string(f) + " of card "
                                        + std::to_string(i),
                               .type = allFieldTypes[static_cast<std::size_t>(f) % allFieldTypes.size()],
                               .isSensitive = f == 2});
            }
            if (i % (cardCount / attachmentCount) == 0) {
                const std::string bytes(1024, static_cast<char>('a' + i % 26));
                KeptAttachment kept = check(store->keep(asBytes(bytes), "file.pdf", ContentType::pdf(), "File"));
                keys[kept.attachment.id] = kept.wrappedKey;
                card.attachments.push_back(kept.attachment);
            }
            cards.push_back(std::move(card));
        }
        check(repository->insert(cards, keys));
        check(repository->markSeeded());
        store->close();
    }

    // The first read after an unlock finds no page in the connection's cache.
    void emptyPageCache()
    {
        check(repository->queue()->inDatabase([](Database& db) { return db.execute("PRAGMA shrink_memory"); }));
    }
};

Drawer& drawer()
{
    static Drawer shared;
    return shared;
}

// The unlock's load on the main thread: cold is the first load after an
// unlock (every page decrypted again), warm a later one.
void BM_StoreLoad(benchmark::State& state)
{
    Drawer& d = drawer();
    const bool cold = state.range(0) != 0;
    const Strings strings{AppLanguage::english};
    Store store(SystemClock::shared(), strings);
    for (auto _ : state) {
        state.PauseTiming();
        store.close();
        auto attachments = d.attachments();
        if (cold)
            d.emptyPageCache();
        state.ResumeTiming();
        if (!store.load(d.repository, attachments))
            state.SkipWithError("load failed");
    }
    if (store.liveCards()->size() != cardCount || store.attachmentBytes() != attachmentCount * 1024)
        state.SkipWithError("the store does not hold the drawer");
    store.close();
}
BENCHMARK(BM_StoreLoad)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreReloadAfterSync(benchmark::State& state)
{
    Drawer& d = drawer();
    const Strings strings{AppLanguage::english};
    Store store(SystemClock::shared(), strings);
    if (!store.load(d.repository, d.attachments()))
        state.SkipWithError("load failed");
    for (auto _ : state)
        store.reloadAfterSync();
    store.close();
}
BENCHMARK(BM_StoreReloadAfterSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The attachments that went, between two card lists of the given number of
// cards, one attachment on every tenth card; half of the cards went.
void BM_VanishedAttachments(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<StashCard> cards(count);
    for (std::size_t i = 0; i < count; i += 10)
        cards[i].attachments.push_back(StashAttachment{.id = Uuid::random(), .byteSize = 1});
    const CardList before = StoreLists::sharing(std::vector<StashCard>(cards));
    cards.resize(count / 2);
    const CardList after = StoreLists::sharing(std::move(cards));
    const TrashList trash = StoreLists::empty<TrashedCard>();
    for (auto _ : state) {
        auto vanished = StoreLists::vanishedAttachments(before, trash, after, trash, {});
        benchmark::DoNotOptimize(vanished);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_VanishedAttachments)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN);

// A saved edit of one field in a drawer of 10,000 cards: the whole save as
// the caller waits for it (the write, its commit and flush, the new list
// published and what follows it) is the figure; the time from the commit to
// the publication is a counter. The anchor is the disk's floor as the
// editor's save reports it: a 4 KiB append to one growing file and its
// fdatasync in the drawer's folder, timed before each save; `vs_floor` is
// the median save over the median floor.
void BM_StoreSavePublishes(benchmark::State& state)
{
    Drawer& d = drawer();
    const Strings strings{AppLanguage::english};
    Store store(SystemClock::shared(), strings);
    if (!store.load(d.repository, d.attachments()))
        state.SkipWithError("load failed");
    using Clock = std::chrono::steady_clock;
    Clock::time_point committed;
    Clock::time_point published;
    const auto observer = d.repository->queue()->addCommitObserver([&] { committed = Clock::now(); });
    QObject::connect(&store, &Store::liveCardsChanged, [&] { published = Clock::now(); });
    std::vector<double> saves, floors, processorTimes;
    bench::AppendFloor floor(d.dir.path());
    double toPublish = 0;
    // Processor time of every thread (the queue's included): what the save
    // costs apart from the disk and from neighbours on a busy machine.
    auto processorMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    int n = 0;
    for (auto _ : state) {
        StashCard edit = *(*store.liveCards())[static_cast<std::size_t>(n % cardCount)];
        edit.fields[0].value = "edited " + std::to_string(n++);
        floors.push_back(floor.seconds() * 1e3);
        const auto start = Clock::now();
        const double processorStart = processorMs();
        if (!store.save(edit))
            state.SkipWithError("save failed");
        processorTimes.push_back(processorMs() - processorStart);
        const double whole = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(whole);
        saves.push_back(whole * 1e3);
        toPublish += std::chrono::duration<double>(published - committed).count();
    }
    const double median = bench::percentile(saves, 0.5);
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = bench::percentile(saves, 1.0);
    const double floorMs = bench::percentile(floors, 0.5);
    state.counters["floor_ms"] = floorMs;
    if (floorMs > 0)
        state.counters["vs_floor"] = median / floorMs;
    state.counters["cpu_median_ms"] = bench::percentile(processorTimes, 0.5);
    state.counters["commitToPublishMs"] = toPublish * 1e3 / static_cast<double>(state.iterations());
    d.repository->queue()->removeCommitObserver(observer);
    store.close();
}
BENCHMARK(BM_StoreSavePublishes)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50);

} // namespace
