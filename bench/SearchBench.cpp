#include "core/Search/CardSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace pelk;

// Search runs on every keystroke with no cut-off, so the figures that matter
// are the time of one query against a whole drawer (1, 2 and 4 characters
// typed) and the time to rebuild the index after the card list changes.
namespace {

const char* const words[] = {
    "bank",
    "mail",
    "home",
    "work",
    "travel",
    "visa",
    "master",
    "insurance",
    "car",
    "health",
    "doctor",
    "school",
    "wifi",
    "router",
    "server",
    "cloud",
    "github",
    "amazon",
    "energy",
    "water",
    "phone",
    "mobile",
    "tax",
    "pension",
    "gym",
    "library",
    "airline",
    "hotel",
    "passport",
    "licence",
    "office",
    "shop",
    "stream",
    "music",
    "video",
    "game",
    "caf\xC3\xA9",
    "m\xC3\xBCller",
    "z\xC3\xBCrich",
    "\xE6\x9D\xB1\xE4\xBA\xAC",
    "s\xC3\xA3o paulo",
};
const char* const fieldNames[] = {
    "Username", "Password",    "Email",           "URL",         "PIN",     "Account number", "IBAN", "Notes",
    "Phone",    "Customer ID", "Security answer", "Licence key", "Address", "Policy number",
};

struct Drawer {
    std::vector<StashCard> cards;
    CardSearch::UsageMap usage;
};

std::string word(std::mt19937& rng) { return words[rng() % std::size(words)]; }

std::string randomText(std::mt19937& rng, std::size_t length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.@ ";
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

Drawer makeDrawer(std::size_t cardCount)
{
    std::mt19937 rng(42);
    const Date now = SystemClock::shared().now();
    Drawer d;
    d.cards.reserve(cardCount);
    for (std::size_t i = 0; i < cardCount; ++i) {
        StashCard c;
        c.title = word(rng) + " " + word(rng) + " " + std::to_string(i);
        if (i % 2 == 0)
            c.subtitle = word(rng) + " account";
        if (i % 3 == 0)
            c.aliases = {word(rng), word(rng) + " " + std::to_string(i % 97)};
        c.isFavorite = i % 50 == 0;
        for (int f = 0; f < 6; ++f) {
            StashField field;
            field.name = fieldNames[rng() % std::size(fieldNames)];
            switch (f) {
            case 0:
                field.value = word(rng) + "." + std::to_string(rng() % 1000) + "@example.com";
                break;
            case 1:
                field.value = randomText(rng, 16);
                field.isSensitive = true;
                break;
            case 2:
                field.value = "https://" + word(rng) + ".example.org/login";
                break;
            case 3:
                field.value = std::to_string(rng() % 100000000);
                break;
            case 4:
                field.value = word(rng) + " " + word(rng) + " " + randomText(rng, 8);
                break;
            default:
                field.value = randomText(rng, 24);
                break;
            }
            field.isFavorite = rng() % 40 == 0;
            c.fields.push_back(std::move(field));
        }
        if (i % 5 == 0) {
            StashAttachment a;
            a.title = word(rng) + " scan";
            a.fileName = "scan-" + std::to_string(i) + ".pdf";
            a.byteSize = 1000;
            c.attachments.push_back(std::move(a));
        }
        d.cards.push_back(std::move(c));
    }
    // Usage on a tenth of the fields, loaded in one go as the repository
    // reads it from its table.
    for (const StashCard& c : d.cards)
        for (const StashField& f : c.fields)
            if (rng() % 10 == 0)
                d.usage[f.id] = FieldUsage{static_cast<std::int64_t>(rng() % 30),
                                           now.addingSeconds(-static_cast<double>(rng() % (10 * 86400)))};
    return d;
}

const Drawer& drawer(std::size_t cards)
{
    static std::map<std::size_t, Drawer> made;
    auto it = made.find(cards);
    if (it == made.end())
        it = made.emplace(cards, makeDrawer(cards)).first;
    return it->second;
}

const std::vector<std::string>& queries(std::size_t length)
{
    static const std::map<std::size_t, std::vector<std::string>> byLength = {
        {1, {"a", "e", "s", "m", "b", "x", "1", "p"}},
        {2, {"ba", "ma", "pa", "ho", "er", "us", "wi", "ca"}},
        {4, {"bank", "mail", "pass", "home", "visa", "user", "exam", "trav"}},
    };
    return byLength.at(length);
}

// Arguments: number of cards, query length. Each iteration is one query,
// cycling through typical prefixes of that length.
void BM_Query(benchmark::State& state)
{
    const Drawer& d = drawer(static_cast<std::size_t>(state.range(0)));
    const CardSearch::Index index(d.cards);
    const auto& qs = queries(static_cast<std::size_t>(state.range(1)));
    const std::uint64_t usageVersion = CardSearch::newUsageVersion();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto r = CardSearch::results(qs[i++ % qs.size()], index, d.usage, SystemClock::shared(), usageVersion);
        hits += r.fields.size() + r.attachments.size() + r.cards.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Query)
    ->ArgsProduct({{10'000, 100'000}, {1, 2, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_IndexBuild(benchmark::State& state)
{
    const Drawer& d = drawer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CardSearch::Index index(d.cards);
        benchmark::DoNotOptimize(index);
    }
}
void buildSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_IndexBuild)->Apply(buildSizes);

// The build as the application pays for it: from the store's list of
// shared cards, as the store hands it over. The index is
// dropped after the clock stops. Linear growth is the aim: 100,000 cards
// within 10 times the 10,000-card figure.
void BM_IndexBuildFromList(benchmark::State& state)
{
    const Drawer& d = drawer(static_cast<std::size_t>(state.range(0)));
    std::vector<std::shared_ptr<const StashCard>> shared;
    shared.reserve(d.cards.size());
    for (const StashCard& card : d.cards)
        shared.push_back(std::make_shared<const StashCard>(card));
    const CardSearch::Index::Cards list = std::make_shared<const std::vector<CardSearch::CardRef>>(std::move(shared));
    for (auto _ : state) {
        std::optional<CardSearch::Index> index(std::in_place, list);
        benchmark::DoNotOptimize(index);
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexBuildFromList)->Apply(buildSizes);

// One card of the list replaced, as a save replaces it, and the index
// brought up to the new list, as the first search after the save does.
void BM_IndexUpdateOneCard(benchmark::State& state)
{
    const Drawer& d = drawer(static_cast<std::size_t>(state.range(0)));
    std::vector<CardSearch::CardRef> shared;
    for (const StashCard& card : d.cards)
        shared.push_back(std::make_shared<const StashCard>(card));
    CardSearch::Index index(std::make_shared<const std::vector<CardSearch::CardRef>>(shared));
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t at = (n++ * 7919) % shared.size();
        StashCard edited = *shared[at];
        edited.fields[0].value = "edited " + std::to_string(n);
        shared[at] = std::make_shared<const StashCard>(std::move(edited));
        auto list = std::make_shared<const std::vector<CardSearch::CardRef>>(shared);
        state.ResumeTiming();
        index = index.updatedTo(std::move(list));
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_IndexUpdateOneCard)->Apply(buildSizes);

// This thread's processor time in seconds: on a machine busy with other work
// the wall clock measures the neighbours as much as the code, so both are
// reported.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One run's times: its thread's processor time and the wall clock.
struct Timed {
    double cpu, wall;
};

template <class F> Timed timed(F&& body)
{
    const double cpu = threadSeconds(), wall = wallSeconds();
    body();
    return {threadSeconds() - cpu, wallSeconds() - wall};
}

// Median, and worst, of several runs.
struct Spread {
    Timed median, worst;
};

template <class F> Spread spreadOf(int runs, F&& body)
{
    std::vector<double> cpu, wall;
    for (int i = 0; i < runs; ++i) {
        const Timed t = timed([&] { body(i); });
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {{cpu[cpu.size() / 2], wall[wall.size() / 2]}, {cpu.back(), wall.back()}};
}

template <class F> double medianOf(int runs, F&& body) { return spreadOf(runs, std::forward<F>(body)).median.cpu; }

// Pushes the processor's caches out by walking memory larger than they are,
// as the rest of the desktop does between two openings of the panel.
void evictCaches()
{
    static std::vector<std::uint64_t> sweep(64 << 20 >> 3, 1);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < sweep.size(); i += 8) {
        sweep[i] += sum;
        sum += sweep[i];
    }
    benchmark::DoNotOptimize(sum);
}

// The cards as the store holds them, each shared.
CardSearch::Index::Cards sharedList(const Drawer& d)
{
    std::vector<std::shared_ptr<const StashCard>> shared;
    shared.reserve(d.cards.size());
    for (const StashCard& card : d.cards)
        shared.push_back(std::make_shared<const StashCard>(card));
    return std::make_shared<const std::vector<CardSearch::CardRef>>(std::move(shared));
}

// The targets in one run. Queries at 10,000 cards for 1, 2 and 4 characters
// against 0.25 ms, on processor time and on the wall clock, warm and with
// the caches emptied first (`_cold`); the growth of each from 10,000 to
// 100,000 cards against 11 times (linear with room for the larger drawer's
// cache misses). The build as the application pays for it at 100,000 cards
// against 10 times the build at 10,000. And the first keystroke after a
// save, as the user waits for it: one card replaced, the index brought up
// to the new list and a one-letter query run, the worst of 40 saves against
// 8.3 ms at 10,000 cards and 16 ms at 100,000 (`*_vs_target` below 1 meets
// the target). Queries are made as the store makes them, with the usage
// map's version; `*_unversioned_us` is the same query without it, which
// compares the whole map each time.
void BM_SearchTargets(benchmark::State& state)
{
    const std::uint64_t usageVersion = CardSearch::newUsageVersion();
    for (auto _ : state) {
        std::map<std::size_t, std::map<std::size_t, Spread>> query; // by cards, by length
        std::map<std::size_t, std::map<std::size_t, Spread>> cold;
        for (std::size_t count : {10'000, 100'000}) {
            const Drawer& d = drawer(count);
            const CardSearch::Index index(sharedList(d));
            const int runs = count == 10'000 ? 401 : 101;
            for (std::size_t length : {1, 2, 4}) {
                const auto& qs = queries(length);
                auto search = [&](int i, std::uint64_t version) {
                    auto r = CardSearch::results(qs[static_cast<std::size_t>(i) % qs.size()], index, d.usage,
                                                 SystemClock::shared(), version);
                    benchmark::DoNotOptimize(r);
                };
                query[count][length] = spreadOf(runs, [&](int i) { search(i, usageVersion); });
                std::vector<Timed> coldRuns;
                for (int i = 0; i < 21; ++i) {
                    evictCaches();
                    coldRuns.push_back(timed([&] { search(i, usageVersion); }));
                }
                std::sort(coldRuns.begin(), coldRuns.end(), [](Timed a, Timed b) { return a.wall < b.wall; });
                cold[count][length] = {coldRuns[coldRuns.size() / 2], coldRuns.back()};
                if (count == 10'000) {
                    const std::string name = "query" + std::to_string(length) + "_";
                    state.counters[name + "unversioned_us"] =
                        spreadOf(runs, [&](int i) { search(i, 0); }).median.cpu * 1e6;
                }
            }
        }
        for (std::size_t length : {1, 2, 4}) {
            const std::string name = "query" + std::to_string(length) + "_";
            const Spread& q = query[10'000][length];
            state.counters[name + "us"] = q.median.cpu * 1e6;
            state.counters[name + "wall_us"] = q.median.wall * 1e6;
            state.counters[name + "vs_target"] = q.median.cpu / 250e-6;
            state.counters[name + "wall_vs_target"] = q.median.wall / 250e-6;
            state.counters[name + "cold_wall_us"] = cold[10'000][length].median.wall * 1e6;
            state.counters[name + "cold_vs_target"] = cold[10'000][length].median.wall / 250e-6;
            state.counters[name + "100k_us"] = query[100'000][length].median.cpu * 1e6;
            state.counters[name + "100k_wall_us"] = query[100'000][length].median.wall * 1e6;
            state.counters[name + "100k_cold_wall_us"] = cold[100'000][length].median.wall * 1e6;
            const double growth = query[100'000][length].median.cpu / q.median.cpu;
            state.counters[name + "growth"] = growth;
            state.counters[name + "growth_vs_target"] = growth / 11;
            state.counters[name + "cold_growth"] = cold[100'000][length].median.wall / cold[10'000][length].median.wall;
        }

        std::map<std::size_t, double> build;
        for (std::size_t count : {10'000, 100'000}) {
            const CardSearch::Index::Cards list = sharedList(drawer(count));
            build[count] = medianOf(5, [&](int) {
                CardSearch::Index built(list);
                benchmark::DoNotOptimize(built);
            });
        }
        state.counters["build10k_ms"] = build[10'000] * 1e3;
        state.counters["build100k_ms"] = build[100'000] * 1e3;
        state.counters["build_growth"] = build[100'000] / build[10'000];
        state.counters["build_growth_vs_target"] = build[100'000] / build[10'000] / 10;

        for (const auto& [count, target] : {std::pair<std::size_t, double>{10'000, 8.3e-3}, {100'000, 16e-3}}) {
            const Drawer& d = drawer(count);
            const CardSearch::Index::Cards first = sharedList(d);
            std::vector<CardSearch::CardRef> cards(*first);
            CardSearch::Index index(first);
            // The panel has searched before: the working memory of a search
            // is in place, as it is after the first keystrokes of a session.
            for (const std::string& q : queries(1))
                benchmark::DoNotOptimize(CardSearch::results(q, index, d.usage, SystemClock::shared(), usageVersion));
            std::vector<Timed> saves;
            for (int n = 1; n <= 40; ++n) {
                const std::size_t at = (static_cast<std::size_t>(n) * 7919) % cards.size();
                StashCard edited = *cards[at];
                edited.fields[0].value = "edited " + std::to_string(n);
                cards[at] = std::make_shared<const StashCard>(std::move(edited));
                auto list = std::make_shared<const std::vector<CardSearch::CardRef>>(cards);
                const auto& qs = queries(1);
                saves.push_back(timed([&] {
                    index = index.updatedTo(std::move(list));
                    auto r = CardSearch::results(qs[static_cast<std::size_t>(n) % qs.size()], index, d.usage,
                                                 SystemClock::shared(), usageVersion);
                    benchmark::DoNotOptimize(r);
                }));
            }
            std::vector<double> wall, cpu;
            for (const Timed& t : saves) {
                wall.push_back(t.wall);
                cpu.push_back(t.cpu);
            }
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            const std::string name = "save_then_key_" + std::to_string(count / 1000) + "k_";
            state.counters[name + "median_ms"] = wall[wall.size() / 2] * 1e3;
            state.counters[name + "worst_ms"] = wall.back() * 1e3;
            state.counters[name + "worst_vs_target"] = wall.back() / target;
            state.counters[name + "cpu_median_ms"] = cpu[cpu.size() / 2] * 1e3;
            state.counters[name + "cpu_worst_ms"] = cpu.back() * 1e3;
            state.counters[name + "cpu_worst_vs_target"] = cpu.back() / target;
        }
    }
}
BENCHMARK(BM_SearchTargets)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
