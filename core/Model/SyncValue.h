#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelk {

// The value of a sync register: a plain JSON value of one of five kinds.
// Its stored text (the `value` column of the sync tables) is the value's
// JSON form: true, 42, "a/b" (slashes not escaped), ["x", "y"] as an array,
// null.
class SyncValue {
public:
    enum class Kind { boolean, integer, string, strings, null };

    SyncValue() = default; // null
    static SyncValue boolean(bool value) { return SyncValue(Payload(std::in_place_index<1>, value)); }
    static SyncValue integer(std::int64_t value) { return SyncValue(Payload(std::in_place_index<2>, value)); }
    static SyncValue string(std::string value) { return SyncValue(Payload(std::in_place_index<3>, std::move(value))); }
    static SyncValue strings(std::vector<std::string> value)
    {
        return SyncValue(Payload(std::in_place_index<4>, std::move(value)));
    }
    static SyncValue null() { return SyncValue(); }

    Kind kind() const;
    bool isNull() const { return m_payload.index() == 0; }
    // The payload when the value is of that kind, else null.
    const bool* asBool() const { return std::get_if<1>(&m_payload); }
    const std::int64_t* asInt() const { return std::get_if<2>(&m_payload); }
    const std::string* asString() const { return std::get_if<3>(&m_payload); }
    const std::vector<std::string>* asStrings() const { return std::get_if<4>(&m_payload); }

    // The stored text: compact JSON, slashes unescaped, invalid UTF-8 repaired.
    std::string encode() const;
    // Reads stored text. Tries null, a boolean, a 64-bit signed integer, a
    // string and an array of strings in that order; anything else (a fraction,
    // an integer beyond 64 bits, an object, a mixed array, not JSON at all)
    // fails with the JSON reader's error.
    static Result<SyncValue> decode(std::string_view text);

    friend bool operator==(const SyncValue&, const SyncValue&) = default;

private:
    using Payload = std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::string>>;
    explicit SyncValue(Payload payload) : m_payload(std::move(payload)) {}
    Payload m_payload;
};

} // namespace pelk
