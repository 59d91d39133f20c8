#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncHLC.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// When and by which device a register, a key-wrap rotation or a restore
// generation was written. Ordered by clock, then by the device's lower-case
// text (which orders as its bytes do).
struct SyncStamp {
    SyncHLC hlc;
    Uuid device;

    // One line: the clock's 16 hex digits, "-", the device's lower-case text
    // (53 characters).
    std::string token() const;
    // Refuses anything but a token as `token` writes it: no upper-case or
    // braced UUID, no clock of another length.
    static std::optional<SyncStamp> parseToken(std::string_view text);

    // {"device": upper-case UUID text, "hlc": hex}; either case is read. A
    // failure is a DecodingError at the inner key, or at `key` when the value
    // is no object.
    Json toJson() const;
    static Result<SyncStamp> fromJson(const Json& value, std::string_view key);

    friend bool operator==(const SyncStamp&, const SyncStamp&) = default;
    friend std::strong_ordering operator<=>(const SyncStamp& a, const SyncStamp& b)
    {
        if (auto order = a.hlc <=> b.hlc; order != 0)
            return order;
        return a.device <=> b.device;
    }
};

} // namespace pelk

template <> struct std::hash<pelk::SyncStamp> {
    std::size_t operator()(const pelk::SyncStamp& stamp) const noexcept;
};
