#include "app/Design/Strings.h"
#include "app/Services/Keymap.h"

#include <benchmark/benchmark.h>

using namespace pelk;

// The keymap window searches the whole table afresh on every keystroke,
// looking up each entry's localised description and section title: one
// search must stay well within a millisecond.
namespace {

void BM_KeymapSearchPerKeystroke(benchmark::State& state)
{
    const Strings strings{AppLanguage(state.range(0))};
    const auto display = Keymap::displayRule(strings, QStringLiteral("Alt+Space"), QStringLiteral("Alt+Shift+Space"));
    // The queries a user types letter by letter, words and chords.
    const QString queries[] = {QStringLiteral("c"),       QStringLiteral("co"),  QStringLiteral("cop"),
                               QStringLiteral("copy"),    QStringLiteral("cmd"), QStringLiteral("cmd e"),
                               QStringLiteral("shift t"), QStringLiteral("esc"), QStringLiteral("cmd++")};
    std::size_t i = 0;
    for (auto _ : state) {
        auto groups = Keymap::search(strings, queries[i++ % std::size(queries)], display);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_KeymapSearchPerKeystroke)
    ->ArgName("language")
    ->Arg(int(AppLanguage::english))
    ->Arg(int(AppLanguage::japanese))
    ->Unit(benchmark::kMicrosecond);

} // namespace
