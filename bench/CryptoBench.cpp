/*
 * Measures AES-256-GCM sealing speed as a small benchmark program of its own.
 */
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

BENCHMARK(BM_AesGcmSeal1MiB);

BENCHMARK_MAIN();
