#pragma once

#include "core/Platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelk {

// The value of a sync register: a plain JSON value of one of five kinds.
// Its stored text (the `value` column of the sync tables) is the value's
// JSON form: true, 42, "a/b" (slashes not escaped), ["x", "y"] as an array,
// null. Registers inside sync files carry the same form.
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
    // The same text appended to `out`, for writers of many values.
    void appendJson(std::string& out) const;
    // Reads stored text. Tries null, a boolean, a 64-bit signed integer, a
    // string and an array of strings in that order; anything else (a fraction,
    // an integer beyond 64 bits, an object, a mixed array, not JSON at all)
    // fails: with the JSON reader's error when the text is no JSON, else with
    // "unsupported register value".
    static Result<SyncValue> decode(std::string_view text);

    // The merge order of values: by kind (null, boolean, integer, string,
    // strings), then false before true, integers numerically, strings byte by
    // byte with a proper prefix first, lists element by element with a proper
    // prefix first.
    static bool precedes(const SyncValue& a, const SyncValue& b);

    friend bool operator==(const SyncValue&, const SyncValue&) = default;

    // The text of a plain member, as every sync writer puts it: a JSON string
    // with "/" left as it is.
    static void appendJsonString(std::string& out, std::string_view text);

private:
    using Payload = std::variant<std::monostate, bool, std::int64_t, std::string, std::vector<std::string>>;
    explicit SyncValue(Payload payload) : m_payload(std::move(payload)) { }
    Payload m_payload;

    friend struct std::hash<SyncValue>;
};

// Builds one value from the events of a JSON reader, by the rules of
// `decode`; readers of larger documents feed it the events of one member.
// Every call returns false once the value cannot be a register value.
// Strings are copied: an event reader keeps its buffer for the next token.
class SyncValueReader {
public:
    bool null();
    bool boolean(bool value);
    bool integer(std::int64_t value);
    bool unsignedInteger(std::uint64_t value);
    bool floating(double value);
    bool string(std::string_view value);
    bool beginArray();
    bool endArray();
    bool beginObject() { return false; }
    // Whether a whole value has been read.
    bool done() const { return m_value.has_value(); }
    SyncValue take() { return std::move(*m_value); }

private:
    bool scalar(SyncValue value);
    bool m_inArray = false;
    std::vector<std::string> m_items;
    std::optional<SyncValue> m_value;
};

// The error text of a JSON value that is none of the five kinds.
inline constexpr std::string_view unsupportedRegisterValue = "unsupported register value";

} // namespace pelk

// Consistent with equality: the kind's number (null 0, boolean 1, integer 2,
// string 3, strings 4), then the payload, a list by its count and elements.
template <> struct std::hash<pelk::SyncValue> {
    std::size_t operator()(const pelk::SyncValue& value) const noexcept;
};
