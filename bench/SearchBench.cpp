#include "core/Search/CardSearch.h"

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <random>

using namespace pelk;

// Search runs on every keystroke with no cut-off, so the figures that matter
// are the time of one query against a whole drawer (1, 2 and 4 characters
// typed) and the time to rebuild the index after the card list changes.
namespace {

const char* const words[] = {
    "bank",   "mail",    "home",   "work",   "travel", "visa",    "master", "insurance", "car",
    "health", "doctor",  "school", "wifi",   "router", "server",  "cloud",  "github",    "amazon",
    "energy", "water",   "phone",  "mobile", "tax",    "pension", "gym",    "library",   "airline",
    "hotel",  "passport", "licence", "office", "shop",  "stream",  "music",  "video",     "game",
    "caf\xC3\xA9", "m\xC3\xBCller", "z\xC3\xBCrich", "\xE6\x9D\xB1\xE4\xBA\xAC", "s\xC3\xA3o paulo",
};
const char* const fieldNames[] = {
    "Username", "Password", "Email", "URL", "PIN", "Account number", "IBAN", "Notes", "Phone",
    "Customer ID", "Security answer", "Licence key", "Address", "Policy number",
};

struct Drawer {
    std::vector<StashCard> cards;
    CardSearch::UsageMap usage;
};

std::string word(std::mt19937& rng)
{
    return words[rng() % std::size(words)];
}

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
            case 0: field.value = word(rng) + "." + std::to_string(rng() % 1000) + "@example.com"; break;
            case 1: field.value = randomText(rng, 16); field.isSensitive = true; break;
            case 2: field.value = "https://" + word(rng) + ".example.org/login"; break;
            case 3: field.value = std::to_string(rng() % 100000000); break;
            case 4: field.value = word(rng) + " " + word(rng) + " " + randomText(rng, 8); break;
            default: field.value = randomText(rng, 24); break;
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
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto r = CardSearch::results(qs[i++ % qs.size()], index, d.usage, SystemClock::shared());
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

// The build alone. The list the index is given is copied before the clock
// runs, and the index (which owns the list) is dropped after it stops: the
// heap's work on the many small blocks of the list, handing them out and
// taking them back, is the caller's, and on a large drawer it is mostly the
// allocator's cache misses, which grow faster than the drawer.
void BM_IndexBuildFromList(benchmark::State& state)
{
    const Drawer& d = drawer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<StashCard> cards = d.cards;
        state.ResumeTiming();
        std::optional<CardSearch::Index> index(std::in_place, std::move(cards));
        benchmark::DoNotOptimize(index);
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexBuildFromList)->Apply(buildSizes);

} // namespace

BENCHMARK_MAIN();
