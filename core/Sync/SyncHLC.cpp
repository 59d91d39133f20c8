/*
 * Packs time and counter into one 64-bit number, so comparing stamps is plain integer comparison,
 * time first. parseHex does the strict text check; fromText and fromJson build on it and add an
 * error that names the key. Nothing here keeps state: the previous clock comes in as an argument
 * to next.
 */
#include "core/Sync/SyncHLC.h"

#include "core/Platform/DecodingError.h"

#include <limits>

namespace pelk {

SyncHLC SyncHLC::fromMilliseconds(std::int64_t milliseconds, std::uint16_t counter)
{
    const std::uint64_t ms = milliseconds < 0 ? 0 : static_cast<std::uint64_t>(milliseconds);
    return SyncHLC((ms << 16) | counter);
}

SyncHLC SyncHLC::next(SyncHLC previous, std::int64_t now)
{
    const SyncHLC wall = fromMilliseconds(now);
    // With previous at 5 ms, counter 3 (327683) and now 5, wall is 327680 and the successor 327684
    // wins. A full counter carries into the milliseconds, so order still holds.
    const std::uint64_t successor =
        previous.m_raw == std::numeric_limits<std::uint64_t>::max() ? previous.m_raw : previous.m_raw + 1;
    return successor > wall.m_raw ? SyncHLC(successor) : wall;
}

std::string SyncHLC::hex() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the lowest four bits backwards; the fixed width makes text order match numeric
    // order.
    for (int i = 15, shift = 0; i >= 0; --i, shift += 4)
        out[static_cast<std::size_t>(i)] = digits[(m_raw >> shift) & 0x0f];
    return out;
}

std::optional<SyncHLC> SyncHLC::parseHex(std::string_view text)
{
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t raw = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        raw = (raw << 4) | static_cast<std::uint64_t>(digit);
    }
    return SyncHLC(raw);
}

Result<SyncHLC> SyncHLC::fromText(std::string_view text, std::string_view key)
{
    if (auto clock = parseHex(text))
        return *clock;
    return DecodingError::dataCorrupted(std::string(key), std::string(notAHexStamp));
}

Result<SyncHLC> SyncHLC::fromJson(const Json& value, std::string_view key)
{
    if (!value.is_string())
        return DecodingError::typeMismatch(std::string(key), "a string");
    return fromText(value.get_ref<const std::string&>(), key);
}

SyncClockSkew SyncClockSkew::of(SyncHLC clock, std::int64_t now)
{
    // `milliseconds - now > limit`, turned around so that a `now` far in the
    // past cannot overflow: milliseconds lie in 0 to 2^48.
    const std::int64_t ms = clock.milliseconds();
    // The larger limit is tested first, since a clock past it is past the smaller one too. A clock
    // 300000 ms ahead is fine, 300001 is ahead.
    if (now < ms - refusal)
        return refused;
    if (now < ms - warning)
        return ahead;
    return fine;
}

} // namespace pelk
