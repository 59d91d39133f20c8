// Sync files at drawer scale: a snapshot of a 10,000-card drawer holds about
// 500,000 registers. Besides time, each encode and decode reports the most
// heap it held at once above what was live when it started (every C++
// allocation is counted here), against the payload's JSON size.
#include "core/Platform/Crypto.h"
#include "core/Platform/Deflate.h"
#include "core/Sync/SyncFile.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

using namespace pelk;

// ---- Heap accounting --------------------------------------------------------

namespace {

// Both counters are constant-initialized, so they are ready for allocations made by static
// constructors before main. They are atomic because any thread may allocate.
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

// Books the block's usable size, which can exceed the size asked for. `uncounted` asks the same
// question of the same block, so each pair cancels exactly.
[[gnu::noinline]] void* counted(void* p)
{
    // operator new may not return null, so a failed malloc becomes the exception callers expect.
    if (!p)
        throw std::bad_alloc();
    const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
    // fetch_add returns the value before the addition, hence the second `+ size`: 1,000 live bytes
    // and a block of 24 give 1,024.
    const std::int64_t now = liveBytes.fetch_add(size) + size;
    std::int64_t peak = peakBytes.load();
    // Raises the peak without a lock. A failed exchange loads the current peak into `peak`, so the
    // loop tries again or stops once another thread has stored a higher one.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
    return p;
}

// Deleting null is allowed and counts nothing. The size has to be read before the free, after
// which the block may no longer be touched.
[[gnu::noinline]] void uncounted(void* p)
{
    if (!p)
        return;
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}

// The growth of the heap's high-water mark over a stretch of work.
struct PeakGrowth {
    // Set before the constructor's body, which then pulls the shared peak down to it. With 100 MB
    // live at the start and a peak of 340 MB, `bytes` gives 240 MB. Only one can be in use at a
    // time, because a second would reset the first one's peak.
    std::int64_t start = liveBytes.load();
    PeakGrowth() { peakBytes.store(start); }
    std::int64_t bytes() const { return peakBytes.load() - start; }
};

} // namespace

// These replace the operators for the whole program, the library code under test included. Memory
// that C code takes with malloc directly does not pass through here.
void* operator new(std::size_t size) { return counted(std::malloc(size)); }
void* operator new[](std::size_t size) { return counted(std::malloc(size)); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
// The sized forms ignore the size they are given, so the books stay in usable sizes on both sides.
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

// ---- A drawer's registers ---------------------------------------------------

namespace {

// Per card: nine card registers and eight fields of five registers each,
// with the shapes the change capture gives them.
struct Corpus {
    // The fixed seed makes ids, texts and clock steps the same on each run; the device ids below
    // are not drawn from it.
    std::mt19937_64 random{42};
    std::vector<Uuid> devices = {Uuid::random(), Uuid::random(), Uuid::random()};
    // Milliseconds sit above 16 low bits, the same layout as the stamps' clock.
    std::uint64_t clock = std::uint64_t{1700000000000} << 16;

    std::string id()
    {
        std::array<std::uint8_t, 16> bytes{};
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return Uuid(bytes).lower();
    }
    std::string words(std::size_t length)
    {
        // Six of the 48 characters are spaces, so about one character in eight breaks the text
        // into words.
        static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz      ABCDEF0123456789";
        std::string text(length, ' ');
        for (auto& c : text)
            c = letters[random() % letters.size()];
        return text;
    }
    SyncRegister make(SyncEntity entity, const std::string& id, std::string name, SyncValue value)
    {
        // Moves on by 1 to 2,000, so no two registers share a clock value and later ones are
        // greater. Steps average about 1,000, so the carry into the milliseconds comes roughly
        // every 65 registers.
        clock += 1 + random() % 2000;
        return SyncRegister{SyncRegisterKey(entity, id, std::move(name)), std::move(value),
                            SyncStamp{SyncHLC(clock), devices[random() % devices.size()]}};
    }

    std::vector<SyncRegister> registers(std::size_t count)
    {
        std::vector<SyncRegister> out;
        out.reserve(count);
        // Each pass adds a whole card of 9 + 8 * 5 = 49 registers. For 500,000 that takes 10,205
        // cards and makes 500,045.
        while (out.size() < count) {
            const std::string card = id();
            std::vector<std::string> fields;
            for (int i = 0; i < 8; ++i)
                fields.push_back(id());
            const auto created = static_cast<std::int64_t>(1600000000000 + random() % 100000000000);
            out.push_back(make(SyncEntity::card, card, "title", SyncValue::string(words(18))));
            out.push_back(make(SyncEntity::card, card, "notes", SyncValue::string(words(60))));
            out.push_back(make(SyncEntity::card, card, "createdAt", SyncValue::integer(created)));
            out.push_back(make(SyncEntity::card, card, "modifiedAt", SyncValue::integer(created + 86400000)));
            // Lists the same field ids whose registers follow, so the order refers to fields that
            // exist in the corpus.
            out.push_back(make(SyncEntity::card, card, "itemOrder", SyncValue::strings(fields)));
            out.push_back(make(SyncEntity::card, card, "favourite", SyncValue::boolean(random() % 4 == 0)));
            out.push_back(make(SyncEntity::card, card, "template", SyncValue::string("login")));
            out.push_back(make(SyncEntity::card, card, "deleted", SyncValue::boolean(false)));
            out.push_back(make(SyncEntity::card, card, "icon", SyncValue::null()));
            for (const std::string& field : fields) {
                out.push_back(make(SyncEntity::field, field, "card", SyncValue::string(card)));
                out.push_back(make(SyncEntity::field, field, "label", SyncValue::string(words(8))));
                out.push_back(make(SyncEntity::field, field, "value", SyncValue::string(words(24))));
                out.push_back(make(SyncEntity::field, field, "kind", SyncValue::string("text")));
                out.push_back(make(SyncEntity::field, field, "deleted", SyncValue::boolean(false)));
            }
        }
        // Cuts the overshoot, 45 registers in that case, so the last card may lack some of its
        // fields' registers.
        out.resize(count);
        return out;
    }
};

struct Fixture {
    SecretBytes groupKey = Crypto::randomKey().value();
    // Derived from `groupKey`, so it has to stay declared after it: members are initialized in
    // order of declaration.
    SyncKeys keys = SyncKeys::derive(groupKey).value();
    Uuid group = Uuid::random();
    Uuid device = Uuid::random();
    SyncPayload snapshot;
    SyncPayload log;
    std::string snapshotText;
    Bytes snapshotFile;
    Bytes logFile;

    Fixture()
    {
        Corpus corpus;
        snapshot.registers = corpus.registers(500000);
        // The optional must hold a map before the loop below writes through it.
        snapshot.cursors = std::map<std::string, std::int64_t>{};
        for (const Uuid& d : corpus.devices)
            (*snapshot.cursors)[d.lower()] = 1234;
        // Drawn from the same corpus after the snapshot, so the log's stamps are all later than
        // the snapshot's.
        log.registers = corpus.registers(10000);
        // Kept as the yardstick for the peaks and as the input of the deflate and inflate runs.
        snapshotText = snapshot.json();
        snapshotFile = SyncFile::encode(snapshotHeader(), snapshot, keys).value();
        logFile = SyncFile::encode(SyncFileHeader::log(group, device, keys.keyID(), 7, 1), log, keys).value();
    }
    SyncFileHeader snapshotHeader() const { return SyncFileHeader::snapshot(group, device, keys.keyID(), 1, 0, 1); }

    // Built once, on first use, and shared by the benchmarks. They call it before their loops, so
    // neither its time nor its memory enters a measurement.
    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }
};

// Gives megabytes of 10^6 bytes. A peak of 120 MB over 80 MB of JSON shows as 1.5 in
// peak_per_json.
void reportPeak(benchmark::State& state, std::int64_t peak, std::size_t jsonBytes)
{
    state.counters["json_MB"] = static_cast<double>(jsonBytes) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_per_json"] = static_cast<double>(peak) / static_cast<double>(jsonBytes);
}

} // namespace

