/*
 * Times the vault archive code on a 256 MiB payload: the sealer alone, a whole write and a whole
 * opening, plus the password derivation by itself. The write and open cases share one corpus,
 * built on first use and kept until the process exits, and set it up before their timed loops.
 * Opening reads the archive that the write case leaves behind and makes one first if it is absent,
 * so either case can be run alone through a filter.
 */
#include "bench/BenchSupport.h"
#include "core/Archive/VaultArchive.h"
#include "core/Platform/Crypto.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>

using namespace pelk;

namespace {

constexpr std::int64_t payloadBytes = 256 * 1048576;

// Counts the bytes and drops them, so the sealer's figure holds no disk time.
struct NullOutput final : ArchiveOutput {
    std::int64_t bytes = 0;
    Status write(ByteView data) override
    {
        bytes += static_cast<std::int64_t>(data.size());
        return success();
    }
};

VaultArchive::Manifest benchManifest()
{
    VaultArchive::Manifest m;
    m.format = VaultArchive::wholeDrawerFormat;
    m.createdAt = 1;
    m.schemaVersion = 1;
    m.salt = Bytes(32, 1);
    // Only recorded in the manifest here: the write and open cases hand over a ready key, so no
    // password is stretched with these rounds.
    m.rounds = 100000;
    return m;
}

// One 256 MiB "database" file in a folder that lives for the whole run.
struct Corpus {
    // Must stay the first member: both paths are built from it, and it is destroyed after them.
    test::TempDir dir;
    std::filesystem::path database = dir / "vault.sqlite";
    std::filesystem::path archive = dir / "drawer.pelk";
    SecretBytes key = Crypto::randomKey().value();

    Corpus()
    {
        std::ofstream out(database, std::ios::binary);
        // One random piece is drawn and written 256 times (268435456 / 1048576). The stream closes
        // when the constructor ends, so the file is complete before a case reads it.
        const Bytes piece = Crypto::randomBytes(1048576).value();
        for (std::int64_t i = 0; i < payloadBytes / 1048576; ++i)
            out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
    static Corpus& shared()
    {
        static Corpus corpus;
        return corpus;
    }
};

} // namespace

// Measured in the same run as the archive figures below.
BENCHMARK(BM_AesGcmSeal1MiB);

// The sealing state machine alone: 256 MiB appended in 1 MiB pieces, records
// discarded.
static void BM_SealerStream256MiB(benchmark::State& state)
{
    const Bytes piece = Crypto::randomBytes(1048576).value();
    const SecretBytes key = Crypto::randomKey().value();
    for (auto _ : state) {
        // Declared before the sealer that writes to it, so it is destroyed after the sealer.
        NullOutput out;
        auto sealer = VaultArchive::Sealer::create(key, toBytes(benchManifest().encoded()), out);
        // These 104 bytes put each later 1 MiB piece off a multiple of 1 MiB. They are left out of
        // the throughput, which counts the payload alone.
        Bytes header(4 + 100, ' '); // an uneven start, as a payload makes it
        (void)sealer->append(header);
        for (std::int64_t i = 0; i < payloadBytes / 1048576; ++i)
            (void)sealer->append(piece);
        (void)sealer->finish();
        benchmark::DoNotOptimize(out.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * payloadBytes);
}
BENCHMARK(BM_SealerStream256MiB)->Unit(benchmark::kMillisecond);

// A whole archive write: digest pass, sealing pass, flush and rename.
static void BM_WriteArchive256MiB(benchmark::State& state)
{
    Corpus& c = Corpus::shared();
    for (auto _ : state) {
        Status s = VaultArchive::write({{"vault.sqlite", c.database}}, Bytes(32, 2), benchManifest(), c.key,
                                       VaultArchive::neverCancelled, c.archive);
        if (!s.ok())
            state.SkipWithError(s.error().description().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * payloadBytes);
}
// Wall time, because waiting for the disk would not show in CPU time.
BENCHMARK(BM_WriteArchive256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole archive opening: records read, opened, written out and hashed.
static void BM_OpenArchive256MiB(benchmark::State& state)
{
    Corpus& c = Corpus::shared();
    if (!std::filesystem::exists(c.archive))
        (void)VaultArchive::write({{"vault.sqlite", c.database}}, Bytes(32, 2), benchManifest(), c.key,
                                  VaultArchive::neverCancelled, c.archive);
    const auto into = c.dir / "restore";
    for (auto _ : state) {
        // The callback returns the corpus key whatever the manifest says, so no derivation is
        // timed.
        auto r = VaultArchive::open(c.archive, into, VaultArchive::createDirectories, VaultArchive::neverCancelled,
                                    [&](const VaultArchive::Manifest&) -> Result<SecretBytes> { return c.key; });
        if (!r.ok())
            state.SkipWithError(r.error().description().c_str());
        // Clearing the restored files is not timed, and the next iteration again starts without
        // the folder.
        state.PauseTiming();
        std::filesystem::remove_all(into);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * payloadBytes);
}
BENCHMARK(BM_OpenArchive256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Password stretching at the rounds every new key uses.
static void BM_Derive600000Rounds(benchmark::State& state)
{
    const Bytes salt(32, 9);
    for (auto _ : state) {
        auto key = VaultArchive::derive("correct horse battery staple", salt, VaultArchive::rounds);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_Derive600000Rounds)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
