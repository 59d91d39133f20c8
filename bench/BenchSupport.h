#pragma once

#include "core/Platform/Crypto.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The single-core AES-256-GCM ceiling that the streaming formats are measured
// against: 1 MiB sealed per iteration under one key schedule. A bench
// registers it with BENCHMARK(BM_AesGcmSeal1MiB) where it wants it reported,
// so the figure comes from the same run as its own.
inline void BM_AesGcmSeal1MiB(benchmark::State& state)
{
    constexpr std::size_t bytes = 1 << 20;
    auto gcm = pelk::AesGcm::create(pelk::Crypto::randomKey().value());
    pelk::Bytes plain(bytes, 7), out(bytes);
    pelk::GcmTag tag{};
    pelk::GcmNonce nonce{};
    for (auto _ : state) {
        (void)gcm->seal(nonce, {}, plain, out.data(), tag);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
