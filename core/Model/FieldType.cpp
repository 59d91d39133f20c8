/*
 * Converts field kinds to their stored text and back; both directions walk the header's table, so
 * a new row there reaches the JSON functions too.
 */
#include "core/Model/FieldType.h"

#include <string>

namespace pelk {

std::string_view rawValue(FieldType type)
{
    for (const auto& [kind, raw] : fieldTypeRawValues)
        if (kind == type)
            return raw;
    // Reached only by a value with no table row, such as one cast from an out-of-range integer.
    return "text";
}

std::optional<FieldType> parseFieldType(std::string_view text)
{
    for (FieldType type : allFieldTypes)
        if (rawValue(type) == text)
            return type;
    return std::nullopt;
}

void to_json(Json& json, FieldType type) { json = std::string(rawValue(type)); }

void from_json(const Json& json, FieldType& type)
{
    if (!json.is_string())
        throw Json::type_error::create(302, "a field type must be a string", &json);
    const auto parsed = parseFieldType(json.get_ref<const std::string&>());
    if (!parsed)
        throw Json::type_error::create(302, "unknown field type \"" + json.get<std::string>() + "\"", &json);
    type = *parsed;
}

} // namespace pelk
