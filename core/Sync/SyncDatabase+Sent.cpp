/*
 * Keeps, in one meta row, the highest register clock that each recently sent log covers. The row
 * holds the device id on the first line, then one "seq clock" pair per line. noteSent reads it
 * back through sentClocks, adjusts the map and rewrites the whole row, so writer and parser must
 * agree on the format.
 */
#include "core/Sync/SyncDatabase+Internal.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pelk {

namespace SyncSql {

namespace {

// The whole text has to be one decimal number: "12x", an empty string and a value past 64 bits all
// give nullopt.
std::optional<std::int64_t> number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

Result<std::optional<SentClocks>> sentClocks(Database& db)
{
    PELK_TRY_ASSIGN(const auto text, meta(db, SyncSchema::sentClocksKey));
    if (!text)
        return std::optional<SentClocks>();
    std::string_view rest = *text;
    // Cuts the next line off rest. The last line has no newline after it, so find returns npos,
    // the full remainder is returned and rest becomes empty, which ends the loop below.
    auto line = [&]() -> std::string_view {
        const std::size_t end = rest.find('\n');
        const std::string_view out = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return out;
    };
    const auto device = Uuid::parse(line());
    // Anything unreadable counts as nothing known: values are then kept as
    // overwritten, which loses nothing.
    if (!device)
        return std::optional<SentClocks>();
    SentClocks out{*device, {}};
    while (!rest.empty()) {
        const std::string_view entry = line();
        const std::size_t space = entry.find(' ');
        if (space == std::string_view::npos)
            return std::optional<SentClocks>();
        const auto seq = number(entry.substr(0, space));
        const auto clock = number(entry.substr(space + 1));
        if (!seq || !clock)
            return std::optional<SentClocks>();
        out.upTo[*seq] = *clock;
    }
    return std::optional<SentClocks>(std::move(out));
}

Status noteSent(Database& db, const Uuid& device, std::int64_t seq, std::span<const SyncRegister> registers)
{
    if (registers.empty())
        return success();
    PELK_TRY_ASSIGN(auto known, sentClocks(db));
    // Clocks noted under another device id are dropped, not merged.
    SentClocks clocks = known && known->device == device ? std::move(*known) : SentClocks{device, {}};
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    std::int64_t highest = 0;
    for (const SyncRegister& reg : registers) {
        lowest = std::min(lowest, signedClock(reg.stamp.hlc));
        highest = std::max(highest, signedClock(reg.stamp.hlc));
    }
    // A value held back from an earlier log (its blob not yet placed) goes
    // out now: no earlier log may claim its clock.
    for (auto& [n, clock] : clocks.upTo)
        clock = std::min(clock, lowest - 1);
    // Sending a seq again replaces its entry, and entries with higher numbers go too.
    clocks.upTo.erase(clocks.upTo.lower_bound(seq), clocks.upTo.end());
    const std::int64_t before = clocks.upTo.empty() ? 0 : clocks.upTo.rbegin()->second;
    // With 4:100 and 5:120 known, sending seq 6 with clocks 110 and 130 first lowers 5 to 109,
    // then adds 6:130.
    clocks.upTo[seq] = std::max(before, highest);
    // The map is ordered by seq, so the lowest numbers are dropped first.
    while (clocks.upTo.size() > SentClocks::kept)
        clocks.upTo.erase(clocks.upTo.begin());

    std::string text = device.lower();
    for (const auto& [n, clock] : clocks.upTo)
        text += "\n" + std::to_string(n) + " " + std::to_string(clock);
    return upsertMeta(db, SyncSchema::sentClocksKey, text);
}

} // namespace SyncSql

} // namespace pelk
