// Installs the crash capture into the folder named on the command line,
// then crashes the way the second argument says:
//
//     pelk_crash_helper <folder> null|abort|overflow|thread-at-exit
//
// thread-at-exit: a thread crashes deep in its stack while the main thread
// exits, which it goes on doing once the crash record was begun.
//
// Exits with 2 on a usage error, 3 when the capture cannot be installed and
// 4 when it did not crash.
#include "app/Platform/CrashCapture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Opaque to the optimiser, so the null write is a real store to address 0
// (not a trap instruction) and the recursion has no visible end.
volatile std::uintptr_t nullAddress = 0;
volatile int recursionLimit = -1;

int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionLimit)
        return 0;
    return recurse(depth + 1) + frame[0];
}

// Enough frames that the record's lines before the map run well past a
// few hundred bytes.
[[gnu::noinline]] int crashDeep(int depth)
{
    volatile int frame = depth;
    if (depth == 0)
        *reinterpret_cast<volatile int*>(nullAddress) = 1;
    else
        frame = frame + crashDeep(depth - 1);
    // Keeps each call a frame of its own.
    asm volatile("" ::: "memory");
    return frame;
}

std::atomic<bool> exiting{false};
std::filesystem::path reports;

void crashWhileExiting()
{
    while (!exiting.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    crashDeep(60);
}

// Registered after the capture's own, so it runs first: the exit goes on
// as soon as the crash has begun its record.
void startCrashing()
{
    exiting.store(true);
    for (int i = 0; i < 2000; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(reports, error)) {
            if (entry.path().extension() == ".crash")
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    if (pelk::Status installed = pelk::CrashCapture::install(argv[1]); !installed) {
        std::fprintf(stderr, "pelk_crash_helper: %s\n", installed.error().description().c_str());
        return 3;
    }
    const char* how = argv[2];
    if (std::strcmp(how, "null") == 0)
        *reinterpret_cast<volatile int*>(nullAddress) = 1;
    else if (std::strcmp(how, "abort") == 0)
        std::abort();
    else if (std::strcmp(how, "overflow") == 0)
        return recurse(0) == 0 ? 4 : 5;
    else if (std::strcmp(how, "thread-at-exit") == 0) {
        reports = std::filesystem::path(argv[1]) / pelk::CrashCapture::folderName;
        std::thread(crashWhileExiting).detach();
        std::atexit(startCrashing);
        return 4;
    } else
        return 2;
    return 4;
}
