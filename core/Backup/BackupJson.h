#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace pelk::BackupJson {

// Readers and writers the backup folder's JSON records share, over the strict
// member readers of JsonMember.

// An array of UUID texts (either case); written upper-case by `uuids`.
Result<std::vector<Uuid>> requiredUuids(const Json& object, std::string_view key);
Json uuids(const std::vector<Uuid>& ids);
// An integer that fits in 32 unsigned bits.
Result<std::uint32_t> requiredUInt32(const Json& object, std::string_view key);
// The member, which must be a JSON array or object.
Result<const Json*> requiredArray(const Json& object, std::string_view key);
Result<const Json*> requiredObject(const Json& object, std::string_view key);

} // namespace pelk::BackupJson
