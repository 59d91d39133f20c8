// Backup folder throughput: the streaming copy with its digest against a
// single-core SHA-256 and a plain copy with one flush, measured in the same
// run, and the snapshot listing of a folder of 1,000 snapshots.
//
//   build/bench/pelk_bench_BackupBench
//
// Files live on the disk the drawer uses ($XDG_DATA_HOME, else
// ~/.local/share), as a backup reads them; PELK_BENCH_DIR chooses another
// folder. `cp` and `sync` of the same file run in the same process as the
// anchor (`BM_CpAndSync1GiB`, and `vs_cp_sync`, the stream's time over
// theirs, in the stream's own setup). `vs_smaller` is the stream's throughput
// over the smaller of the SHA-256 and plain-copy figures taken in its own setup;
// `peak_growth_MiB` is how far the resident high-water mark rose while
// streaming (the chunk buffer is 1 MiB). Every case that copies to the disk
// also gives `vs_target`: its ratio to `cp` and `sync` over the 1.5 that a
// first backup is held to (below 1 meets it).

#include "core/Backup/BackupFiles.h"
#include "core/Backup/BackupFolder.h"
#include "core/Backup/BackupFolderReader.h"
#include "core/Backup/JobConnection.h"
#include "core/Repository/CardRepository.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Model/ContentType.h"
#include "tests/core/Archive/ArchiveTestSupport.h"
#include "tests/core/Backup/BackupJobsFixture.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pelk;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t MiB = 1 << 20;
constexpr std::size_t fileBytes = 1024 * MiB;
// What a first backup may cost at most, over `cp` and `sync` of its blobs.
constexpr double targetOverCpAndSync = 1.5;

using Clock = std::chrono::steady_clock;
using bench::benchFolder;
using bench::highWaterKiB;
using bench::resetHighWater;

// A 1 GiB file written one chunk at a time, so making it raises no peak.
struct BigFile {
    fs::path folder = bench::drawerDiskFolder("pelk-backup-bench");
    fs::path source = folder / "source";
    fs::path target = folder / "target";
    fs::path copied = folder / "copied";

