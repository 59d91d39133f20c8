#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Json.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// A hybrid logical clock value: wall-clock milliseconds since 1970 in the
// upper 48 bits, a counter in the lower 16. Values made on one device never
// repeat and never go back, even when the wall clock does. Written as 16
// lower-case hex digits in JSON, file names and stamp tokens.
class SyncHLC {
public:
    static const SyncHLC zero;

    constexpr SyncHLC() = default;
    constexpr explicit SyncHLC(std::uint64_t rawValue) : m_raw(rawValue) { }
    // A negative millisecond count counts as 0; of a count of 2^48 or more only
    // the low 48 bits are kept.
    static SyncHLC fromMilliseconds(std::int64_t milliseconds, std::uint16_t counter = 0);

    constexpr std::uint64_t rawValue() const { return m_raw; }
    std::int64_t milliseconds() const { return static_cast<std::int64_t>(m_raw >> 16); }
    std::uint16_t counter() const { return static_cast<std::uint16_t>(m_raw & 0xffff); }

    // The clock of a local event after `previous`, at wall-clock `now`
    // (milliseconds since 1970; negative counts as 0): the later of
    // `previous` + 1 and `now` with counter 0. The all-ones value has no
    // greater successor and stays where it is rather than wrap to 0.
    static SyncHLC next(SyncHLC previous, std::int64_t now);

    std::string hex() const;
    // Exactly 16 digits "0"-"9", "a"-"f"; anything else gives nothing.
    static std::optional<SyncHLC> parseHex(std::string_view text);

    // The JSON form is one string holding `hex`. Reading fails with a
    // DecodingError at `key`: typeMismatch for a value that is no string,
    // dataCorrupted "not a 16-digit lowercase hex stamp" for a refused text.
    Json toJson() const { return hex(); }
    static Result<SyncHLC> fromJson(const Json& value, std::string_view key);
    static Result<SyncHLC> fromText(std::string_view text, std::string_view key);

    friend constexpr auto operator<=>(SyncHLC, SyncHLC) = default;

private:
    std::uint64_t m_raw = 0;
};

inline constexpr SyncHLC SyncHLC::zero{};

inline constexpr std::string_view notAHexStamp = "not a 16-digit lowercase hex stamp";

// How far a clock received from another device runs ahead of this one's wall
// clock. Each limit belongs to the milder case.
class SyncClockSkew {
public:
    enum Value { fine, ahead, refused };
    static constexpr std::int64_t warning = 300000;   // 5 minutes
    static constexpr std::int64_t refusal = 86400000; // 24 hours

    constexpr SyncClockSkew(Value value) : m_value(value) { } // NOLINT: reads as the enumeration
    constexpr operator Value() const { return m_value; }      // NOLINT

    // A clock behind `now`, however far, is fine.
    static SyncClockSkew of(SyncHLC clock, std::int64_t now);

private:
    Value m_value;
};

} // namespace pelk

template <> struct std::hash<pelk::SyncHLC> {
    std::size_t operator()(pelk::SyncHLC clock) const noexcept { return std::hash<std::uint64_t>{}(clock.rawValue()); }
};
