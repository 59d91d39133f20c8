/*
 * Turns members of a parsed JSON object into plain types, refusing a value of the wrong JSON type
 * instead of converting it. A text goes through parseObject first, required or optional then finds
 * a member in the object, and the typed readers check that member before they read it. The base64
 * and uuid readers go through text, so a value that is no string is a typeMismatch, while a string
 * that does not parse is dataCorrupted.
 */
#include "core/Platform/DecodingError.h"

#include "core/Platform/Base64.h"

#include <limits>

namespace pelk {

std::string DecodingError::description() const
{
    switch (code) {
    case Code::keyNotFound:
        return "key not found: \"" + key + "\"";
    case Code::typeMismatch:
        return "type mismatch at \"" + key + "\": expected " + detail;
    case Code::dataCorrupted:
        return detail;
    }
    return "decoding error";
}

namespace JsonMember {

Result<Json> parseObject(std::string_view text)
{
    PELK_TRY_ASSIGN(Json value, parseJson(text));
    if (!value.is_object())
        return DecodingError::typeMismatch({}, "an object");
    return value;
}

Result<const Json*> required(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    if (!value)
        return DecodingError::keyNotFound(std::string(key));
    return value;
}

const Json* optional(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object`, so the result holds only while the object lives and this member stays
    // in place.
    return &*it;
}

std::optional<std::int64_t> exactInt64(std::uint64_t value)
{
    // Compared before the cast: 9223372036854775807 passes, while 9223372036854775808 would turn
    // negative and gives nothing.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

Result<std::int64_t> int64(const Json& value, std::string_view key)
{
    // Tested first because is_number_integer is true for unsigned numbers too, and reading one
    // directly as signed could wrap. A number too large falls through to the typeMismatch below,
    // as a fraction does.
    if (value.is_number_unsigned()) {
        if (auto exact = exactInt64(value.get<std::uint64_t>()))
            return *exact;
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return DecodingError::typeMismatch(std::string(key), "a 64-bit integer");
}

Result<std::string> text(const Json& value, std::string_view key)
{
    if (!value.is_string())
        return DecodingError::typeMismatch(std::string(key), "a string");
    return value.get<std::string>();
}

Result<bool> boolean(const Json& value, std::string_view key)
{
    if (!value.is_boolean())
        return DecodingError::typeMismatch(std::string(key), "a Boolean");
    return value.get<bool>();
}

Result<Bytes> base64(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string encoded, text(value, key));
    auto bytes = base64Decode(encoded);
    if (!bytes)
        return DecodingError::dataCorrupted(std::string(key), "not Base64");
    return std::move(*bytes);
}

Result<Uuid> uuid(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string encoded, text(value, key));
    auto id = Uuid::parse(encoded);
    if (!id)
        return DecodingError::dataCorrupted(std::string(key), "not a UUID");
    return *id;
}

} // namespace JsonMember

} // namespace pelk