    BigFile() { bench::writePatternFile(source, fileBytes); }
    ~BigFile()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

BigFile& bigFile()
{
    static BigFile file;
    return file;
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Single-core SHA-256 of 1 MiB held in memory; bytes per second.
double sha256Rate()
{
    const Bytes data(MiB, 7);
    const auto start = Clock::now();
    for (int i = 0; i < 512; ++i) {
        Sha256 hash;
        hash.update(data);
        benchmark::DoNotOptimize(hash.finish());
    }
    return 512.0 * MiB / seconds(start);
}

// Reads the source and writes the target in 1 MiB chunks, one flush at the end.
void plainCopy(const fs::path& from, const fs::path& to)
{
    ::unlink(to.c_str());
    FileIO::Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    FileIO::Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    auto buffer = std::make_unique<std::uint8_t[]>(MiB);
    for (;;) {
        const std::size_t n = FileIO::readUpTo(in.get(), buffer.get(), MiB, from).valueOr(0);
        if (n == 0)
            break;
        (void)FileIO::writeAll(out.get(), ByteView(buffer.get(), n), to);
    }
    (void)DurableFile::synchronize(out.get(), to);
}

double plainCopyRate()
{
    BigFile& file = bigFile();
    const auto start = Clock::now();
    plainCopy(file.source, file.target);
    return static_cast<double>(fileBytes) / seconds(start);
}

void BM_Sha256SingleCore(benchmark::State& state)
{
    const Bytes data(MiB, 7);
    for (auto _ : state) {
        Sha256 hash;
        hash.update(data);
        benchmark::DoNotOptimize(hash.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MiB));
}

void BM_PlainCopyWithFlush1GiB(benchmark::State& state)
{
    BigFile& file = bigFile();
    const double cpAndSync = bench::cpAndSyncSeconds(file.source, file.copied);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        plainCopy(file.source, file.target);
        elapsed += seconds(start);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
    state.counters["vs_cp_sync"] = elapsed / static_cast<double>(state.iterations()) / cpAndSync;
    state.counters["vs_target"] = state.counters["vs_cp_sync"] / targetOverCpAndSync;
}

void BM_CpAndSync1GiB(benchmark::State& state)
{
    BigFile& file = bigFile();
    for (auto _ : state)
        state.SetIterationTime(bench::cpAndSyncSeconds(file.source, file.copied));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}

void BM_StreamCopyAndHash1GiB(benchmark::State& state)
{
    BigFile& file = bigFile();
    const double smaller = std::min(sha256Rate(), plainCopyRate());
    const double cpAndSync = bench::cpAndSyncSeconds(file.source, file.copied);
    long growth = 0;
    double elapsed = 0;
    for (auto _ : state) {
        resetHighWater();
        const long before = highWaterKiB();
        const auto start = Clock::now();
        auto streamed = BackupFiles::stream(file.source, file.target, [] { return false; });
        elapsed += seconds(start);
        if (!streamed.ok())
            state.SkipWithError(streamed.error().description().c_str());
        growth = std::max(growth, highWaterKiB() - before);
    }
    const double rate = static_cast<double>(state.iterations() * fileBytes) / elapsed;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
    state.counters["vs_smaller"] = rate / smaller;
    state.counters["vs_cp_sync"] = elapsed / static_cast<double>(state.iterations()) / cpAndSync;
    state.counters["vs_target"] = state.counters["vs_cp_sync"] / targetOverCpAndSync;
    state.counters["peak_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}

void BM_StreamHashOnly1GiB(benchmark::State& state)
{
    BigFile& file = bigFile();
    for (auto _ : state) {
        auto streamed = BackupFiles::stream(file.source, std::nullopt, [] { return false; });
        benchmark::DoNotOptimize(streamed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}

// 1,000 snapshots across two writers, each a header and manifest as the
// listing reads them.
struct SnapshotFolder {
    fs::path folder = benchFolder("pelk-listing-bench");

    SnapshotFolder()
    {
        for (int w = 0; w < 2; ++w) {
            const BackupFolder writer(folder, Uuid::random());
            (void)writer.prepare();
            for (int i = 0; i < 500; ++i) {
                VaultArchive::Manifest m = test::archive::snapshotManifest();
                m.createdAt = 1700000000000 + static_cast<std::int64_t>(i) * 3600000;
                m.snapshotID = Uuid::random();
                m.revision = i;
                test::archive::writeBytes(writer.snapshots() / BackupFolder::snapshotName(m.created(), *m.snapshotID),
                                          test::archive::header(VaultArchive::snapshotFormat, asBytes(m.encoded())));
            }
        }
    }
    ~SnapshotFolder()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_ListThousandSnapshots(benchmark::State& state)
{
    static SnapshotFolder snapshots;
    for (auto _ : state) {
        auto listed = BackupFolderReader::snapshots(snapshots.folder);
        if (!listed.ok() || listed->size() != 1000)
            state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(listed);
    }
}

// Puts the temporary folders made while it lives (the drawer, the backup
// folder and the scratch of a backup fixture) on the disk the drawer uses,
// whatever the temporary folder is (often a RAM disk).
class TemporaryOnDrawerDisk {
public:
    TemporaryOnDrawerDisk()
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    ~TemporaryOnDrawerDisk()
    {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    TemporaryOnDrawerDisk(const TemporaryOnDrawerDisk&) = delete;
    TemporaryOnDrawerDisk& operator=(const TemporaryOnDrawerDisk&) = delete;

private:
    fs::path m_folder = bench::drawerDiskFolder("pelk-first-backup");
    std::optional<std::string> m_old;
};

// A drawer of `count` attachments of `blobBytes` each, one card each, with
// the backup fixture over it.
std::unique_ptr<test::BackupBench> drawerWithBlobs(std::size_t count, std::size_t blobBytes)
{
    auto bench = std::make_unique<test::BackupBench>();
    const Bytes content = test::patternBytes(blobBytes);
    for (std::size_t i = 0; i < count; ++i) {
        Bytes varied = content;
        varied[0] = static_cast<std::uint8_t>(i);
        auto kept = bench->drawer.store->keep(varied, "f" + std::to_string(i), ContentType::data(), "t");
        StashCard card;
        card.id = Uuid::random();
        card.title = "card";
        card.attachments.push_back(kept->attachment);
        (void)bench->drawer.repository->insert(card, {{kept->attachment.id, kept->wrappedKey}});
    }
    return bench;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first backup as the user waits for it, beside `cp` and `sync` of the
// same blob files on the same disk, in pairs: seven fresh drawers of 16
// attachments of 16 MiB, each backed up once and copied once, the two in
// turn first so that a disk growing busier or quieter weighs on both. The
// figures are the medians: `vs_cp_sync` of the pairs' ratios, and
// `vs_target` that over the 1.5 a first backup is held to.
void BM_FirstBackupPaired(benchmark::State& state)
{
    constexpr int pairs = 7;
    for (auto _ : state) {
        std::vector<double> backups, copies, ratios;
        for (int run = 0; run < pairs; ++run) {
            TemporaryOnDrawerDisk onDisk;
            auto bench = drawerWithBlobs(16, 16 * MiB);
            bench->rebuild();
            auto copy = [&] {
                return bench::cpAndSyncSeconds(bench->drawer.directory() / DrawerFiles::attachments,
                                               bench->drawer.tmp / "cp-anchor");
            };
            auto backUp = [&] {
                const auto start = Clock::now();
                auto outcome = bench->backUp();
                if (!outcome.ok() || outcome->copied.size() != 16)
                    state.SkipWithError("backup failed");
                return std::chrono::duration<double>(Clock::now() - start).count();
            };
            double backup = 0, cp = 0;
            if (run % 2 == 0) {
                cp = copy();
                backup = backUp();
            } else {
                backup = backUp();
                cp = copy();
            }
            backups.push_back(backup);
            copies.push_back(cp);
            if (cp > 0)
                ratios.push_back(backup / cp);
        }
        state.counters["pairs"] = pairs;
        state.counters["backup_s"] = median(backups);
        state.counters["cp_sync_s"] = median(copies);
        if (!ratios.empty()) {
            state.counters["vs_cp_sync"] = median(ratios);
            state.counters["vs_target"] = median(ratios) / targetOverCpAndSync;
        }
    }
}

// The first backup of a drawer of `range(0)` attachments of 16 MiB, phase by
// phase, with the drawer and the backup folder on the disk the drawer uses:
// digest recording (open and hash every blob), blob copy (hash, copy, flush),
// snapshot seal, then the move and clean-up. Seconds per phase come out as
// counters beside `cp` and `sync` of the same blob files in the same run;
// compare the MiB/s with the SHA-256, plain copy and AES-GCM figures.
void BM_FirstBackupPhases(benchmark::State& state)
{
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::size_t blobBytes = 16 * MiB;
    for (auto _ : state) {
        state.PauseTiming();
        TemporaryOnDrawerDisk onDisk;
        auto bench = drawerWithBlobs(count, blobBytes);
        std::map<BackupJobHooks::Point, Clock::time_point> at;
        Clock::time_point digestsDone;
        bench->hooks.checkpoint = [&](BackupJobHooks::Point point) { at.try_emplace(point, Clock::now()); };
        bench->hooks.beforeDatabaseCopy = [&](int attempt) {
            if (attempt == 0)
                digestsDone = Clock::now();
        };
        bench->rebuild();
        // The anchor: `cp` and `sync` of the same blob files, on the same disk.
        const double cpAndSync = bench::cpAndSyncSeconds(bench->drawer.directory() / DrawerFiles::attachments,
                                                         bench->drawer.tmp / "cp-anchor");
        resetHighWater();
        const long peakBefore = highWaterKiB();
        state.ResumeTiming();

        const auto start = Clock::now();
        auto outcome = bench->backUp();
        const auto end = Clock::now();

        state.PauseTiming();
        if (!outcome.ok() || outcome->copied.size() != count)
            state.SkipWithError("backup failed");
        const auto seconds = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double>(b - a).count();
        };
        const double mib = static_cast<double>(count * blobBytes) / MiB;
        const double digests = seconds(start, digestsDone);
        const double copy = seconds(digestsDone, at[BackupJobHooks::Point::blobsCopied]);
        state.counters["digest_MiBps"] = mib / digests;
        state.counters["digest_s"] = digests;
        state.counters["copy_MiBps"] = mib / copy;
        state.counters["copy_s"] = copy;
        state.counters["seal_s"] =
            seconds(at[BackupJobHooks::Point::blobsCopied], at[BackupJobHooks::Point::snapshotPartialWritten]);
        state.counters["cleanup_s"] =
            seconds(at[BackupJobHooks::Point::snapshotPartialWritten], at[BackupJobHooks::Point::beforeLedgerSave]);
        state.counters["total_s"] = seconds(start, end);
        state.counters["cp_sync_s"] = cpAndSync;
        state.counters["vs_cp_sync"] = seconds(start, end) / cpAndSync;
        state.counters["vs_target"] = state.counters["vs_cp_sync"] / targetOverCpAndSync;
        state.counters["peak_growth_MiB"] = static_cast<double>(highWaterKiB() - peakBefore) / 1024.0;

        // The anchor again, right after the backup, so a disk that got busier
        // or quieter meanwhile shows.
        const double cpAndSyncAfter = bench::cpAndSyncSeconds(bench->drawer.directory() / DrawerFiles::attachments,
                                                              bench->drawer.tmp / "cp-anchor");
        state.counters["cp_sync_after_s"] = cpAndSyncAfter;
        state.counters["vs_cp_sync_after"] = seconds(start, end) / cpAndSyncAfter;

        // Where the digest phase goes: opening the job's connection, and
        // proving every blob without storing its digest.
        {
            const auto opening = Clock::now();
            auto connection = bench->drawer.source().connect(bench->drawer.connections, bench->clock);
            state.counters["connect_s"] = seconds(opening, Clock::now());
            if (connection.ok()) {
                auto ids = (*connection)->repository().attachmentIDs();
                const auto proving = Clock::now();
                if (ids.ok())
                    for (const Uuid& id : *ids)
                        benchmark::DoNotOptimize((*connection)->verifiedBlobDigest(id, [] { return false; }));
                state.counters["verify_only_s"] = seconds(proving, Clock::now());
            }
        }

        // The second backup of the unchanged drawer reads no blob again.
        bench->clock.advance(3600);
        at.clear();
        const auto again = Clock::now();
        auto second = bench->backUp();
        if (!second.ok() || !second->copied.empty() || !second->reread.empty())
            state.SkipWithError("second backup read blobs");
        state.counters["second_s"] = seconds(again, Clock::now());
        state.counters["second_cleanup_share"] =
            seconds(at[BackupJobHooks::Point::snapshotPartialWritten], at[BackupJobHooks::Point::beforeLedgerSave])
            / state.counters["second_s"];
        bench.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_AesGcmSeal1MiB);
BENCHMARK(BM_FirstBackupPaired)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FirstBackupPhases)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CpAndSync1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_StreamCopyAndHash1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Sha256SingleCore);
BENCHMARK(BM_PlainCopyWithFlush1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StreamHashOnly1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ListThousandSnapshots)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
