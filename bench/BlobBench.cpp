// Throughput of sealing and opening a 1 GiB attachment blob, against the
// single-core AES-256-GCM speed measured in the same run, and the peak memory
// of the streaming path.
//
//   build/bench/pelk_bench_BlobBench
//
// "memory" cases keep the plaintext in memory and the blob on tmpfs
// (/dev/shm) when there is one; "file" cases read the plaintext from a file
// and write the decrypted copy to a file, with the blob on disk (TMPDIR),
// fsync included where the application flushes (sealing; the opened copy
// in its verified case only). `vs_aes_gcm` is the case's throughput over the
// AES-GCM figure of this process, `vs_openssl` over `openssl speed -evp
// aes-256-gcm` run beside it; the file cases also time dd before each
// iteration, flushed as the case flushes (`conv=fsync` for sealing and the
// verified open, no flush for the panel's open): writing 1 GiB into the
// blob's folder, or for an old attachment copying the blob itself, dropped
// from the page cache as the open's is. They report `vs_dd`, their
// throughput over dd's. The reader also digests every
// byte with SHA-256, whose own speed is reported as `sha256_GBps`.

#include "bench/BenchSupport.h"
#include "core/Attachments/BlobReader.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "tests/doubles/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pelk;

namespace {

constexpr std::size_t MiB = 1 << 20;
constexpr std::size_t attachmentBytes = 1024 * MiB;
const char* const childFlag = "--blob-streaming-child";

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void fillPattern(std::uint8_t* data, std::size_t size, std::uint64_t seed)
{
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(data + i, &x, 8);
    }
    for (; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i);
}

// Bytes per second of AES-256-GCM sealing 1 MiB buffers on one core, with
// one key schedule: the ceiling the blob formats are measured against.
double aesGcmBytesPerSecond()
{
    static const double rate = [] {
        auto gcm = AesGcm::create(Crypto::randomKey().value());
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[MiB]);
        fillPattern(buffer.get(), MiB, 1);
        GcmTag tag{};
        GcmNonce nonce{};
        double best = 0;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            for (int i = 0; i < 1024; ++i) {
                nonce[11] = static_cast<std::uint8_t>(i);
                (void)gcm->seal(nonce, {}, {buffer.get(), MiB}, buffer.get(), tag);
            }
            best = std::max(best, 1024.0 * MiB / seconds(start));
        }
        return best;
    }();
    return rate;
}

double sha256BytesPerSecond()
{
    static const double rate = [] {
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[MiB]);
        fillPattern(buffer.get(), MiB, 2);
        const auto start = Clock::now();
        Sha256 digest;
        for (int i = 0; i < 1024; ++i)
            digest.update(buffer.get(), MiB);
        benchmark::DoNotOptimize(digest.finish());
        return 1024.0 * MiB / seconds(start);
    }();
    return rate;
}

std::filesystem::path memoryFolder()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Folders and files shared by the cases, made once.
struct Fixture {
    std::unique_ptr<test::TempDir> disk = std::make_unique<test::TempDir>();
    std::filesystem::path shm = memoryFolder() / ("pelk-blob-bench-" + std::to_string(::getpid()));
    SecretBytes key = Crypto::randomKey().value();
    std::unique_ptr<std::uint8_t[]> plaintext;
    std::unique_ptr<std::uint8_t[]> output;

    Fixture()
    {
        std::filesystem::create_directories(shm);
        plaintext.reset(new std::uint8_t[attachmentBytes]);
        output.reset(new std::uint8_t[attachmentBytes]);
        fillPattern(plaintext.get(), attachmentBytes, 3);
        std::memset(output.get(), 0, attachmentBytes);
        test::writeFile(source(), std::string_view(reinterpret_cast<const char*>(plaintext.get()), attachmentBytes));
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(shm, ec);
    }
    std::filesystem::path source() const { return disk->path() / "source.bin"; }
    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }
};

