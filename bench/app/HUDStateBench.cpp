#include "app/HUD/State/HUDState.h"

#include "tests/doubles/ManualMainQueue.h"

#include <benchmark/benchmark.h>

using namespace pelk;

// Every keystroke in the query field hands the state a new list and puts the
// selection on it; the arrow keys then move it. At 10,000 rows the list must
// be shared with the state, not copied, and the selection rules must read
// only the kind of each row: together they stay far below a frame.
namespace {

constexpr std::size_t rowCount = 10'000;

// Sections of 50 rows (a header over 49 fields), ending in the two links.
SharedRowList heldRows()
{
    HUDRows rows;
    rows.reserve(rowCount);
    const Uuid card = Uuid::random();
    while (rows.size() < rowCount - 2) {
        if (rows.size() % 50 == 0)
            rows.push_back(HUDRow{HUDRow::SectionHeader{QStringLiteral("Section %1").arg(rows.size())}});
        else
            rows.push_back(HUDRow{HUDRow::Field{card, StashField{.name = "User", .value = "me@example.com"}}});
    }
    rows.push_back(HUDRow{HUDRow::AllCardsLink{2'000}});
    rows.push_back(HUDRow{HUDRow::TrashLink{3}});
    return std::make_shared<const HUDRowList>(std::move(rows));
}

// The search's own lazy list: 2,000 cards of 5 fields that all match.
SharedRowList searchedRows()
{
    std::vector<StashCard> cards;
    for (int i = 0; i < 2'000; ++i) {
        StashCard card{.title = "Bank " + std::to_string(i)};
        for (int f = 0; f < 5; ++f)
            card.fields.push_back(StashField{.name = "bank " + std::to_string(f), .value = std::to_string(i * 5 + f)});
        cards.push_back(std::move(card));
    }
    auto results = CardSearch::results("bank", std::move(cards), {}, SystemClock::shared());
    return std::make_shared<const HUDRowList>(HUDRowList::searchSections(
        std::move(results), {QStringLiteral("Fields"), QStringLiteral("Files"), QStringLiteral("Cards")}));
}

// Argument 0: the held list; 1: the search's lazy list.
void BM_AssignAndMove(benchmark::State& state)
{
    const SharedRowList rows = state.range(0) == 0 ? heldRows() : searchedRows();
    test::ManualMainQueue queue;
    HUDState hud(queue, {});
    int calls = 0;
    hud.setOnSelectionChange([&] { ++calls; });
    for (auto _ : state) {
        hud.setRows(rows);
        hud.setSelectedIndex(0);
        hud.normalizeSelection(+1);
        hud.moveSelection(+1);
        hud.moveSection(+1);
        benchmark::DoNotOptimize(hud.selectedIndex());
    }
    if (hud.sharedRows().get() != rows.get() || rows.use_count() != 2)
        state.SkipWithError("the state copied the list");
    state.counters["rows"] = static_cast<double>(rows->size());
    state.counters["shared"] = hud.sharedRows().get() == rows.get() ? 1 : 0;
    state.counters["selected"] = hud.selectedIndex();
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_AssignAndMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The section walk alone, the one step that reads every row.
void BM_MoveSection(benchmark::State& state)
{
    const SharedRowList rows = state.range(0) == 0 ? heldRows() : searchedRows();
    test::ManualMainQueue queue;
    HUDState hud(queue, {});
    hud.setRows(rows);
    for (auto _ : state) {
        hud.moveSection(+1);
        benchmark::DoNotOptimize(hud.selectedIndex());
    }
    state.counters["rows"] = static_cast<double>(rows->size());
}
BENCHMARK(BM_MoveSection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// Nothing here reads the texts or needs the application object.
