#pragma once

#include "core/Model/ContentType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk::AttachmentMeta {

// The short kind of a file: the content type's preferred extension, or when
// it has none the file name's own extension, in upper case ("PDF", "MD");
// empty when neither exists.
std::string kindLabel(const ContentType& contentType, std::string_view fileName);

// "<kind> · <size>", the size as `formatByteCount` writes it. Also called
// with a kind text of the caller's, for a summary of several files.
std::string label(std::string_view kind, std::int64_t byteSize);

// A byte count in file style (decimal: 1 KB is 1,000 bytes): under a
// kilobyte in bytes, as the desktop's file managers write it ("0 bytes",
// "1 byte", "30 bytes"), then in kilobytes or megabytes only, so a gigabyte
// and more still reads in MB: "532 KB", "1.5 MB", "3,000 MB". English only:
// what the user reads is `Strings::byteCount`.
std::string formatByteCount(std::int64_t byteCount);

// The extension of a file name: the text after its last dot, empty when it
// has none or when the only dot begins the name (".profile").
std::string_view fileNameExtension(std::string_view fileName);

} // namespace pelk::AttachmentMeta
