#pragma once

#include "core/Platform/Time.h"

#include <cstdint>

namespace pelk {

// How often and when a field's value was last copied; search scoring reads it.
struct FieldUsage {
    // 0001-01-01T00:00:00Z, before any real use.
    static constexpr Date distantPast{-62135596800.0};

    std::int64_t count = 0;
    Date lastUsed = distantPast;

    friend bool operator==(const FieldUsage&, const FieldUsage&) = default;
};

} // namespace pelk
