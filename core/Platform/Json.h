#pragma once

#include "core/Platform/Error.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace pelk {

using Json = nlohmann::json;                // keys sorted when written
using OrderedJson = nlohmann::ordered_json; // keys in insertion order

// The JSON library's parse failure, wrapped so no exception escapes.
struct JsonError final : ErrorInfo {
    std::string message;
    explicit JsonError(std::string m) : message(std::move(m)) { }
    std::string description() const override { return "invalid JSON: " + message; }
};

Result<Json> parseJson(std::string_view text);
// Compact text, keys sorted, non-ASCII kept as UTF-8, never throwing: invalid
// UTF-8 in a string is replaced rather than aborting the write.
std::string dumpJson(const Json& value);

} // namespace pelk
