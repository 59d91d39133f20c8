#pragma once

#include <cstdint>

namespace pelk {

// The bounds of portable transfer. Every limit is inclusive: a value equal to
// the limit is accepted.
namespace PortableLimits {

constexpr std::int64_t attachmentBytes = 4294967296; // one attachment's declared size
constexpr std::int64_t jsonBytes = 67108864;         // "data.json" as written and read
constexpr std::int64_t indexBytes = 8388608;         // a portable archive's entry index
constexpr std::int64_t records = 20000;              // cards, fields and attachments together
constexpr std::int64_t totalBytes = 274877906944;    // all attachments together
constexpr std::int64_t stringBytes = 1048576;        // one JSON-encoded string
constexpr std::int64_t depth = 32;                   // nesting accepted by the strict reader

} // namespace PortableLimits

} // namespace pelk
