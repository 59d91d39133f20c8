#pragma once

#include <cstddef>

namespace pelk {

// Mixes `h` into `seed` (the Boost recipe), for hashes over several members.
inline void hashCombine(std::size_t& seed, std::size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace pelk
