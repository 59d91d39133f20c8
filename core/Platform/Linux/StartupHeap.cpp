#include "core/Platform/Linux/StartupHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace pelk::StartupHeap {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
// Under glibc's mmap threshold (128 KiB), so taken from the heap.
constexpr std::size_t probeBytes = std::size_t{64} << 10;

std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

} // namespace

Advised prepare(std::size_t bytes)
{
    // Every thread on the main arena: a thread's own arena grows by exactly
    // what each allocation lacks, so huge pages never fit its growing edge.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, static_cast<int>(bytes));

    // The heap's next growth takes the pad with it: blocks are taken until
    // the break moves (the top holds under the trim threshold, so a few).
    const std::uintptr_t start = programBreak();
    std::array<void*, 8> probes{};
    std::size_t taken = 0;
    while (taken < probes.size() && programBreak() == start)
        probes[taken++] = std::malloc(probeBytes);
    const std::uintptr_t end = programBreak();
    for (std::size_t i = 0; i < taken; ++i)
        std::free(probes[i]);
    // Freed, the blocks join the top; trimming keeps the pad.

    const std::uintptr_t from = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t to = end & ~(hugePage - 1);
    if (end <= start || to <= from)
        return {};
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0)
        return {};
    return Advised{.begin = from, .end = to};
}

} // namespace pelk::StartupHeap
