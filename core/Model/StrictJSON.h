#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Json.h"

#include <cstdint>

namespace pelk {

// A strict pre-reader for JSON that comes from outside the drawer. It walks
// the text once and refuses what our formats never contain (duplicate keys,
// trailing bytes, deep nesting, huge strings, an unbounded number of values)
// before the JSON library builds a tree. Failures are PortableError values.
namespace StrictJSON {

// Values begun (the top-level value, every element and member value) that a
// document may hold.
constexpr std::int64_t maximumValues = 1000000;

// Checks `data` as `object` does, without building the tree: for a reader
// that makes its own values from the JSON library's events.
[[nodiscard]] Status check(ByteView data, std::int64_t limit, std::int64_t values);

// Checks `data` and returns the parsed top-level value (an object or an
// array; the caller checks which). More than `limit` bytes fail before any
// scanning.
Result<Json> object(ByteView data, std::int64_t limit);
// The same with the document's own bound on values begun, for a format that
// holds far fewer than `maximumValues`.
Result<Json> object(ByteView data, std::int64_t limit, std::int64_t values);

} // namespace StrictJSON

} // namespace pelk
