#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelk {

// Memory for the large arrays of a search index. Each build of a large
// drawer fills tens of megabytes of fresh memory, and taking that memory
// from the system a 4 KiB page (one fault) at a time costs more than the
// build itself: arrays from a few hundred KiB on are mapped in 2 MiB pages
// where the system offers them, and handed back whole when freed.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes) noexcept;

// Elements made without a value are left uninitialised (`resize(n)` does not
// zero): these arrays are written before they are read.
template <class T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept { }

    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> friend bool operator==(const LargeAllocator&, const LargeAllocator<U>&) { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace pelk
