#include "core/Platform/Linux/StartupHeap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELK_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELK_OWN_ALLOCATOR 1
#endif

namespace pelk::test::startupHeapTest {
namespace {

#ifndef PELK_OWN_ALLOCATOR
// What the checks made where glibc's allocator runs read of the mappings.
struct Span {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string flags;
    bool isHeap = false;
};

// The mappings of this process, with their VmFlags, from /proc/self/smaps.
std::vector<Span> mappings()
{
    std::vector<Span> spans;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(' ') > line.find('-'))
            spans.push_back(Span{.begin = begin, .end = end, .flags = {}, .isHeap = line.ends_with("[heap]")});
        else if (line.rfind("VmFlags:", 0) == 0 && !spans.empty())
            spans.back().flags = line;
    }
    return spans;
}

const Span* mappingOf(const std::vector<Span>& spans, std::uintptr_t at)
{
    for (const Span& span : spans) {
        if (at >= span.begin && at < span.end)
            return &span;
    }
    return nullptr;
}

std::string hex(std::uintptr_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

#endif

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

// What a thread started after the preparation allocates: small blocks and
// one above the allocator's mmap threshold.
std::vector<std::uintptr_t> allocateOnAThread()
{
    std::vector<std::uintptr_t> addresses;
    std::thread([&] {
        for (int i = 0; i < 256; ++i)
            addresses.push_back(reinterpret_cast<std::uintptr_t>(std::malloc(1024)));
        addresses.push_back(reinterpret_cast<std::uintptr_t>(std::malloc(std::size_t{1} << 20)));
    }).join();
    return addresses;
}

// Run in a process of its own, as at launch: no thread has taken an arena.
void prepareAndCheck()
{
    constexpr std::size_t pad = std::size_t{16} << 20;
    const StartupHeap::Advised advised = StartupHeap::prepare(pad);
    const std::vector<std::uintptr_t> addresses = allocateOnAThread();
#ifdef PELK_OWN_ALLOCATOR
    // The sanitizer's allocator keeps no heap at the break: nothing is
    // advised, and allocating goes on as before.
    if (!advised.empty())
        fail("advised a heap the sanitizer's allocator does not use");
    for (const std::uintptr_t at : addresses) {
        if (at == 0)
            fail("an allocation failed");
    }
#else
    const std::vector<Span> spans = mappings();
    constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
    if (advised.empty() || advised.begin % hugePage != 0 || advised.end % hugePage != 0
        || advised.end - advised.begin < pad - 2 * hugePage)
        fail("the advised part is not the pad in whole huge pages: " + hex(advised.begin) + "-" + hex(advised.end));
    for (const std::uintptr_t at : {advised.begin, advised.end - 1}) {
        const Span* span = mappingOf(spans, at);
        if (!span || span->flags.find(" hg") == std::string::npos)
            fail("the advised part is not marked for huge pages: " + (span ? span->flags : std::string("unmapped")));
    }
    // Every block the thread took, the large one too, came out of the
    // main heap, whose top is the advised part (the first may come from
    // what the top held below it), not an arena or a mapping of its own.
    for (const std::uintptr_t at : addresses) {
        const Span* span = mappingOf(spans, at);
        if (!span || !span->isHeap || at >= advised.end) {
            fail("a thread's block at " + hex(at) + " lies outside the heap grown ahead, up to " + hex(advised.end));
        }
    }
    // Settled, the heap gives its free top back: the break falls under the
    // advised part's end, which the pad kept before.
    StartupHeap::settle();
    if (reinterpret_cast<std::uintptr_t>(sbrk(0)) >= advised.end)
        fail("settling kept the pad");
#endif
    std::exit(0);
}

TEST(StartupHeapTest, TheHeapGrownAheadIsTakenByEveryThreadAndGivenBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(prepareAndCheck(), ::testing::ExitedWithCode(0), "");
}

// Populating backs the pages asked for at once, and no more, and leaves
// what they hold as it was: the allocator may have written some already.
TEST(StartupHeapTest, PopulatingBacksTheRangeAndKeepsWhatItHolds)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 64;
    void* mapped = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    if (madvise(mapped, page, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
        munmap(mapped, pages * page);
        GTEST_SKIP() << "this kernel cannot populate a range (Linux 5.14 added it)";
    }
    auto* bytes = static_cast<unsigned char*>(mapped);
    for (std::size_t i = 0; i < pages; i += 8)
        bytes[i * page + 7] = static_cast<unsigned char>(i + 1);
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    constexpr std::size_t asked = 48;
    StartupHeap::populate(StartupHeap::Advised{.begin = begin, .end = begin + pages * page}, asked * page);

    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(mapped, pages * page, resident.data()), 0);
    for (std::size_t i = 0; i < pages; ++i) {
        EXPECT_EQ((resident[i] & 1) != 0, i < asked || i % 8 == 0) << "page " << i;
        EXPECT_EQ(bytes[i * page + 7], i % 8 == 0 ? i + 1 : 0) << "page " << i;
    }
    munmap(mapped, pages * page);
}

} // namespace
} // namespace pelk::test::startupHeapTest
