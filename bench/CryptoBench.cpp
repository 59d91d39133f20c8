#include "core/Platform/Crypto.h"

#include <benchmark/benchmark.h>

using namespace pelk;

// The single-core AES-256-GCM ceiling that streaming formats are measured
// against.
static void BM_AesGcmSeal1MiB(benchmark::State& state)
{
    auto gcm = AesGcm::create(Crypto::randomKey());
    Bytes plain(1 << 20, 7), out(1 << 20);
    GcmTag tag{};
    GcmNonce nonce{};
    for (auto _ : state) {
        (void)gcm->seal(nonce, {}, plain, out.data(), tag);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_AesGcmSeal1MiB);

BENCHMARK_MAIN();