void report(benchmark::State& state, double totalSeconds, std::size_t bytesPerIteration)
{
    const double rate = static_cast<double>(bytesPerIteration) * static_cast<double>(state.iterations()) / totalSeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytesPerIteration) * state.iterations());
    state.counters["GBps"] = rate / 1e9;
    state.counters["aes_gcm_GBps"] = aesGcmBytesPerSecond() / 1e9;
    state.counters["vs_aes_gcm"] = rate / aesGcmBytesPerSecond();
    if (const double openssl = bench::opensslAesGcmBytesPerSecond(); openssl > 0) {
        state.counters["openssl_GBps"] = openssl / 1e9;
        state.counters["vs_openssl"] = rate / openssl;
    }
}

// The disk anchor of the file cases: dd's seconds summed over the
// iterations, each taken just before the case's own.
void reportDisk(benchmark::State& state, double totalSeconds, double ddSeconds)
{
    if (ddSeconds <= 0)
        return;
    state.counters["dd_GBps"] =
        static_cast<double>(attachmentBytes) * static_cast<double>(state.iterations()) / ddSeconds / 1e9;
    state.counters["vs_dd"] = ddSeconds / totalSeconds;
}

void sealFromMemory(const std::filesystem::path& path, const Fixture& f, std::size_t piece)
{
    auto writer = BlobWriter::create(path, f.key);
    if (!writer.ok())
        std::abort();
    for (std::size_t at = 0; at < attachmentBytes; at += piece) {
        if (!writer->append({f.plaintext.get() + at, std::min(piece, attachmentBytes - at)}).ok())
            std::abort();
    }
    if (!writer->finish().ok())
        std::abort();
}

// The streaming path in a fresh process, so the high-water mark is its own:
// 1 GiB generated 64 KiB at a time, sealed to disk, then opened and digested
// with every chunk discarded. Registered first: Linux carries the parent's
// high-water mark into a spawned child, so it must be taken while the parent
// is still small.
int streamingChild(const char* folder, const char* reportPath)
{
    // The key first: OpenSSL's initialisation is the process's cost, not
    // the stream's.
    const SecretBytes key = Crypto::randomKey().value();
    struct rusage before { };
    ::getrusage(RUSAGE_SELF, &before);
    const std::filesystem::path path = std::filesystem::path(folder) / "streaming.blob";
    std::uint8_t piece[64 * 1024];
    {
        auto writer = BlobWriter::create(path, key);
        if (!writer.ok())
            return 2;
        for (std::size_t at = 0; at < attachmentBytes; at += sizeof piece) {
            fillPattern(piece, sizeof piece, at);
            if (!writer->append({piece, sizeof piece}).ok())
                return 3;
        }
        if (!writer->finish().ok())
            return 4;
    }
    std::size_t seen = 0;
    auto result = BlobReader::read(path, key, static_cast<std::int64_t>(attachmentBytes), [&](ByteView chunk) {
        seen += chunk.size();
        return success();
    });
    std::filesystem::remove(path);
    if (!result.ok() || seen != attachmentBytes)
        return 5;
    FILE* out = std::fopen(reportPath, "w");
    if (!out)
        return 6;
    std::fprintf(out, "%ld\n", before.ru_maxrss);
    std::fclose(out);
    return 0;
}

