// Portable transfer: a drawer at the record limit exported and imported
// phase by phase, a gibibyte of attachments streamed through both ways,
// and the strict reader over a 64 MiB document. The key stretch is timed
// on its own (it is a fixed cost of every export and import).
#include "bench/BenchSupport.h"
#include "bench/app/UnlockedDrawer.h"
#include "core/Archive/PortableArchive.h"
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Backup/BackupSource.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"
#include "core/Portable/PortableDocument.h"
#include "core/Portable/PortableExporter.h"
#include "core/Portable/PortableImporter.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>
#include <string>

// Every allocation of the process is counted, so a phase's peak memory is
// what it held at most above where it began, whatever the heap kept from
// earlier phases.
namespace {
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* counted(void* p)
{
    if (!p)
        throw std::bad_alloc();
    const std::int64_t now = liveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
    return p;
}
void uncounted(void* p) noexcept
{
    if (!p)
        return;
    liveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a)
{
    return counted(std::aligned_alloc(static_cast<std::size_t>(a),
                                      (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1)));
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }

using namespace pelk;
namespace fs = std::filesystem;

namespace {

constexpr const char* password = "bench password";

// Starts a phase: its peak counts from what is held now.
std::int64_t startPhase()
{
    const std::int64_t now = liveBytes.load();
    peakBytes = now;
    return now;
}
double peakMiB(std::int64_t base) { return static_cast<double>(peakBytes.load() - base) / 1048576.0; }

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A drawer unlocked once, with its attachment store.
struct Drawer : bench::UnlockedDrawer {
    fs::path folder = dir / "pelk";
    fs::path temporaryRoot = dir / "tmp";
    std::shared_ptr<VaultAttachmentStore> store;

    Drawer()
    {
        fs::create_directories(temporaryRoot);
        store = attachments();
    }
    ~Drawer()
    {
        if (store)
            store->close();
    }
    BackupSource source() const { return BackupSource::make(*opened, store).value(); }

