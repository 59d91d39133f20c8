#pragma once

#include "core/Platform/Crypto.h"
#include "core/Platform/FileIO.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace pelk::bench {

// The resident high-water mark of this process.
inline long highWaterKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Lets the next high-water reading start from what is resident now.
inline void resetHighWater() { std::ofstream("/proc/self/clear_refs") << "5"; }

// How far `work` raised the resident high-water mark, from what is resident
// once the allocator has returned its free memory.
inline long highWaterRiseKiB(const std::function<void()>& work)
{
    ::malloc_trim(0);
    resetHighWater();
    const long before = highWaterKiB();
    work();
    return highWaterKiB() - before;
}

// A fresh folder in /dev/shm when there is one (so the figures are the
// code's, not the disk's), else in the temporary folder; PELK_BENCH_DIR
// chooses another.
inline std::filesystem::path benchFolder(const char* name)
{
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* chosen = std::getenv("PELK_BENCH_DIR"))
        base = chosen;
    else if (std::error_code ec; fs::is_directory("/dev/shm", ec))
        base = "/dev/shm";
    else
        base = fs::temp_directory_path();
    const fs::path folder = base / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// A fresh folder on the disk the drawer lives on ($XDG_DATA_HOME, else
// ~/.local/share, else the temporary folder), for figures that include the
// disk; PELK_BENCH_DIR chooses another.
inline std::filesystem::path drawerDiskFolder(const char* name)
{
    namespace fs = std::filesystem;
    fs::path base;
    std::error_code ec;
    if (const char* chosen = std::getenv("PELK_BENCH_DIR"))
        base = chosen;
    else if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::is_directory(data, ec))
        base = data;
    else if (const char* home = std::getenv("HOME"); home && fs::is_directory(fs::path(home) / ".local/share", ec))
        base = fs::path(home) / ".local/share";
    else
        base = fs::temp_directory_path();
    const fs::path folder = base / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// Seconds `cp` and then `sync` of the copies take, the anchor that copies to
// a disk are measured against: `from` and `to` are files or folders.
inline double cpAndSyncSeconds(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    const std::string command =
        "cp -r '" + from.string() + "' '" + to.string() + "' && sync '" + to.string() + "'"
        + (std::filesystem::is_directory(from, ec) ? " '" + to.string() + "'/*" : std::string());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether a dd anchor flushes what it wrote (`conv=fsync`) or leaves it to
// the page cache, as a copy that is never flushed does.
enum class DdFlush { fsync, none };

// Seconds `dd` takes to write `mebibytes` MiB of zeros in 1 MiB blocks to a
// new file in `folder`, its flush included when asked: the anchor that
// streams to a disk are measured against, flushed like the stream. 0 when
// dd fails.
inline double ddSeconds(const std::filesystem::path& folder, std::size_t mebibytes, DdFlush flush)
{
    const std::filesystem::path target = folder / "dd-anchor.bin";
    const std::string command = "dd if=/dev/zero of='" + target.string() + "' bs=1M count=" + std::to_string(mebibytes)
                                + (flush == DdFlush::fsync ? " conv=fsync" : "") + " status=none";
    const auto start = std::chrono::steady_clock::now();
    const bool ran = std::system(command.c_str()) == 0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    std::filesystem::remove(target, ec);
    return ran ? elapsed : 0;
}

// Drops `path` from the page cache, as after a reboot or a long idle:
// flushed first, since only clean pages can be dropped. False when the file
// cannot be opened.
inline bool dropFromPageCache(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    (void)::fdatasync(fd);
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
}

// Seconds `dd` takes to copy `from` in 1 MiB blocks to a new file in
// `folder`, flushed when asked: the anchor of a stream that reads a file
// from the disk, with `from` dropped from the page cache first as the
// stream's own source is. 0 when dd fails.
inline double ddCopySeconds(const std::filesystem::path& from, const std::filesystem::path& folder, DdFlush flush)
{
    const std::filesystem::path target = folder / "dd-copy.bin";
    const std::string command = "dd if='" + from.string() + "' of='" + target.string() + "' bs=1M"
                                + (flush == DdFlush::fsync ? " conv=fsync" : "") + " status=none";
    dropFromPageCache(from);
    const auto start = std::chrono::steady_clock::now();
    const bool ran = std::system(command.c_str()) == 0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    std::filesystem::remove(target, ec);
    return ran ? elapsed : 0;
}

// `dd conv=fsync`: the anchor of streams that flush.
inline double ddFsyncSeconds(const std::filesystem::path& folder, std::size_t mebibytes)
{
    return ddSeconds(folder, mebibytes, DdFlush::fsync);
}

// The floor of any save that must reach the disk in `folder`: a 4 KiB
// append to one growing file and its `fdatasync`, which is how the drawer's
// write-ahead log writes a commit. The file is made once and removed with
// the floor.
class AppendFloor {
public:
    explicit AppendFloor(const std::filesystem::path& folder) : m_path(folder / "append-floor.bin")
    {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        std::memset(m_page, 'p', sizeof m_page);
    }
    ~AppendFloor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    AppendFloor(const AppendFloor&) = delete;
    AppendFloor& operator=(const AppendFloor&) = delete;

    // Seconds one more append and its fdatasync take; 0 on failure.
    double seconds()
    {
        const auto start = std::chrono::steady_clock::now();
        const bool written = m_fd >= 0 && ::write(m_fd, m_page, sizeof m_page) == static_cast<ssize_t>(sizeof m_page)
                             && ::fdatasync(m_fd) == 0;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return written ? elapsed : 0;
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    char m_page[4096];
};

// Bytes per second of `openssl speed -evp aes-256-gcm` (one process, one
// core) at its largest block size, read from the tool's own table; 0 when
// the tool is missing. Taken once per run.
inline double opensslAesGcmBytesPerSecond()
{
    static const double rate = [] {
        FILE* pipe = ::popen("openssl speed -seconds 1 -evp aes-256-gcm 2>/dev/null", "r");
        if (!pipe)
            return 0.0;
        char line[512];
        double last = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            if (std::strncmp(line, "AES-256-GCM", 11) != 0)
                continue;
            // Columns are thousands of bytes per second, "3811476.15k".
            for (char* field = std::strtok(line + 11, " \t\n"); field; field = std::strtok(nullptr, " \t\n"))
                last = std::strtod(field, nullptr) * 1000.0;
        }
        ::pclose(pipe);
        return last;
    }();
    return rate;
}

// A file of pseudo-random bytes written 1 MiB at a time, so making it
// raises no peak.
inline void writePatternFile(const std::filesystem::path& path, std::size_t bytes)
{
    constexpr std::size_t piece = 1 << 20;
    auto chunk = std::make_unique<std::uint8_t[]>(piece);
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    FileIO::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    for (std::size_t done = 0; done < bytes; done += piece) {
        for (std::size_t i = 0; i < piece; i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(chunk.get() + i, &x, 8);
        }
        (void)FileIO::writeAll(fd.get(), ByteView(chunk.get(), piece), path);
    }
}

} // namespace pelk::bench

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
