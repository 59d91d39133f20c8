#include "app/Design/Strings.h"

#include <benchmark/benchmark.h>

using namespace pelk;

// Every visible text is a lookup: a whole list of rows says a few keys per
// row on each redraw, so one lookup should stay within a couple of
// microseconds.
namespace {

void BM_SayWithTwoArguments(benchmark::State& state)
{
    const Strings strings{AppLanguage(state.range(0))};
    const QString moment = QStringLiteral("May 3");
    for (auto _ : state) {
        QString text = strings.say("syncRestoredTitle.3", QStringLiteral("Laptop"), moment);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SayWithTwoArguments)->ArgName("language")->Arg(int(AppLanguage::english))->Arg(int(AppLanguage::japanese));

void BM_SayPlural(benchmark::State& state)
{
    const Strings strings{AppLanguage(state.range(0))};
    std::int64_t count = 0;
    for (auto _ : state) {
        QString text = strings.say("files", Strings::Count{count++ % 5});
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SayPlural)->ArgName("language")->Arg(int(AppLanguage::english))->Arg(int(AppLanguage::japanese));

// A key no table has: both tables are searched before the key itself is
// formatted.
void BM_SayMissingKey(benchmark::State& state)
{
    const Strings strings{AppLanguage::japanese};
    for (auto _ : state) {
        QString text = strings.say("noSuchKey");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SayMissingKey);

} // namespace
