#include "app/Design/Strings.h"
#include "app/Model/HUDRows.h"
#include "bench/app/GeneratedDrawer.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace pelk;

// The panel rebuilds its list on every keystroke: the rows must cost next to
// nothing beside the search itself, even when one letter hits most fields of
// a large drawer, and the panel only ever reads a screenful of them.
namespace {

using namespace pelk::bench;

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
                                           SystemClock::shared(), d.usageVersion);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_SearchAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same queries through rowsFor: the difference is what the rows cost.
void BM_RowsFor(benchmark::State& state)
{
    const Drawer& d = drawer();
    const Strings strings{AppLanguage::english};
    const RowSources sources = sourcesOf(d);
    std::size_t i = 0, rows = 0;
    for (auto _ : state) {
        HUDRowList list = rowsFor(strings, queries[i++ % std::size(queries)], sources);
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
    const Strings strings{AppLanguage::english};
    const HUDRowList list = rowsFor(strings, QStringLiteral("a"), sourcesOf(d));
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
    const Strings strings{AppLanguage::english};
    const HUDRowList list = rowsFor(strings, QStringLiteral("a"), sourcesOf(d));
    QString id;
    switch (state.range(0)) {
    case 0: {
        std::size_t i = 1;
        while (i + 1 < list.size() && list.at(i + 1).is<HUDRow::Field>())
            ++i;
        id = list.at(i).id();
        break;
    }
    case 1:
        id = list.at(list.size() - 1).id();
        break;
    default:
        id = QStringLiteral("field:00000000-0000-4000-8000-000000000000:00000000-0000-4000-8000-000000000001");
    }
    for (auto _ : state) {
        auto at = list.indexOf(id);
        benchmark::DoNotOptimize(at);
    }
    state.SetLabel(id.left(5).toStdString() + " of " + std::to_string(list.size()) + " rows");
}
BENCHMARK(BM_IndexOf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The default list over the sources, once per iteration, with three files.
void timeDefaultRows(benchmark::State& state, const RowSources& sources)
{
    const std::vector<RecentFile> files(3, RecentFile{.url = "/home/user/Downloads/scan.pdf", .name = "scan.pdf"});
    const Strings strings{AppLanguage::english};
    std::size_t rows = 0;
    for (auto _ : state) {
        HUDRows list = defaultRows(strings, sources, files);
        rows = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Arguments: 0 for the typical drawer, 1 for the one with many favourites.
// The entries made afresh, as after every change.
void BM_DefaultRows(benchmark::State& state) { timeDefaultRows(state, sourcesOf(drawer(state.range(0) == 1))); }
BENCHMARK(BM_DefaultRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The default list as the store hands it out between changes: its entries
// kept from the last change, the scratch rows, the files and the links
// added. Arguments as above; the target is 2 ms with many favourites
// (`vs_target` below 1).
void BM_DefaultRowsKept(benchmark::State& state)
{
    RowSources sources = sourcesOf(drawer(state.range(0) == 1));
    const DefaultEntries kept = defaultEntries(sources);
    sources.defaultEntries = [&kept]() -> const DefaultEntries& { return kept; };
    timeDefaultRows(state, sources);
    // Seconds per list over 2 ms.
    state.counters["vs_target"] =
        benchmark::Counter(2e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DefaultRowsKept)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
