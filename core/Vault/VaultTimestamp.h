#pragma once

#include "core/Platform/Time.h"

#include <cstdint>

namespace pelk {

// Every time in the drawer database is an INTEGER of milliseconds since 1970.
namespace VaultTimestamp {

// Rounded to the nearest millisecond, halves away from zero.
inline std::int64_t milliseconds(Date date) { return date.toMillis(); }
inline Date date(std::int64_t milliseconds) { return Date::fromMillis(milliseconds); }

} // namespace VaultTimestamp

} // namespace pelk
