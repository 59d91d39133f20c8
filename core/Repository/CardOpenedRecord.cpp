/*
 * Converts the record of card openings between JSON text and a map, and trims it. decode is all or
 * nothing: one member that is not a whole number in range rejects the whole text. prune and encode
 * work on the map and cannot fail on its content.
 */
#include "core/Repository/CardOpenedRecord.h"

#include "core/Platform/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pelk {

namespace {

// Past 2^53 a double no longer stands for one integer, so an integer
// literal beyond 64 bits could pass as a whole double.
constexpr double maxExactWhole = 9007199254740992.0;

std::optional<std::int64_t> wholeNumber(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // The cast below would otherwise turn a larger value into a negative time.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // A whole value written as a fraction, such as 5.0, is accepted as 5, while 5.5 is
        // refused. The range check keeps the cast defined.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > maxExactWhole)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

namespace CardOpenedRecord {

std::optional<Entries> decode(std::string_view text)
{
    auto json = parseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    Entries entries;
    for (const auto& [name, value] : json->items()) {
        auto ms = wholeNumber(value);
        if (!ms)
            return std::nullopt;
        entries[name] = *ms;
    }
    return entries;
}

Entries prune(const Entries& entries, const std::unordered_set<std::string>& liveIDs, std::size_t limit)
{
    // The map is ordered by name, so the entries are copied out to be ranked by time.
    std::vector<std::pair<std::string, std::int64_t>> kept;
    for (const auto& entry : entries) {
        if (liveIDs.contains(entry.first))
            kept.push_back(entry);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (kept.size() > limit)
        kept.resize(limit);
    // Back in a map the entries are in name order again; the ranking only decided which ones
    // stayed.
    return Entries(kept.begin(), kept.end());
}

std::string encode(const Entries& entries)
{
    Json object = Json::object();
    for (const auto& [name, ms] : entries)
        object[name] = ms;
    return dumpJson(object);
}

} // namespace CardOpenedRecord

} // namespace pelk
