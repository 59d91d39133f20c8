#pragma once

#include "core/Platform/Uuid.h"
#include "core/Sync/SyncKeys.h"

#include <cstdlib>

namespace pelk::fuzz {

// The group of the sync seeds and golden files: key 00 01 ... 1f, so that
// the seeds open behind the authentication.
inline const SyncKeys& syncKeys()
{
    static const SyncKeys keys = [] {
        Bytes key(32);
        for (std::size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<std::uint8_t>(i);
        auto derived = SyncKeys::derive(key);
        if (!derived)
            std::abort();
        return std::move(*derived);
    }();
    return keys;
}

inline const Uuid& syncGroup()
{
    static const Uuid group = Uuid::parse("6f1b0c3a-2d4e-4f60-9a7b-8c9d0e1f2a3b").value();
    return group;
}

inline const Uuid& syncDevice()
{
    static const Uuid device = Uuid::parse("11111111-2222-4333-8444-555555555555").value();
    return device;
}

} // namespace pelk::fuzz
