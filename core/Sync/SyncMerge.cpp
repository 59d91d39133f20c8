/*
 * Settles what devices changed independently of each other. Registers are folded one by one into a
 * map that holds the winner so far of each key, and a synced id list is completed with the items
 * it does not mention. The two halves share no state.
 */
#include "core/Sync/SyncMerge.h"

#include <algorithm>
#include <unordered_set>

namespace pelk {

namespace SyncMerge {

namespace {

// A value that is not a boolean counts as not true.
bool isTrue(const SyncValue& value)
{
    const bool* flag = value.asBool();
    return flag && *flag;
}

} // namespace

bool wins(const SyncRegister& candidate, const SyncRegister* existing)
{
    if (!existing)
        return true;
    // This comes before the clock, so a true terminal at clock 5 beats a false one at clock 9. Two
    // that agree fall through to the clock.
    if (candidate.key.isTerminal()) {
        const bool candidateTrue = isTrue(candidate.value);
        const bool existingTrue = isTrue(existing->value);
        if (candidateTrue != existingTrue)
            return candidateTrue;
    }
    if (candidate.stamp.hlc != existing->stamp.hlc)
        return candidate.stamp.hlc > existing->stamp.hlc;
    // One device and one clock can still carry two values; comparing them keeps arrival order from
    // deciding.
    if (candidate.stamp.device == existing->stamp.device)
        return SyncValue::precedes(existing->value, candidate.value);
    // The lower-case texts of two UUIDs order as their bytes do.
    return candidate.stamp.device > existing->stamp.device;
}

void merge(std::span<const SyncRegister> registers, Registers& into)
{
    for (const SyncRegister& reg : registers) {
        const auto it = into.find(reg.key);
        if (it == into.end())
            into.emplace(reg.key, reg);
        else if (wins(reg, &it->second))
            it->second = reg;
    }
}

} // namespace SyncMerge

namespace SyncOrder {

std::vector<std::string> resolve(std::span<const std::string> list, std::span<const Item> items)
{
    std::unordered_set<std::string> existing;
    for (const Item& item : items)
        existing.insert(item.id);
    std::vector<std::string> ordered;
    std::unordered_set<std::string> kept;
    for (const std::string& id : list) {
        // The insert fails for a repeated id: list b, x, b, a with items a, b, c gives b, a here,
        // and c follows below.
        if (existing.count(id) != 0 && kept.insert(id).second)
            ordered.push_back(id);
    }
    std::vector<const Item*> rest;
    for (const Item& item : items) {
        if (kept.count(item.id) == 0)
            rest.push_back(&item);
    }
    // With distinct ids no two items tie, so the order of `items` does not show in the result.
    std::stable_sort(rest.begin(), rest.end(), [](const Item* a, const Item* b) {
        if (a->createdAt != b->createdAt)
            return a->createdAt < b->createdAt;
        return a->id < b->id;
    });
    for (const Item* item : rest)
        ordered.push_back(item->id);
    return ordered;
}

} // namespace SyncOrder

} // namespace pelk
