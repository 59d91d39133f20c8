#pragma once

#include "core/Sync/SyncRegister.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelk {

// The one rule by which every device keeps, per key, the same register
// whatever order the registers arrive in: a true terminal value first, then
// the later clock, then the greater device text, then the greater value.
namespace SyncMerge {

// Whether `candidate` replaces `existing` (of the same key); anything
// replaces nothing.
bool wins(const SyncRegister& candidate, const SyncRegister* existing);
inline bool wins(const SyncRegister& candidate, const std::optional<SyncRegister>& existing)
{
    return wins(candidate, existing ? &*existing : nullptr);
}

using Registers = std::unordered_map<SyncRegisterKey, SyncRegister>;
// Each register in turn against the winner so far of its key.
void merge(std::span<const SyncRegister> registers, Registers& into);

} // namespace SyncMerge

// The rule that turns a synced list order into the order of the items that
// exist: listed ids first, in list order and once each; then the unlisted
// items by creation time, then id.
namespace SyncOrder {

struct Item {
    std::string id;         // lower-case UUID text
    std::int64_t createdAt; // milliseconds since 1970
    friend bool operator==(const Item&, const Item&) = default;
};

// Expects the ids of `items` to be distinct.
std::vector<std::string> resolve(std::span<const std::string> list, std::span<const Item> items);

} // namespace SyncOrder

} // namespace pelk
