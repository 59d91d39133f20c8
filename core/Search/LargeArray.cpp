#include "core/Search/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace pelk {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Smaller arrays come from the ordinary allocator. From this size on the
// rounding up to whole huge pages (under one page per array, at most half
// the array) buys memory that faults in once per 2 MiB and that does not
// depend on the allocator's thresholds, which hand multi-megabyte blocks
// back to the system on free and take them again, faulting in every page,
// on the next build. The arrays of an index's chunks stay below it: a
// 2 MiB page for each of them would multiply the index's memory.
constexpr std::size_t largeFrom = std::size_t{1} << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + hugePage - 1) & ~(hugePage - 1); }

// Blocks handed back, kept for the next index: an index is replaced by one
// of nearly the same size after every change of the cards, and memory taken
// from the system anew is faulted in and cleared page by page, which costs
// more than filling it. Each is reused only for an array of its own mapped
// size. The bound holds the arrays of a whole index of some 100,000 cards:
// a lower one keeps a small drawer's index but not a large one's, whose
// rebuild then pays the clearing of every page on top (a tenth of it).
// Kept blocks are marked free to the system, which takes their pages back
// when it runs short and otherwise leaves them mapped and cleared of nothing.
constexpr std::size_t keepAtMost = std::size_t{160} << 20;

struct KeptBlocks {
    std::mutex lock;
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
};

KeptBlocks& kept()
{
    static KeptBlocks* blocks = new KeptBlocks; // never destroyed: arrays may outlive static destruction
    return *blocks;
}

void* reuse(std::size_t size)
{
    KeptBlocks& k = kept();
    std::lock_guard guard(k.lock);
    for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it) {
        if (it->second == size) {
            void* p = it->first;
            k.bytes -= size;
            k.blocks.erase(it);
            return p;
        }
    }
    return nullptr;
}

bool keep(void* p, std::size_t size)
{
    KeptBlocks& k = kept();
    std::lock_guard guard(k.lock);
    if (k.bytes + size > keepAtMost)
        return false;
    madvise(p, size, MADV_FREE); // only advice: without it, the pages stay taken
    k.blocks.emplace_back(p, size);
    k.bytes += size;
    return true;
}

} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes < largeFrom)
        return ::operator new(bytes);
    // Huge pages need an aligned start: map one page more, then drop the
    // unaligned head and the tail beyond the array.
    const std::size_t size = mappedSize(bytes);
    if (void* p = reuse(size))
        return p;
    void* raw = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~std::uintptr_t{hugePage - 1};
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + hugePage - aligned)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, size, MADV_HUGEPAGE); // only advice: without it, plain pages
    return p;
}

void freeLarge(void* p, std::size_t bytes) noexcept
{
    if (bytes < largeFrom)
        ::operator delete(p);
    else if (!keep(p, mappedSize(bytes)))
        munmap(p, mappedSize(bytes));
}

} // namespace pelk