void BM_BlobStreamingPeakMemory(benchmark::State& state)
{
    test::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string reportPath = (dir.path() / "report").string();
    long peakKiB = 0, baselineKiB = 0;
    for (auto _ : state) {
        char self[] = "/proc/self/exe";
        char* argv[] = {self, const_cast<char*>(childFlag), const_cast<char*>(folder.c_str()),
                        const_cast<char*>(reportPath.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
            std::abort();
        int status = 0;
        struct rusage usage { };
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("streaming child failed");
            return;
        }
        peakKiB = usage.ru_maxrss;
        FILE* in = std::fopen(reportPath.c_str(), "r");
        if (!in || std::fscanf(in, "%ld", &baselineKiB) != 1)
            std::abort();
        std::fclose(in);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["start_rss_MiB"] = static_cast<double>(baselineKiB) / 1024.0;
    state.counters["stream_growth_MiB"] = static_cast<double>(peakKiB - baselineKiB) / 1024.0;
}
BENCHMARK(BM_BlobStreamingPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AesGcmSeal1MiB);

void BM_Sha256_1MiB(benchmark::State& state)
{
    Bytes data(MiB, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(Crypto::sha256(data).value());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(MiB));
}
BENCHMARK(BM_Sha256_1MiB);

// The writer's per-record work without the file: sealing the 1 GiB buffer
// record by record into one reused record buffer.
void BM_BlobRecordsWithoutFile(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    auto gcm = AesGcm::create(f.key);
    std::unique_ptr<std::uint8_t[]> record(new std::uint8_t[MiB + 16]);
    const Digest prefix = Crypto::sha256(BlobWriter::header).value();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < attachmentBytes / MiB; ++i) {
            const Bytes aad = ChunkedAEAD::aad(prefix, i, i + 1 == attachmentBytes / MiB);
            if (!ChunkedAEAD::sealInto(*gcm, {f.plaintext.get() + i * MiB, MiB}, ChunkedAEAD::nonce(i), aad,
                                       record.get())
                     .ok())
                std::abort();
        }
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    report(state, total, attachmentBytes);
}
BENCHMARK(BM_BlobRecordsWithoutFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The file alone: 1 GiB written 1 MiB at a time from a hot buffer into a new
// file in the folder of the memory cases.
void BM_BlobFolderWriteOnly(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const auto path = f.shm / "plain.bin";
    double total = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto start = Clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        for (std::size_t i = 0; i < attachmentBytes / MiB; ++i) {
            if (::write(fd, f.output.get(), MiB) != static_cast<ssize_t>(MiB))
                std::abort();
        }
        ::close(fd);
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    report(state, total, attachmentBytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_BlobFolderWriteOnly)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Whole attachment handed over at once, or in 64 KiB pieces as a copy loop
// would.
void BM_BlobSealMemory(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const auto piece = static_cast<std::size_t>(state.range(0));
    const auto path = f.shm / "sealed.blob";
    double total = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto start = Clock::now();
        sealFromMemory(path, f, piece);
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    report(state, total, attachmentBytes);
}
BENCHMARK(BM_BlobSealMemory)
    ->Arg(static_cast<std::int64_t>(attachmentBytes))
    ->Arg(64 * 1024)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BlobOpenMemory(benchmark::State& state)
{
    // Arg 1 digests the sealed file as verification does; arg 0 reads the
    // plaintext only, as in-memory reads and leases do.
    const BlobDigest digest = state.range(0) ? BlobDigest::compute : BlobDigest::skip;
    Fixture& f = Fixture::shared();
    const auto path = f.shm / "open.blob";
    std::filesystem::remove(path);
    sealFromMemory(path, f, attachmentBytes);
    double total = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        const auto start = Clock::now();
        auto result = BlobReader::read(
            path, f.key, static_cast<std::int64_t>(attachmentBytes), {},
            [&](ByteView chunk) -> Status {
                std::memcpy(f.output.get() + at, chunk.data(), chunk.size());
                at += chunk.size();
                return success();
            },
            digest);
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (!result.ok() || at != attachmentBytes)
            std::abort();
    }
    if (std::memcmp(f.output.get(), f.plaintext.get(), attachmentBytes) != 0)
        std::abort();
    report(state, total, attachmentBytes);
    state.counters["sha256_GBps"] = sha256BytesPerSecond() / 1e9;
    std::filesystem::remove(path);
}
BENCHMARK(BM_BlobOpenMemory)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Intake: the plaintext is read from a file 1 MiB at a time into a reused
// buffer; the blob goes to disk and is flushed.
void BM_BlobSealFile(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const auto path = f.disk->path() / "sealed.blob";
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[MiB]);
    double total = 0, dd = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        dd += bench::ddFsyncSeconds(f.disk->path(), attachmentBytes / MiB);
        const auto start = Clock::now();
        const int in = ::open(f.source().c_str(), O_RDONLY | O_CLOEXEC);
        auto writer = BlobWriter::create(path, f.key);
        if (in < 0 || !writer.ok())
            std::abort();
        for (;;) {
            const ssize_t n = ::read(in, buffer.get(), MiB);
            if (n < 0)
                std::abort();
            if (n == 0)
                break;
            if (!writer->append({buffer.get(), static_cast<std::size_t>(n)}).ok())
                std::abort();
        }
        ::close(in);
        if (!writer->finish().ok())
            std::abort();
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    report(state, total, attachmentBytes);
    reportDisk(state, total, dd);
}
BENCHMARK(BM_BlobSealFile)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Lets the disk finish what earlier steps left dirty, so that no step pays
// for the writeback of the one before it.
void settleDisk(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::syncfs(fd);
        ::close(fd);
    }
}

