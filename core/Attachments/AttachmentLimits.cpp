/*
 * Checks attachment file names and repairs unusable ones. isValid() is the rule, validate() turns
 * its answer into an error, and safeComponent() rewrites a name until it meets the rule.
 */
#include "core/Attachments/AttachmentLimits.h"

#include "core/Model/PortableError.h"
#include "core/Platform/Unicode.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace pelk::AttachmentFileName {

namespace {

constexpr std::size_t maxNameBytes = 255;
constexpr std::size_t maxExtensionBytes = 32;

// Ill-formed sequences become U+FFFD, as decoding bytes into text does
// everywhere else, so the result can be cut by characters and stored.
std::string wellFormed(std::string_view name)
{
    if (Unicode::isValidUtf8(name))
        return std::string(name);
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())))
        .toUTF8String(out);
    return out;
}

} // namespace

bool isValid(std::string_view name)
{
    if (name.empty() || name.size() > maxNameBytes)
        return false;
    if (name == "." || name == "..")
        return false;
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    return Unicode::isValidUtf8(name);
}

Status validate(std::string_view name)
{
    if (!isValid(name))
        return PortableError::invalid("unsafe attachment file name");
    return success();
}

std::string safeComponent(std::string_view name)
{
    // Repair comes before the length test because it can lengthen the text: one bad byte becomes
    // the three bytes of U+FFFD.
    std::string text = wellFormed(name);
    std::replace(text.begin(), text.end(), '/', '_');
    std::replace(text.begin(), text.end(), '\0', '_');
    if (text.empty() || text == "." || text == "..")
        return "attachment";
    if (text.size() <= maxNameBytes)
        return text;

    std::string suffix;
    if (const std::size_t dot = text.rfind('.'); dot != std::string::npos) {
        const std::string_view extension = std::string_view(text).substr(dot + 1);
        // A name ending in a dot, or with a longer extension, gets no suffix and is cut as a
        // whole.
        if (!extension.empty() && extension.size() <= maxExtensionBytes)
            suffix = "." + std::string(extension);
    }
    std::string_view base = text;
    if (!suffix.empty()) {
        // Drop the suffix by characters, as it was found at the end.
        const std::size_t dropped = Unicode::lastCharacters(text, Unicode::characterCount(suffix)).size();
        base = base.substr(0, base.size() - dropped);
    }

    // For 296 letters plus ".pdf", the suffix takes 4 bytes, so 251 letters are kept and the
    // result is exactly 255 bytes.
    const std::size_t budget = maxNameBytes - suffix.size();
    std::size_t kept = 0;
    for (std::string_view character : Unicode::characters(base)) {
        if (kept + character.size() > budget)
            break;
        kept += character.size();
    }
    // Nothing is kept when the first character alone exceeds the budget; the substitute fits, as
    // the budget is at least 222 bytes.
    std::string out = kept == 0 ? std::string("attachment") : std::string(base.substr(0, kept));
    return out + suffix;
}

} // namespace pelk::AttachmentFileName
