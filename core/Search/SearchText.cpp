#include "core/Search/SearchText.h"

#include "core/Search/LargeArray.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pelk::SearchText {

namespace {

// Every character with a <wide> or <narrow> compatibility decomposition lies
// in U+3000 or U+FF00..U+FFEF, and each maps to a single BMP character; the
// table is read from ICU's own decomposition data once.
constexpr char16_t widthFirst = 0xFF00;
constexpr char16_t widthLast = 0xFFEF;

struct WidthTable {
    std::array<char16_t, widthLast - widthFirst + 1> map{};
    char16_t ideographicSpace = 0x3000;

    WidthTable()
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
        auto fold = [&](char16_t c) -> char16_t {
            const int32_t type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
            if (U_FAILURE(status) || (type != U_DT_WIDE && type != U_DT_NARROW))
                return c;
            icu::UnicodeString d;
            if (!nfkd->getRawDecomposition(c, d) || d.length() != 1)
                return c;
            return d.charAt(0);
        };
        for (char16_t c = widthFirst;; ++c) {
            map[c - widthFirst] = fold(c);
            if (c == widthLast)
                break;
        }
        ideographicSpace = fold(0x3000);
    }
};

const WidthTable& widthTable()
{
    static const WidthTable table;
    return table;
}

void foldWidth(std::u16string& s)
{
    const WidthTable& t = widthTable();
    for (char16_t& c : s) {
        if (c >= widthFirst && c <= widthLast)
            c = t.map[c - widthFirst];
        else if (c == 0x3000)
            c = t.ideographicSpace;
    }
}

// A character that can join its neighbour into one grapheme cluster. Every
// other kind (Other, Control, LF and the precomposed Hangul syllables, which
// only join a following jamo) always stands on its own.
bool mayJoin(UChar32 c)
{
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LF:
    case U_GCB_LV:
    case U_GCB_LVT:
        return false;
    default:
        return true;
    }
}

// Runs an ICU UTF-16 transform into `out`, growing it when ICU asks.
template <class F> bool transform(const std::u16string& in, std::u16string& out, F&& call)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n =
            call(in.data(), static_cast<int32_t>(in.size()), out.data(), static_cast<int32_t>(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(status))
            return false;
        out.resize(static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

icu::BreakIterator* characterIterator()
{
    // Creating a break iterator loads rules; one per thread is reused.
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return it.get();
}

bool isCodePointStart(std::string_view text, std::size_t offset)
{
    return offset == 0 || offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

char lowerAsciiByte(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// Copies the text to `dst` with A to Z lowered, eight bytes at a time; false
// (with `dst` partly written) when it is not plain ASCII.
bool lowerAscii(std::string_view text, char* dst)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text.data() + i, 8);
        if (v & high)
            return false;
        // The high bit of each byte from 'A' to 'Z'; below 0x80 no sum
        // carries into the next byte.
        const std::uint64_t upper = (v + ones * (0x80 - 'A')) & ~(v + ones * (0x80 - 'Z' - 1)) & high;
        v |= upper >> 2; // 'a' - 'A' is 0x20
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return false;
        dst[i] = lowerAsciiByte(c);
    }
    return true;
}

// Folds text of ASCII and U+0080..U+00FF only, where the full case folding
// is a few byte rules that keep the length, NFC changes nothing and no
// character but CR can join its neighbour; false (with `dst` partly written)
// for any other text, which goes through ICU.
bool foldLatin1(std::string_view text, char* dst, bool& hasCR)
{
    hasCR = false;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            dst[i] = lowerAsciiByte(c);
            hasCR |= c == '\r';
            continue;
        }
        if ((c != 0xC2 && c != 0xC3) || i + 1 == n)
            return false;
        auto d = static_cast<unsigned char>(text[i + 1]);
        if ((d & 0xC0) != 0x80)
            return false;
        if (c == 0xC3 && d == 0x9F) { // U+00DF sharp s folds to "ss"
            dst[i] = 's';
            dst[i + 1] = 's';
        } else if (c == 0xC2 && d == 0xB5) { // U+00B5 micro sign folds to U+03BC
            dst[i] = static_cast<char>(0xCE);
            dst[i + 1] = static_cast<char>(0xBC);
        } else {
            if (c == 0xC3 && d <= 0x9E && d != 0x97) // U+00C0..U+00DE but U+00D7
                d += 0x20;
            dst[i] = static_cast<char>(c);
            dst[i + 1] = static_cast<char>(d);
        }
        ++i;
    }
    return true;
}

} // namespace

