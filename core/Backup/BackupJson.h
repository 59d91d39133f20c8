#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelk::BackupJson {

// Readers and writers the backup folder's JSON records share, over the strict
// member readers of JsonMember.

// A JSON object read strictly (StrictJSON: bounded nesting and strings, no
// duplicate key) from at most `bytes` holding at most `values` values, so a
// file from outside costs a bounded multiple of its size; the strict
// reader's PortableError when it does not fit, typeMismatch at "" for a
// top level that is no object.
Result<Json> parseObject(std::string_view text, std::size_t bytes, std::int64_t values);

// An array of UUID texts (either case); written upper-case by `uuids`.
Result<std::vector<Uuid>> requiredUuids(const Json& object, std::string_view key);
Json uuids(const std::vector<Uuid>& ids);
// An integer that fits in 32 unsigned bits.
Result<std::uint32_t> requiredUInt32(const Json& object, std::string_view key);
// The member, which must be a JSON array or object.
Result<const Json*> requiredArray(const Json& object, std::string_view key);
Result<const Json*> requiredObject(const Json& object, std::string_view key);

} // namespace pelk::BackupJson
