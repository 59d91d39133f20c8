#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelk::PortableText {

// Text as the platform's string type reads bytes: every ill-formed UTF-8
// sequence becomes U+FFFD, so one stray byte in a drawer never fails an
// export.
std::string wellFormed(std::string_view bytes);
std::optional<std::string> optionalWellFormed(const std::optional<std::string>& bytes);

} // namespace pelk::PortableText
