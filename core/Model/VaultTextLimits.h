#pragma once

#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk {

struct VaultTextLimitError final : ErrorInfo {
    enum class Code { tooLarge };
    Code code = Code::tooLarge;

    static VaultTextLimitError tooLarge() { return {}; }
    std::string description() const override;
};

// Bounds every text a card holds, each on its own, by its size written as a
// JSON string.
namespace VaultTextLimits {

// The largest accepted encoded size of one text, inclusive.
inline constexpr std::int64_t encodedStringBytes = 1'048'576;

// The bytes `text` takes as a JSON string: the two quotes, two for each
// short escape (\b \t \n \f \r \" \\), six for other control characters
// (\u00XX), one for every other UTF-8 byte (a solidus is not escaped).
std::int64_t encodedSize(std::string_view text);

// Whether `text` is within the limit: what the capture box and a drop onto
// the panel check before a text is parsed into fields.
bool fits(std::string_view text);

// Fails with `VaultTextLimitError::tooLarge` at the first text over the
// limit: title, subtitle, aliases, each field's name and value, each
// attachment's title, file name and content type identifier.
[[nodiscard]] Status validate(const StashCard& card);

} // namespace VaultTextLimits

} // namespace pelk
