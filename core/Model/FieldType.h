#pragma once

#include "core/Platform/Json.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace pelk {

// The kind of a field's value. A new kind is a case here and a row below;
// the application keeps what it does with each kind in one table too.
enum class FieldType {
    text,
    multilineText,
    date,
    email,
    phone,
    url,
    accountNumber,
    identifier,
};

// Each kind with the text it is stored and exchanged as (the case name,
// exactly), in the order the editor cycles through.
inline constexpr std::pair<FieldType, std::string_view> fieldTypeRawValues[] = {
    {FieldType::text, "text"},
    {FieldType::multilineText, "multilineText"},
    {FieldType::date, "date"},
    {FieldType::email, "email"},
    {FieldType::phone, "phone"},
    {FieldType::url, "url"},
    {FieldType::accountNumber, "accountNumber"},
    {FieldType::identifier, "identifier"},
};

inline constexpr std::array<FieldType, std::size(fieldTypeRawValues)> allFieldTypes = [] {
    std::array<FieldType, std::size(fieldTypeRawValues)> types{};
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i] = fieldTypeRawValues[i].first;
    return types;
}();

// The text a kind is stored and exchanged as: the case name, exactly.
std::string_view rawValue(FieldType type);
// The kind whose stored text is exactly `text` (letter case counts), or none.
std::optional<FieldType> parseFieldType(std::string_view text);

// JSON form: the stored text. Reading any other value throws the JSON
// library's type error, so a document with an unknown kind fails to read.
void to_json(Json& json, FieldType type);
void from_json(const Json& json, FieldType& type);

} // namespace pelk
