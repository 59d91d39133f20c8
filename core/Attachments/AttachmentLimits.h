#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk {

// The size limits and thresholds every part handling attachments consults.
namespace AttachmentLimits {

// Largest attachment: refused at intake; the blob writer and reader enforce
// the same bound.
constexpr std::int64_t singleBytes = 4294967296; // 4 GiB
// Most attachment bytes in one drawer.
constexpr std::int64_t totalBytes = 274877906944; // 256 GiB
// Above this an attachment is handled as tracked work with progress.
constexpr std::int64_t progressBytes = 16777216; // 16 MiB
// Thumbnails are made only of attachments up to this size.
constexpr std::int64_t thumbnailBytes = 33554432; // 32 MiB
// Budget of the thumbnail cache.
constexpr std::int64_t cacheBytes = 67108864; // 64 MiB

} // namespace AttachmentLimits

// The rule for attachment file names: the name under which an attachment's
// bytes leave the drawer must be usable as one path component of a file the
// system creates.
namespace AttachmentFileName {

// Non-empty, at most 255 UTF-8 bytes, not "." or "..", no "/" and no NUL;
// also well-formed UTF-8, since the name is stored and exported as text.
bool isValid(std::string_view name);

// PortableError::invalid("unsafe attachment file name") when !isValid(name).
[[nodiscard]] Status validate(std::string_view name);

// A name that passes isValid(): "/" and NUL become "_", ill-formed UTF-8
// becomes U+FFFD, an empty or dot name becomes "attachment", and a long name
// is cut at a character boundary to 255 bytes, keeping an extension of up to
// 32 bytes.
std::string safeComponent(std::string_view name);

} // namespace AttachmentFileName

} // namespace pelk
