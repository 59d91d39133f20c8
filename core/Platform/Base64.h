#pragma once

#include "core/Platform/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// Standard Base64 (RFC 4648 alphabet, '=' padding), as stored formats write
// byte strings.
std::string base64Encode(ByteView bytes);
// Strict: the length must be a multiple of four with correct padding, and
// nothing outside the alphabet (no white space, no line breaks).
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace pelk
