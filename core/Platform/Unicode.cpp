/*
 * Counts, cuts, trims, normalizes and case-maps UTF-8 text, mostly through ICU. Counting and
 * cutting by user-visible characters rest on one list of grapheme boundaries, kept as byte
 * offsets, so pieces can be taken without copying. Trimming steps over code points from both ends
 * instead. Normalizing and case mapping go through UTF-16 and return new strings. The functions
 * that return views point into the caller's text, which must outlive them.
 */
#include "core/Platform/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace pelk::Unicode {

namespace {

// Grapheme boundaries as byte offsets into the UTF-8 text; no more than
// `most` of them, so a bounded count never walks a long text to its end.
std::vector<std::size_t> boundaries(std::string_view text, std::size_t most = SIZE_MAX)
{
    std::vector<std::size_t> out;
    // ASCII needs no break iterator: every byte is a character, except that
    // CR LF is one.
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out.reserve(std::min(text.size() + 1, most));
        // Both ends of the text are boundaries, so n characters give n + 1 offsets: "a\r\nb" gives
        // 0, 1, 3, 4, which is three characters.
        for (std::size_t i = 0; i <= text.size() && out.size() < most; ++i)
            if (i == 0 || i == text.size() || !(text[i - 1] == '\r' && text[i] == '\n'))
                out.push_back(i);
        return out;
    }

    // Creating a break iterator loads rules; each thread keeps one.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator)
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If creating the iterator failed, `status` already holds the error and ICU does nothing here;
    // the check below catches both failures.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        utext_close(ut);
        // Fall back to code points; ICU data is linked in, so this is not expected.
        for (std::size_t i = 0; i <= text.size() && out.size() < most; ++i)
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                out.push_back(i);
        return out;
    }
    iterator->setText(ut, status);
    for (int32_t p = iterator->first(); p != icu::BreakIterator::DONE && out.size() < most; p = iterator->next())
        out.push_back(static_cast<std::size_t>(p));
    // The iterator keeps a reference to the text; detach it before closing.
    UErrorCode ignored = U_ZERO_ERROR;
    // The iterator lives as long as the thread, the caller's bytes perhaps not, so it is left on
    // an empty literal.
    UText* empty = utext_openUTF8(nullptr, "", 0, &ignored);
    iterator->setText(empty, ignored);
    utext_close(empty);
    utext_close(ut);
    // Keeps one offset at least, so that a caller's size() - 1 gives 0 and does not wrap round.
    if (out.empty())
        out.push_back(0);
    return out;
}

} // namespace

std::size_t characterCount(std::string_view text)
{
    if (text.empty())
        return 0;
    return boundaries(text).size() - 1;
}

std::size_t characterCount(std::string_view text, std::size_t limit)
{
    if (text.empty() || limit == 0)
        return 0;
    // One offset more than characters is needed: with limit 3, "hello" stops at 0, 1, 2, 3 and
    // counts 3.
    return boundaries(text, limit + 1).size() - 1;
}

// Tab is a control character, not a space separator, so it is tested by itself; the category also
// takes in the no-break space.
bool isSpaceOrTab(char32_t c) { return c == 0x09 || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

// The range covers LF, VT, FF and CR; the others are NEL and the line and paragraph separators.
bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

namespace {

// `text` without the code points that `drop` matches at either end. ICU's
// UTF-8 stepping macros cast in the C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
template <class Drop> std::string_view trimmed(std::string_view text, Drop drop)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    // `start` moves only once a code point is dropped. Ill-formed bytes make `c` negative and end
    // the trimming, so they stay in the text.
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !drop(static_cast<char32_t>(c)))
            break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        // `start` is the lower limit, so this pass cannot step back into what the first one
        // removed. A text dropped entirely leaves both ends equal and gives an empty view.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !drop(static_cast<char32_t>(c)))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}
#pragma GCC diagnostic pop

} // namespace

std::string_view trimmingSpaces(std::string_view text) { return trimmed(text, isSpaceOrTab); }

std::string_view trimmingSpacesAndLineBreaks(std::string_view text)
{
    return trimmed(text, [](char32_t c) { return isSpaceOrTab(c) || isLineBreak(c); });
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    if (text.empty())
        return out;
    auto b = boundaries(text);
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        out.push_back(text.substr(b[i], b[i + 1] - b[i]));
    return out;
}

// The byte offset after the first `n` characters, or none when the text has
// no more than `n` characters.
static std::optional<std::size_t> offsetAfter(std::string_view text, std::size_t n, bool fromEnd)
{
    if (text.empty())
        return std::nullopt;
    const auto b = boundaries(text);
    const std::size_t count = b.size() - 1;
    // None tells the callers to return the whole text, which is also the answer when `n` equals
    // the count.
    if (n >= count)
        return std::nullopt;
    // For the last 2 characters of "hello" the count is 5, so b[3] is taken and the view "lo"
    // starts at byte 3.
    return b[fromEnd ? count - n : n];
}

std::string_view lastCharacters(std::string_view text, std::size_t n)
{
    const auto at = offsetAfter(text, n, true);
    return at ? text.substr(*at) : text;
}

std::string_view firstCharacters(std::string_view text, std::size_t n)
{
    const auto at = offsetAfter(text, n, false);
    return at ? text.substr(0, *at) : text;
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. Only four-byte sequences lie beyond
        // U+FFFF and need a surrogate pair: lengths 1, 2 and 4 add up to 1 + 1 + 2 = 4 units. A
        // byte that cannot lead counts as one unit, so the loop still advances.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

bool isValidUtf8(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no destination ICU only measures: well-formed text ends in the overflow status, which
    // counts as valid here, while ill-formed text gives a different error.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

std::string nfc(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Text already in NFC comes back with its own bytes, without the round trip through UTF-16.
    if (n->isNormalized(s, status) && U_SUCCESS(status))
        return std::string(text);
    // A failure left by the check would make `normalize` give up at once.
    status = U_ZERO_ERROR;
    icu::UnicodeString out = n->normalize(s, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string result;
    out.toUTF8String(result);
    return result;
}

// Equal bytes skip the normalizing; otherwise "é" as U+00E9 matches "e" followed by U+0301.
bool canonicallyEquivalent(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

std::string foldCase(std::string_view text)
{
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Full folding, so the length may change: "ß" becomes "ss".
    s.foldCase(U_FOLD_CASE_DEFAULT);
    std::string result;
    s.toUTF8String(result);
    return result;
}

std::string upperCase(std::string_view text)
{
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language: "i" becomes "I" under a
    // Turkish locale too.
    s.toUpper(icu::Locale::getRoot());
    std::string result;
    s.toUTF8String(result);
    return result;
}

} // namespace pelk::Unicode
