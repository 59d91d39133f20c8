#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pelk {

// The meta row "cardOpened": one compact JSON object from card identifier
// text to the milliseconds of its last opening, members sorted by name.
namespace CardOpenedRecord {

using Entries = std::map<std::string, std::int64_t>;

// None when the text is not a JSON object whose every member is a 64-bit
// integer; callers then start from an empty record.
std::optional<Entries> decode(std::string_view text);

// Keeps the entries whose name is exactly a live card's identifier text,
// latest first, at most `limit` of them. Which of several entries with the
// same time survive the cut is unspecified.
Entries prune(const Entries& entries, const std::unordered_set<std::string>& liveIDs, std::size_t limit);

std::string encode(const Entries& entries);

} // namespace CardOpenedRecord

} // namespace pelk