static void BM_EncodeSnapshot500k(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    std::int64_t peak = 0;
    for (auto _ : state) {
        // Started afresh in each iteration, when the previous result has already been destroyed.
        // The peak is read while `file` is alive, so it includes the encoded output.
        PeakGrowth growth;
        auto file = SyncFile::encode(f.snapshotHeader(), f.snapshot, f.keys);
        peak = std::max(peak, growth.bytes());
        if (!file)
            state.SkipWithError(file.error().description().c_str());
        benchmark::DoNotOptimize(file);
    }
    reportPeak(state, peak, f.snapshotText.size());
    state.counters["file_MB"] = static_cast<double>(f.snapshotFile.size()) / 1e6;
}
BENCHMARK(BM_EncodeSnapshot500k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_DecodeSnapshot500k(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    std::int64_t peak = 0;
    for (auto _ : state) {
        PeakGrowth growth;
        auto contents = SyncFile::decode(f.snapshotFile, f.keys);
        peak = std::max(peak, growth.bytes());
        // Counting the registers catches a decode that succeeds but comes back short.
        if (!contents || contents->payload.registers.size() != 500000)
            state.SkipWithError("the snapshot did not decode");
        benchmark::DoNotOptimize(contents);
    }
    reportPeak(state, peak, f.snapshotText.size());
}
BENCHMARK(BM_DecodeSnapshot500k)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_DecodeLog10k(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    for (auto _ : state) {
        auto contents = SyncFile::decode(f.logFile, f.keys);
        if (!contents)
            state.SkipWithError(contents.error().description().c_str());
        benchmark::DoNotOptimize(contents);
    }
}
BENCHMARK(BM_DecodeLog10k)->Unit(benchmark::kMillisecond);

// The raw rates over the snapshot's JSON, at the level sync files use and at
// zlib's default for comparison.
static void BM_Deflate(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const auto level = static_cast<int>(state.range(0));
    std::size_t packed = 0;
    for (auto _ : state) {
        auto out = Deflate::compress(asBytes(f.snapshotText), f.snapshotText.size(), level);
        packed = out->size();
        benchmark::DoNotOptimize(out);
    }
    // Counts the JSON going in, not the packed bytes coming out, so the speeds of the two levels
    // can be compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.snapshotText.size()));
    // Input over output: 80 MB packed into 16 MB is a ratio of 5, and higher means smaller files.
    state.counters["ratio"] = static_cast<double>(f.snapshotText.size()) / static_cast<double>(packed);
}
BENCHMARK(BM_Deflate)
    ->Arg(SyncFile::compressionLevel)
    ->Arg(Deflate::defaultLevel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Inflating as decode does: the output read in chunks, never held whole.
static void BM_Inflate(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const Bytes packed =
        Deflate::compress(asBytes(f.snapshotText), f.snapshotText.size(), SyncFile::compressionLevel).value();
    Bytes chunk(1 << 16);
    for (auto _ : state) {
        // Reading uses the inflater up, so each iteration needs a new one over the same packed
        // bytes.
        auto inflater = Inflater::create(packed, SyncFile::maxPayloadBytes);
        // Each read overwrites the same 65,536-byte chunk, and a count of 0 ends the loop.
        while (inflater->read(chunk.data(), chunk.size()).valueOr(0) > 0)
            benchmark::DoNotOptimize(chunk.data());
    }
    // Counts the JSON coming out, the same measure as the deflate run uses.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.snapshotText.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
