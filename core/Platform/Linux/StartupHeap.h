#pragma once

#include <cstddef>
#include <cstdint>

namespace pelk {

// The heap a fresh process fills at launch, grown ahead in one step and
// advised for transparent huge pages.
//
// A launch reads the whole drawer into memory (some 25 MB at 10,000
// cards), and a fresh process meets every page of it for the first time:
// a fault each, and, for the reading threads' own arenas, which glibc grows
// a few pages at a time, an mprotect each. Where faults are dear (under a
// hypervisor's shadow page tables one costs some 14 µs) they were two
// thirds of the read. With one arena for every thread, whose top is grown
// by `bytes` at once and advised for huge pages, the same read meets a few
// dozen faults instead of seven thousand. Memory is taken only as it is
// touched, in 2 MB steps.
//
// Call once, first thing in `main`, before any thread is started: threads
// started earlier keep arenas of their own.
namespace StartupHeap {

// The advised part of the heap, [begin, end); empty when the process's
// allocator keeps no heap at the program break (as under the sanitizers)
// or the break could not move. The allocator works either way.
struct Advised {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool empty() const { return end <= begin; }
};

Advised prepare(std::size_t bytes = std::size_t{32} << 20);

// The pad `prepare` takes for a launch over a drawer whose database file
// holds `databaseBytes`: what its read and the store's copy fill, about
// one and a half times the file (16 MB of database, 24 MB of heap, at
// 10,000 cards), and never under 32 MB.
std::size_t padFor(std::uintmax_t databaseBytes);

// What a launch over such a drawer fills of the heap until its load is in:
// the read and the store's copy as above, without the floor, and the few
// megabytes Qt's start and the panel take first. What `populate` backs.
std::size_t fillFor(std::uintmax_t databaseBytes);

// Backs the first `bytes` of the advised part (all of it at most) with
// memory now, without writing into it: the pages
// come in as the advice asks, and the load that grows into them later meets
// no fault. Where fresh memory is dear (a hypervisor backing each page as
// it is first touched: 28 MB cost the launch's read some 40 ms) the launch
// calls it on a thread of its own while it waits on the key derivation's
// rounds, which leave the other cores idle. The allocator may hand out and
// write the same pages meanwhile; nothing they hold changes. Nothing on a
// kernel before Linux 5.14, whose reads then fault as before.
void populate(Advised advised, std::size_t bytes);

// Once the launch's load is in: the allocator's own pad again, and the
// free pages of the heap given back, so that what the load held for a
// while does not stay resident.
void settle();

} // namespace StartupHeap

} // namespace pelk