    // `cards` cards, the first `fields` with one field each and the last
    // `attachments` with one attachment of `attachmentBytes` each.
    void fill(int cards, int fields, int attachments, std::size_t attachmentBytes)
    {
        std::vector<StashCard> list;
        CardRepository::WrappedKeys keys;
        const Bytes content = test::patternBytes(attachmentBytes, 9);
        for (int i = 0; i < cards; ++i) {
            StashCard c;
            c.title = "Card " + std::to_string(i);
            c.aliases = {"alias" + std::to_string(i)};
            if (i < fields)
                c.fields = {
                    StashField{.name = "Number", .value = "ACC-" + std::to_string(i * 7919), .isSensitive = true}};
            if (i >= cards - attachments) {
                auto kept = store->keep(content, "file" + std::to_string(i) + ".bin", ContentType::data(), "File");
                c.attachments = {kept->attachment};
                keys[kept->attachment.id] = kept->wrappedKey;
            }
            list.push_back(std::move(c));
        }
        (void)repository->insert(list, keys);
    }
};

std::unique_ptr<PortableExporter> makeExporter(Drawer& d)
{
    return PortableExporter::create(d.source(), d.connections, SystemClock::shared(), d.temporaryRoot).value();
}

} // namespace

BENCHMARK(BM_AesGcmSeal1MiB);

static void BM_Sha256_1MiB(benchmark::State& state)
{
    const Bytes data(1 << 20, 3);
    for (auto _ : state) {
        Sha256 hash;
        hash.update(data);
        benchmark::DoNotOptimize(hash.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) << 20);
}
BENCHMARK(BM_Sha256_1MiB);

// The password stretch every export and import pays once.
static void BM_PortableKeyStretch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultArchive::PortableKey::stretch(password));
}
BENCHMARK(BM_PortableKeyStretch)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 cards, 9,900 fields and 100 attachments: the format's 20,000
// records. Phases are reported as counters in seconds; "write" and "import"
// include one key stretch each.
static void BM_PortableRecordLimit(benchmark::State& state)
{
    Drawer d;
    d.fill(10000, 9900, 100, 4096);
    const fs::path archive = d.temporaryRoot / "records.pelk";
    double create = 0, write = 0, encode = 0, decode = 0, import = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto exporter = makeExporter(d);
        create += seconds(start);

        start = std::chrono::steady_clock::now();
        const Bytes json = exporter->document().encoded().value();
        encode += seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PortableDocument::decode(json));
        decode += seconds(start);

        start = std::chrono::steady_clock::now();
        (void)exporter->write(archive, password);
        write += seconds(start);
        exporter.reset();

        start = std::chrono::steady_clock::now();
        auto staged = PortableImporter::prepare(*d.vault, archive, password, {});
        import += seconds(start);
        if (!staged.ok())
            state.SkipWithError(staged.error().description().c_str());
        else
            (*staged)->discard();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["create_s"] = create / n;
    state.counters["encode_s"] = encode / n;
    state.counters["decode_s"] = decode / n;
    state.counters["write_s"] = write / n;
    state.counters["import_s"] = import / n;
}
BENCHMARK(BM_PortableRecordLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

// 64 attachments of 16 MiB. Export's write pass and the import each open,
// hash and seal every byte: throughput beside the AES-GCM and SHA-256
// figures above, and each phase's peak memory above its starting point.
static void BM_PortableGibibyte(benchmark::State& state)
{
    constexpr std::int64_t total = 64LL * 16 * 1048576;
    for (auto _ : state) {
        Drawer d;
        d.fill(64, 0, 64, 16 * 1048576);
        const fs::path archive = d.temporaryRoot / "gib.pelk";

        auto exporter = makeExporter(d);
        const std::int64_t exportBase = startPhase();
        double cpu = cpuSeconds();
        auto start = std::chrono::steady_clock::now();
        (void)exporter->write(archive, password);
        const double write = seconds(start);
        const double writeCPU = cpuSeconds() - cpu;
        const double exportPeak = peakMiB(exportBase);
        exporter.reset();
        // Room on the disk for the staged copy: the blobs are read.
        fs::remove_all(d.folder / "attachments");

        const std::int64_t importBase = startPhase();
        cpu = cpuSeconds();
        start = std::chrono::steady_clock::now();
        auto staged = PortableImporter::prepare(*d.vault, archive, password, {});
        const double import = seconds(start);
        const double importCPU = cpuSeconds() - cpu;
        const double importPeak = peakMiB(importBase);
        if (!staged.ok()) {
            state.SkipWithError(staged.error().description().c_str());
            break;
        }
        (*staged)->discard();
        fs::remove(archive);

        state.counters["write_MiBps"] = static_cast<double>(total) / 1048576.0 / write;
        state.counters["import_MiBps"] = static_cast<double>(total) / 1048576.0 / import;
        state.counters["write_cpu_MiBps"] = static_cast<double>(total) / 1048576.0 / writeCPU;
        state.counters["import_cpu_MiBps"] = static_cast<double>(total) / 1048576.0 / importCPU;
        state.counters["write_peak_MiB"] = exportPeak;
        state.counters["import_peak_MiB"] = importPeak;
    }
}
BENCHMARK(BM_PortableGibibyte)->Unit(benchmark::kMillisecond)->Iterations(1);

// The strict reader over a document of nearly 64 MiB and 20,000 records, with its peak
// memory as a multiple of the document.
static void BM_PortableDecode64MiB(benchmark::State& state)
{
    PortableDocument d;
    d.producer.reset();
    const std::string value(4200, 'v');
    for (int i = 0; i < 5000; ++i) {
        PortableDocument::Card c;
        c.id = Uuid::random();
        c.title = "Card " + std::to_string(i);
        PortableDocument::Field f;
        f.id = Uuid::random();
        f.name = "Note";
        f.value = value;
        c.fields = {f, f, f};
        c.fields[1].id = Uuid::random();
        c.fields[2].id = Uuid::random();
        d.cards.push_back(std::move(c));
    }
    Bytes json = d.encoded().value();
    double ratio = 0;
    for (auto _ : state) {
        const std::int64_t base = startPhase();
        auto decoded = PortableDocument::decode(json);
        benchmark::DoNotOptimize(decoded);
        ratio = peakMiB(base) * 1048576.0 / static_cast<double>(json.size());
        if (!decoded.ok())
            state.SkipWithError(decoded.error().description().c_str());
    }
    state.counters["document_MiB"] = static_cast<double>(json.size()) / 1048576.0;
    state.counters["peak_x_document"] = ratio;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_PortableDecode64MiB)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
