#include "core/Platform/Crypto.h"
#include "core/Sync/SyncKeyWrap.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace pelk;

// Choosing among the wraps of a group checks MACs only: 1,000 wraps, every
// one relabelled so each costs the two checks of the worst case.
static void BM_Effective1000(benchmark::State& state)
{
    const SecretBytes groupKey = Crypto::randomKey().value();
    const SyncKeys keys = SyncKeys::derive(groupKey).value();
    const Uuid group = Uuid::random();
    const SyncKeyWrap made =
        SyncKeyWrap::make(groupKey, "password", group, SyncStamp{SyncHLC(1), Uuid::random()}, std::nullopt, 100000)
            .value();
    std::vector<SyncKeyWrap> wraps;
    for (std::uint64_t i = 0; i < 1000; ++i) {
        SyncKeyWrap wrap = made;
        wrap.rotation = SyncStamp{SyncHLC(i), Uuid::random()};
        wrap = wrap.named(std::string(SyncKeyWrap::pbkdf2), keys, group).value();
        wrap.kdf = "relabelled";
        wraps.push_back(std::move(wrap));
    }
    for (auto _ : state) {
        auto best = SyncKeyWrap::effective(wraps, keys, group);
        if (!best)
            state.SkipWithError("no wrap counted");
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_Effective1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
