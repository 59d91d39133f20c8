#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// Why a stored JSON value could not be read as one of our types: a required
// key is missing, a value has the wrong JSON type, or a value of the right
// type says something impossible. `key` is the key whose value failed (empty
// at the top level).
struct DecodingError final : ErrorInfo {
    enum class Code { keyNotFound, typeMismatch, dataCorrupted };
    Code code;
    std::string key;
    // typeMismatch: what was expected ("a string"); dataCorrupted: the
    // description, which is the whole text ("not a UUID", "seq").
    std::string detail;

    DecodingError(Code c, std::string k, std::string d) : code(c), key(std::move(k)), detail(std::move(d)) { }
    static DecodingError keyNotFound(std::string key) { return {Code::keyNotFound, std::move(key), {}}; }
    static DecodingError typeMismatch(std::string key, std::string expected)
    {
        return {Code::typeMismatch, std::move(key), std::move(expected)};
    }
    static DecodingError dataCorrupted(std::string key, std::string description)
    {
        return {Code::dataCorrupted, std::move(key), std::move(description)};
    }

    std::string description() const override;
};

// Members of a parsed JSON object, read strictly: integers must be exact
// 64-bit integers (no fraction, no exponent form, nothing beyond the range),
// and a member that is JSON null counts as missing.
namespace JsonMember {

// A JSON text whose top level must be an object (typeMismatch at "" when
// not); the JSON reader's error when it is no JSON.
Result<Json> parseObject(std::string_view text);

// The member, or keyNotFound when it is missing or null.
Result<const Json*> required(const Json& object, std::string_view key);
// The member, or null when it is missing or null.
const Json* optional(const Json& object, std::string_view key);

Result<std::int64_t> int64(const Json& value, std::string_view key);
Result<std::string> text(const Json& value, std::string_view key);
Result<bool> boolean(const Json& value, std::string_view key);
// Base64 text (dataCorrupted "not Base64").
Result<Bytes> base64(const Json& value, std::string_view key);
// UUID text of either case (dataCorrupted "not a UUID").
Result<Uuid> uuid(const Json& value, std::string_view key);

// The member read by `read` (one of the readers above), or keyNotFound.
template <class Read> auto required(const Json& object, std::string_view key, Read read) -> decltype(read(object, key))
{
    auto value = required(object, key);
    if (!value)
        return std::move(value).error();
    return read(**value, key);
}

// Nothing when the member is missing or null, else the member read by `read`.
template <class Read>
auto optional(const Json& object, std::string_view key, Read read)
    -> Result<std::optional<typename decltype(read(object, key))::ValueType>>
{
    using Value = typename decltype(read(object, key))::ValueType;
    const Json* value = optional(object, key);
    if (!value)
        return std::optional<Value>();
    auto read_ = read(*value, key);
    if (!read_)
        return std::move(read_).error();
    return std::optional<Value>(std::move(read_).value());
}

// The signed 64-bit value of an unsigned JSON number, when it has one.
std::optional<std::int64_t> exactInt64(std::uint64_t value);

} // namespace JsonMember

} // namespace pelk
