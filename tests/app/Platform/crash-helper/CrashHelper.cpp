// Installs the crash capture into the folder named on the command line,
// then crashes the way the second argument says:
//
//     pelk_crash_helper <folder> null|abort|overflow
//
// Exits with 2 on a usage error, 3 when the capture cannot be installed and
// 4 when it did not crash.
#include "app/Platform/CrashCapture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    else
        return 2;
    return 4;
}
