// The end of an app test program, while its application still stands: work
// on Qt's shared pool finishes, the pool's threads are gone, and in the
// sanitizer build the leak check runs.
#pragma once

#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#if defined(PELK_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

namespace pelk::test {

inline void finishTestProgram()
{
    // Bounded: a job left waiting on this (now blocked) main thread would
    // otherwise hold the program here for good (and again in QApplication's
    // destructor): fail at once, naming why.
    if (!QThreadPool::globalInstance()->waitForDone(30'000)) {
        std::fputs("a job on Qt's shared pool was still running 30 s after the tests\n", stderr);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    // waitForDone() joins the pool's threads as Qt counts them, but each
    // still runs its thread-local destructors, which release its QThreadData;
    // a leak check that runs before they end reports that data as leaked. The
    // pool names its threads, so the wait is for that name to leave the
    // process's task list.
    const auto pooledThreadsLeft = [] {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name) && name == "Thread (pooled)")
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pooledThreadsLeft() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#if defined(PELK_SANITIZED)
    // Now rather than at exit: Qt's own threads (D-Bus, the X connection)
    // end during the exit in the same way, and a check racing their ends
    // reports their data. Leaks are found here as at exit; the exit's check
    // is then skipped.
    __lsan_do_leak_check();
#endif
}

} // namespace pelk::test