// A decrypted copy: the blob on disk is opened into a new file. Argument
// `verified_and_flushed` 0 is the copy the panel makes to open a file (the
// lease: no digest of the sealed file, which the records' tags already
// vouch for, and no flush of a copy that lives only as long as it is open);
// 1 also digests the sealed file and flushes the copy. Argument `old` 0
// opens a blob sealed a moment before, still in the page cache; 1 an old
// attachment, the blob dropped from the page cache before each open.
// Each is measured against dd flushed the same way (`conv=fsync` for the
// flushed copy): writing 1 GiB of zeros for a blob in the page cache, and
// copying the same blob, dropped from the page cache too, for an old one.
// The flushed copy starts the writeback of each piece as it writes it, as
// the blob writer does; `fsync_share` is the part of the flushed open still
// spent in its closing fsync.
void BM_BlobOpenFile(benchmark::State& state)
{
    const bool verifiedAndFlushed = state.range(0) != 0;
    const bool old = state.range(1) != 0;
    const bench::DdFlush anchor = verifiedAndFlushed ? bench::DdFlush::fsync : bench::DdFlush::none;
    Fixture& f = Fixture::shared();
    const auto path = f.disk->path() / "open.blob";
    const auto copy = f.disk->path() / "copy.bin";
    std::filesystem::remove(path);
    sealFromMemory(path, f, attachmentBytes);
    double total = 0, dd = 0, flushing = 0;
    for (auto _ : state) {
        std::filesystem::remove(copy);
        settleDisk(f.disk->path());
        dd += old ? bench::ddCopySeconds(path, f.disk->path(), anchor)
                  : bench::ddSeconds(f.disk->path(), attachmentBytes / MiB, anchor);
        settleDisk(f.disk->path());
        if (old && !bench::dropFromPageCache(path))
            std::abort();
        const auto start = Clock::now();
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            std::abort();
        std::int64_t written = 0;
        auto result = BlobReader::read(
            path, f.key, static_cast<std::int64_t>(attachmentBytes), {},
            [&](ByteView chunk) -> Status {
                if (::write(out, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                    return GenericError("short write");
                // A copy that is flushed starts each piece's writeback as it
                // goes, as the blob writer does, so that its flush finds
                // most of it on the disk already.
                if (verifiedAndFlushed)
                    DurableFile::startWriteback(out, written, static_cast<std::int64_t>(chunk.size()));
                written += static_cast<std::int64_t>(chunk.size());
                return success();
            },
            verifiedAndFlushed ? BlobDigest::compute : BlobDigest::skip);
        const auto read = Clock::now();
        if (verifiedAndFlushed && result.ok() && ::fsync(out) != 0)
            std::abort();
        ::close(out);
        const double elapsed = seconds(start);
        flushing += elapsed - std::chrono::duration<double>(read - start).count();
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (!result.ok())
            std::abort();
    }
    report(state, total, attachmentBytes);
    reportDisk(state, total, dd);
    if (verifiedAndFlushed)
        state.counters["fsync_share"] = flushing / total;
    std::filesystem::remove(path);
    std::filesystem::remove(copy);
}
BENCHMARK(BM_BlobOpenFile)
    ->ArgNames({"verified_and_flushed", "old"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return streamingChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
