#include "core/Platform/Linux/StartupHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace pelk::StartupHeap {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
// Under glibc's mmap threshold (128 KiB), so taken from the heap; as many
// as a top the allocator let grow to 64 MB would need.
constexpr std::size_t probeBytes = std::size_t{64} << 10;
constexpr std::size_t mostProbes = 1024;
constexpr std::size_t smallestPad = std::size_t{32} << 20;
// glibc's own pad.
constexpr int defaultPad = 128 << 10;

// What Qt's start and the panel's assembly hold of the heap when the read
// begins: some 3.5 MB at 10,000 cards.
constexpr std::size_t launchBytes = std::size_t{8} << 20;

// The read of a drawer and the store's copy of it.
std::size_t loadOf(std::uintmax_t databaseBytes)
{
    // A pad is an int to the allocator.
    constexpr std::uintmax_t largestFile = std::uintmax_t{1} << 30;
    return static_cast<std::size_t>(std::min(databaseBytes, largestFile) / 2 * 3);
}

std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

} // namespace

Advised prepare(std::size_t bytes)
{
    // Every thread on the main arena: a thread's own arena grows by exactly
    // what each allocation lacks, so huge pages never fit its growing edge.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, static_cast<int>(bytes));

    // The heap's next growth takes the pad with it: blocks are taken until
    // the break moves, whatever the top and the free lists held, each
    // holding the one before it.
    const std::uintptr_t start = programBreak();
    void* taken = nullptr;
    for (std::size_t i = 0; i < mostProbes && programBreak() == start; ++i) {
        void* probe = std::malloc(probeBytes);
        if (!probe)
            break;
        *static_cast<void**>(probe) = taken;
        taken = probe;
    }
    const bool grew = programBreak() != start;
    while (taken) {
        void* before = *static_cast<void**>(taken);
        std::free(taken);
        taken = before;
    }
    // Freed, the blocks join the top, which is trimmed back to the pad: the
    // break stands lower than it did a moment ago.
    const std::uintptr_t end = programBreak();

    const std::uintptr_t from = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t to = end & ~(hugePage - 1);
    if (!grew || end <= start || to <= from)
        return {};
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0)
        return {};
    return Advised{.begin = from, .end = to};
}

void populate(Advised advised, std::size_t bytes)
{
    if (advised.empty())
        return;
    const std::uintptr_t end = advised.begin + std::min<std::uintptr_t>(bytes, advised.end - advised.begin);
    // A huge page at a time: the call holds the process's map lock while it
    // faults, and Qt mapping its plugins meanwhile waits for one page, not
    // the whole pad.
    for (std::uintptr_t at = advised.begin; at < end; at += hugePage) {
        const std::size_t length = std::min<std::uintptr_t>(hugePage, end - at);
        if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0)
            return;
    }
}

std::size_t padFor(std::uintmax_t databaseBytes) { return std::max(smallestPad, loadOf(databaseBytes)); }

std::size_t fillFor(std::uintmax_t databaseBytes) { return loadOf(databaseBytes) + launchBytes; }

void settle()
{
    mallopt(M_TOP_PAD, defaultPad);
    malloc_trim(0);
}

} // namespace pelk::StartupHeap