template <class Bytes> bool Folder::append(std::string_view text, Bytes& out)
{
    m_lastMayJoin = false;
    const std::size_t base = out.size();
    out.resize(base + text.size());
    if (lowerAscii(text, out.data() + base))
        return true;
    if (foldLatin1(text, out.data() + base, m_lastMayJoin))
        return false;
    out.resize(base);
    // Only the folded bytes go to `out`: growing it by more for a moment
    // could make it reallocate, and it may be a whole index's text.
    auto put = [&](const char* bytes, std::size_t n) {
        out.resize(base + n);
        std::memcpy(out.data() + base, bytes, n);
    };

    // UTF-8 to UTF-16, malformed sequences as U+FFFD.
    m_source.resize(text.size());
    {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8WithSub(m_source.data(), static_cast<int32_t>(m_source.size()), &length, text.data(),
                             static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) {
            put(text.data(), text.size());
            return false;
        }
        m_source.resize(static_cast<std::size_t>(length));
    }
    foldWidth(m_source);

    m_folded.resize(m_source.size() + m_source.size() / 2 + 8);
    if (!transform(m_source, m_folded, [](const UChar* s, int32_t n, UChar* d, int32_t cap, UErrorCode* st) {
            return u_strFoldCase(d, cap, s, n, U_FOLD_CASE_DEFAULT, st);
        }))
        m_folded = m_source;

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const std::u16string* result = &m_folded;
    if (U_SUCCESS(status)) {
        const int32_t span =
            unorm2_spanQuickCheckYes(nfc, m_folded.data(), static_cast<int32_t>(m_folded.size()), &status);
        if (U_SUCCESS(status) && static_cast<std::size_t>(span) < m_folded.size()) {
            m_composed.resize(m_folded.size() + 8);
            if (transform(m_folded, m_composed,
                          [nfc](const UChar* s, int32_t n, UChar* d, int32_t cap, UErrorCode* st) {
                              return unorm2_normalize(nfc, s, n, d, cap, st);
                          }))
                result = &m_composed;
        }
    }

    for (std::size_t i = 0; i < result->size() && !m_lastMayJoin;) {
        UChar32 c;
        U16_NEXT(result->data(), i, result->size(), c);
        m_lastMayJoin = mayJoin(c);
    }

    // Every UTF-16 unit becomes at most 3 UTF-8 bytes.
    m_utf8.resize(result->size() * 3);
    UErrorCode toStatus = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8WithSub(m_utf8.data(), static_cast<int32_t>(m_utf8.size()), &written, result->data(),
                       static_cast<int32_t>(result->size()), 0xFFFD, nullptr, &toStatus);
    put(m_utf8.data(), U_SUCCESS(toStatus) ? static_cast<std::size_t>(written) : 0);
    return false;
}

template bool Folder::append(std::string_view, std::string&);
template bool Folder::append(std::string_view, LargeVector<char>&);

std::string normalized(std::string_view text)
{
    Folder folder;
    std::string out;
    folder.append(text, out);
    return out;
}

std::vector<std::string_view> tokens(std::string_view q)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    auto cut = [&](std::size_t end, std::size_t next) {
        if (end > start)
            out.push_back(q.substr(start, end - start));
        start = next;
    };
    const bool ascii = std::all_of(q.begin(), q.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (std::size_t i = 0; i < q.size(); ++i) {
            const char c = q[i];
            // The ASCII white space of Unicode: tab, LF, VT, FF, CR, space.
            if (c == ' ' || (c >= 0x09 && c <= 0x0D))
                cut(i, i + 1);
        }
        cut(q.size(), q.size());
        return out;
    }
    std::size_t offset = 0;
    for (std::size_t b : boundaries(q)) {
        if (b == 0)
            continue;
        UChar32 first;
        std::size_t i = offset;
        U8_NEXT(q.data(), i, q.size(), first);
        if (first >= 0 && u_isUWhiteSpace(first))
            cut(offset, b);
        offset = b;
    }
    cut(q.size(), q.size());
    return out;
}

std::vector<std::size_t> boundaries(std::string_view text)
{
    std::vector<std::size_t> out;
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (it && U_SUCCESS(status)) {
        it->setText(&ut, status);
        if (U_SUCCESS(status)) {
            for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
                out.push_back(static_cast<std::size_t>(p));
        }
    }
    utext_close(&ut);
    if (out.empty() || U_FAILURE(status)) {
        // Code points stand in; ICU's data is linked in, so this is not expected.
        out.clear();
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (isCodePointStart(text, i))
                out.push_back(i);
    }
    return out;
}

bool isBoundary(std::size_t offset, std::string_view text)
{
    if (offset == 0 || offset == text.size())
        return true;
    if (offset > text.size() || !isCodePointStart(text, offset))
        return false;
    const auto b = boundaries(text);
    return std::binary_search(b.begin(), b.end(), offset);
}

bool beginsWith(std::string_view text, std::string_view token)
{
    return text.starts_with(token) && isBoundary(token.size(), text);
}

bool holds(std::string_view text, std::string_view token)
{
    if (token.empty())
        return true;
    for (std::size_t at = text.find(token); at != std::string_view::npos; at = text.find(token, at + 1)) {
        if (isBoundary(at, text) && isBoundary(at + token.size(), text))
            return true;
    }
    return false;
}

} // namespace pelk::SearchText
