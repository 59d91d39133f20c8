/*
 * Produces the on-screen form of a field, detects line breaks in its value, and hashes it. Masking
 * and break detection both work on grapheme clusters from the Unicode helpers, not on bytes. The
 * masked form therefore reveals the number of characters in the value.
 */
#include "core/Model/StashField.h"

#include "core/Model/Hashing.h"
#include "core/Platform/Unicode.h"

namespace pelk {

namespace {

constexpr std::string_view bullet = "\u2022";
constexpr std::size_t shownCharacters = 4;

// The first Unicode scalar of a UTF-8 sequence (0xFFFD when it is malformed).
char32_t firstScalar(std::string_view s)
{
    if (s.empty())
        return 0xFFFD;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return b0;
    // The lead byte's high bits give the length: 110 means 2 bytes, 1110 means 3, 11110 means 4.
    // Any other, such as a stray continuation byte, gives 0 and ends as 0xFFFD.
    std::size_t len = (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || s.size() < len)
        return 0xFFFD;
    // The mask keeps the lead byte's payload bits. For E2 80 A8, 0xE2 & 0x0F is 0x2, the next byte
    // makes 0x80 and the last 0x2028, a line separator.
    char32_t cp = b0 & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

} // namespace

std::string maskedValue(std::string_view value)
{
    const std::size_t n = Unicode::characterCount(value);
    // Short values are hidden whole, as showing the last 4 would expose a 4-character value
    // entirely. So 4 characters give 4 bullets, 5 give one bullet and 4 characters, and none gives
    // an empty string.
    const std::size_t hidden = n < 5 ? n : n - shownCharacters;
    std::string out;
    // An estimate: a grapheme cluster can take more than 4 bytes, and the string then grows by
    // itself.
    out.reserve(hidden * bullet.size() + shownCharacters * 4);
    for (std::size_t i = 0; i < hidden; ++i)
        out += bullet;
    if (n >= 5)
        out += Unicode::lastCharacters(value, shownCharacters);
    return out;
}

std::string StashField::displayValue(bool revealed) const
{
    if (revealed || !isSensitive)
        return value;
    return maskedValue(value);
}

bool StashField::isMultiline() const
{
    if (type == FieldType::multilineText)
        return true;
    // Only the first scalar of each character counts, so CR LF is seen
    // through its CR.
    for (std::string_view character : Unicode::characters(value))
        if (isLineBreak(firstScalar(character)))
            return true;
    return false;
}

} // namespace pelk

std::size_t std::hash<pelk::StashField>::operator()(const pelk::StashField& f) const noexcept
{
    std::size_t seed = std::hash<pelk::Uuid>{}(f.id);
    pelk::hashCombine(seed, std::hash<std::string>{}(f.name));
    pelk::hashCombine(seed, std::hash<std::string>{}(f.value));
    pelk::hashCombine(seed, static_cast<std::size_t>(f.type));
    pelk::hashCombine(seed, f.isSensitive ? 1 : 0);
    pelk::hashCombine(seed, f.isFavorite ? 1 : 0);
    pelk::hashCombine(seed, f.sourceAttachmentID ? std::hash<pelk::Uuid>{}(*f.sourceAttachmentID) : 0x5eed);
    return seed;
}
