#include "app/Design/Strings.h"
#include "app/Model/HUDRows.h"


#include <benchmark/benchmark.h>

#include <random>

using namespace pelk;

// The panel rebuilds its list on every keystroke: the rows must cost next to
// nothing beside the search itself, even when one letter hits most fields of
// a large drawer, and the panel only ever reads a screenful of them.
namespace {

const char* const words[] = {
    "bank", "mail", "home",  "work",   "travel", "visa",    "master", "insurance", "car",     "health",
    "doctor", "school", "wifi", "router", "server", "cloud", "github", "amazon",  "energy",  "water",
    "phone", "mobile", "tax",  "pension", "gym",  "library", "airline", "hotel",   "passport", "licence",
};
const char* const fieldNames[] = {
    "Username", "Password", "Email", "URL", "PIN", "Account number", "IBAN", "Notes", "Phone", "Customer ID",
};

struct Drawer {
    CardList live;
    TrashList trashed;
    CardSearch::UsageMap usage;
    OpenedMap opened;
    FavoriteOrder favoriteOrder;
    CardSearch::Index index;
    HUDRows scratch;
};

// A word of the list, picked by a number.
std::string wordFor(std::size_t n)
{
    return words[n % std::size(words)];
}

// How many favourites a drawer has: one card in `cardEvery` and one field
// in `fieldEvery`.
struct Favorites {
    unsigned cardEvery;
    unsigned fieldEvery;
};
// About 80 favourites, and about 1,700 (a list nobody scrolls through, to
// see what the cost of each favourite is).
constexpr Favorites typical{500, 1000}, many{50, 40};

// 10,000 cards of 6 fields, every fifth with an attachment; a tenth of the
// fields copied in the last ten days, 200 cards opened in the last month,
// cards made over two years; and the scratch card with three items.
Drawer makeDrawer(std::size_t count, Favorites favorites)
{
    std::mt19937 rng(42);
    const Date now = SystemClock::shared().now();
    Drawer d;
    auto cards = std::make_shared<std::vector<SharedCard>>();
    std::vector<StashCard> plain;
    std::int64_t favoritePosition = 0;
    for (std::size_t i = 0; i < count; ++i) {
        StashCard c;
        c.title = wordFor(i * 7) + " " + wordFor(i * 13 + 1) + " " + std::to_string(i);
        if (i % 2 == 0)
            c.subtitle = wordFor(i) + " account";
        c.isFavorite = i % favorites.cardEvery == 0;
        c.createdAt = now.addingSeconds(-static_cast<double>(rng() % (730 * 86400)));
        const std::string n = std::to_string(i);
        const std::string values[] = {
            wordFor(i + 3) + "." + n + "@example.com", "pw-" + std::to_string(rng()) + "-" + n,
            "https://" + wordFor(i + 5) + ".example.org/login", std::to_string(rng() % 100000000),
            wordFor(i + 11) + " member " + n, wordFor(i + 17) + " note " + std::to_string(rng() % 997),
        };
        for (std::size_t f = 0; f < std::size(values); ++f) {
            StashField field{.name = fieldNames[(i + f) % std::size(fieldNames)], .value = values[f],
                             .isSensitive = f == 1, .isFavorite = rng() % favorites.fieldEvery == 0};
            if (field.isFavorite)
                d.favoriteOrder[field.id] = favoritePosition++;
            if (rng() % 10 == 0)
                d.usage[field.id] = FieldUsage{static_cast<std::int64_t>(1 + rng() % 30),
                                               now.addingSeconds(-static_cast<double>(rng() % (10 * 86400)))};
            c.fields.push_back(std::move(field));
        }
        if (i % 5 == 0)
            c.attachments.push_back(
                StashAttachment{.title = wordFor(i) + " scan", .fileName = "scan-" + n + ".pdf", .byteSize = 1000});
        if (c.isFavorite)
            d.favoriteOrder[c.id] = favoritePosition++;
        if (i % 50 == 7)
            d.opened[c.id] = now.addingSeconds(-static_cast<double>(rng() % (30 * 86400)));
        plain.push_back(c);
        cards->push_back(std::make_shared<const StashCard>(std::move(c)));
    }
    StashCard scratch;
    scratch.id = StashCard::scratchID();
    scratch.title = "Scratch";
    for (int f = 0; f < 3; ++f)
        scratch.fields.push_back(StashField{.name = "Note", .value = "scratch note " + std::to_string(f)});
    for (const StashField& f : scratch.fields)
        d.scratch.push_back(HUDRow{HUDRow::Field{scratch.id, f}});
    plain.push_back(scratch);
    cards->push_back(std::make_shared<const StashCard>(std::move(scratch)));
    d.live = std::move(cards);
    auto trash = std::make_shared<std::vector<SharedTrashedCard>>();
    for (int i = 0; i < 20; ++i)
        trash->push_back(std::make_shared<const TrashedCard>(TrashedCard{StashCard{.title = "old"}, now}));
    d.trashed = std::move(trash);
    d.index = CardSearch::Index(std::move(plain));
    return d;
}

const Drawer& drawer(bool manyFavorites = false)
{
    if (manyFavorites) {
        static const Drawer made = makeDrawer(10'000, many);
        return made;
    }
    static const Drawer made = makeDrawer(10'000, typical);
    return made;
}

RowSources sourcesOf(const Drawer& d)
{
    return RowSources{.live = d.live,
                      .trashed = d.trashed,
                      .usage = d.usage,
                      .opened = d.opened,
                      .favoriteOrder = d.favoriteOrder,
                      .clock = SystemClock::shared(),
                      .searchIndex = [&d]() -> const CardSearch::Index& { return d.index; },
                      .scratchRows = [&d] { return d.scratch; }};
}

const QString queries[] = {QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("s"), QStringLiteral("1")};

// The search alone, as rowsFor runs it: the baseline the rows are measured
// against.
void BM_SearchAlone(benchmark::State& state)
{
    const Drawer& d = drawer();
    std::size_t i = 0;
    for (auto _ : state) {
        const QByteArray q = queries[i++ % std::size(queries)].toUtf8();
        auto results = CardSearch::results(std::string_view(q.constData(), std::size_t(q.size())), d.index, d.usage,
                                           SystemClock::shared());
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_SearchAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same queries through rowsFor: the difference is what the rows cost.
void BM_RowsFor(benchmark::State& state)
{
    const Drawer& d = drawer();
    const RowSources sources = sourcesOf(d);
    std::size_t i = 0, rows = 0;
    for (auto _ : state) {
        HUDRowList list = rowsFor(queries[i++ % std::size(queries)], sources);
        rows += list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows/query"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RowsFor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A screenful of rows, read from the middle of a one-letter result.
void BM_ScreenOfRows(benchmark::State& state)
{
    const Drawer& d = drawer();
    const HUDRowList list = rowsFor(QStringLiteral("a"), sourcesOf(d));
    const std::size_t from = list.size() / 2;
    for (auto _ : state) {
        for (std::size_t i = from; i < from + 30; ++i) {
            HUDRow row = list.at(i);
            benchmark::DoNotOptimize(row);
        }
    }
}
BENCHMARK(BM_ScreenOfRows)->Unit(benchmark::kMicrosecond);

// The selection kept across a rebuild: the id of the last field row, of the
// last card row, and an id no row has, each looked up over a one-letter
// result.
void BM_IndexOf(benchmark::State& state)
{
    const Drawer& d = drawer();
    const HUDRowList list = rowsFor(QStringLiteral("a"), sourcesOf(d));
    QString id;
    switch (state.range(0)) {
    case 0: {
        std::size_t i = 1;
        while (i + 1 < list.size() && list.at(i + 1).is<HUDRow::Field>())
            ++i;
        id = list.at(i).id();
        break;
    }
    case 1: id = list.at(list.size() - 1).id(); break;
    default: id = QStringLiteral("field:00000000-0000-4000-8000-000000000000:00000000-0000-4000-8000-000000000001");
    }
    for (auto _ : state) {
        auto at = list.indexOf(id);
        benchmark::DoNotOptimize(at);
    }
    state.SetLabel(id.left(5).toStdString() + " of " + std::to_string(list.size()) + " rows");
}
BENCHMARK(BM_IndexOf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Arguments: 0 for the typical drawer, 1 for the one with many favourites.
void BM_DefaultRows(benchmark::State& state)
{
    const Drawer& d = drawer(state.range(0) == 1);
    const RowSources sources = sourcesOf(d);
    const std::vector<RecentFile> files(3, RecentFile{.url = "/home/user/Downloads/scan.pdf", .name = "scan.pdf"});
    std::size_t rows = 0;
    for (auto _ : state) {
        HUDRows list = defaultRows(sources, files);
        rows = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DefaultRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
