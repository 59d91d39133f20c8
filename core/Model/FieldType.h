#pragma once

#include "core/Platform/Json.h"

#include <array>
#include <optional>
#include <string_view>

namespace pelk {

// The kind of a field's value. The order is the order of `allFieldTypes`,
// which the editor cycles through.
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

inline constexpr std::array<FieldType, 8> allFieldTypes = {
    FieldType::text,  FieldType::multilineText, FieldType::date,          FieldType::email,
    FieldType::phone, FieldType::url,           FieldType::accountNumber, FieldType::identifier,
};

// The text a kind is stored and exchanged as: the case name, exactly.
std::string_view rawValue(FieldType type);
// The kind whose stored text is exactly `text` (letter case counts), or none.
std::optional<FieldType> parseFieldType(std::string_view text);

// JSON form: the stored text. Reading any other value throws the JSON
// library's type error, so a document with an unknown kind fails to read.
void to_json(Json& json, FieldType type);
void from_json(const Json& json, FieldType& type);

} // namespace pelk
