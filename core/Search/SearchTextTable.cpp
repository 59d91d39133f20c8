#include "core/Search/SearchTextTable.h"

#include "core/Search/SearchText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string.h> // memmem

namespace pelk {

namespace {

// Signature bit of each byte: letters and digits have a bit of their own, so
// for a one-letter token the signature alone answers "contains"; other ASCII
// bytes share 12 bits and the bytes of multi-byte characters share 15.
constexpr std::array<std::uint8_t, 256> makeBits()
{
    std::array<std::uint8_t, 256> bits{};
    for (int b = 0; b < 256; ++b) {
        if (b >= 'a' && b <= 'z')
            bits[b] = static_cast<std::uint8_t>(b - 'a');
        else if (b >= '0' && b <= '9')
            bits[b] = static_cast<std::uint8_t>(26 + b - '0');
        else if (b < 0x80)
            bits[b] = static_cast<std::uint8_t>(36 + b % 12);
        else
            bits[b] = static_cast<std::uint8_t>(48 + b % 15);
    }
    return bits;
}
constexpr std::array<std::uint8_t, 256> signatureBits = makeBits();

bool hasOwnBit(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

std::uint64_t signatureOf(std::string_view s)
{
    std::uint64_t sig = 0;
    for (char c : s)
        sig |= std::uint64_t{1} << signatureBits[static_cast<unsigned char>(c)];
    return sig;
}

// One of 64 bits for each pair of adjacent bytes: a text can hold a token of
// two bytes or more only if it has every pair bit of the token.
std::uint64_t pairsOf(std::string_view s)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const std::uint32_t h = static_cast<std::uint32_t>(static_cast<unsigned char>(s[i - 1])) * 0x9E3779B1u
            ^ static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) * 0x85EBCA77u;
        bits |= std::uint64_t{1} << (h >> 26);
    }
    return bits;
}

// First occurrence of the needle (non-empty) in the haystack. Texts are
// mostly short, where a scan for the first byte beats memmem's set-up; long
// ones go to memmem, which stays linear on any input.
const char* findBytes(const char* h, std::size_t hl, const char* n, std::size_t nl)
{
    if (nl > hl)
        return nullptr;
    if (hl > 256)
        return static_cast<const char*>(memmem(h, hl, n, nl));
    const char* last = h + (hl - nl);
    for (const char* p = h; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, n[0], static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return nullptr;
        if (std::memcmp(p + 1, n + 1, nl - 1) == 0)
            return p;
    }
    return nullptr;
}

// High bit of each byte of `v` that is zero, exactly (no borrow between bytes).
inline std::uint64_t zeroBytes(std::uint64_t v)
{
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((v & low7) + low7) | v | low7);
}

inline std::uint64_t load8(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Match flags of a token of two bytes or more in a text that has a boundary
// at every code point. Most texts are a few words, where a library call per
// text costs more than the scan itself; eight starting positions are tested
// at once for the token's first two bytes, and only those are compared
// further. `end` is the end of the whole buffer, which the word reads must
// not pass.
std::uint8_t scanShort(const char* t, std::size_t len, std::string_view token, const char* end)
{
    const std::size_t tl = token.size();
    if (len < tl)
        return 0;
    const char* k = token.data();
    const char k0 = k[0], k1 = k[1];
    auto rest = [&](const char* p) {
        for (std::size_t j = 2; j < tl; ++j)
            if (p[j] != k[j])
                return false;
        return true;
    };
    const char* last = t + (len - tl); // the last possible start
    const char* p = t;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t b0 = 0x0101010101010101ULL * static_cast<unsigned char>(k0);
        const std::uint64_t b1 = 0x0101010101010101ULL * static_cast<unsigned char>(k1);
        for (; p <= last && p + 9 <= end; p += 8) {
            std::uint64_t m = zeroBytes(load8(p) ^ b0) & zeroBytes(load8(p + 1) ^ b1);
            while (m) {
                const char* at = p + (std::countr_zero(m) >> 3);
                if (at > last)
                    return 0;
                if (rest(at))
                    return at == t ? SearchTextTable::holdsBit | SearchTextTable::beginsBit
                                   : SearchTextTable::holdsBit;
                m &= m - 1;
            }
        }
    }
    for (; p <= last; ++p)
        if (p[0] == k0 && p[1] == k1 && rest(p))
            return p == t ? SearchTextTable::holdsBit | SearchTextTable::beginsBit : SearchTextTable::holdsBit;
    return 0;
}

} // namespace

void SearchTextTable::reserve(std::size_t texts, std::size_t bytes)
{
    m_signatures.reserve(texts);
    m_pairs.reserve(texts);
    m_firsts.reserve(texts);
    m_starts.reserve(texts + 1);
    m_bytes.reserve(bytes + texts);
}

std::size_t SearchTextTable::add(std::string_view text)
{
    thread_local SearchText::Folder folder;
    const std::size_t index = size();
    const std::size_t start = m_bytes.size();
    const bool ascii = folder.append(text, m_bytes);
    const std::string_view folded(m_bytes.data() + start, m_bytes.size() - start);
    std::uint64_t sig = signatureOf(folded);

    const bool joins = ascii ? folded.find("\r\n") != std::string_view::npos : folder.lastMayJoin();
    if (joins) {
        const auto b = SearchText::boundaries(folded);
        m_clusters.push_back({index, m_boundaries.size(), b.size()});
        m_boundaries.insert(m_boundaries.end(), b.begin(), b.end());
        sig |= joinsBit;
    }

    m_bytes.push_back('\0');
    m_signatures.push_back(sig);
    m_pairs.push_back(pairsOf(folded));
    m_firsts.push_back(folded.empty() ? '\0' : folded[0]);
    m_starts.push_back(m_bytes.size());
    return index;
}

std::string_view SearchTextTable::text(std::size_t i) const
{
    const std::size_t start = m_starts[i];
    return {m_bytes.data() + start, m_starts[i + 1] - start - 1};
}

bool SearchTextTable::isBoundary(const Clusters& c, std::size_t offset) const
{
    const auto first = m_boundaries.begin() + static_cast<std::ptrdiff_t>(c.first);
    return std::binary_search(first, first + static_cast<std::ptrdiff_t>(c.count), offset);
}

std::uint8_t SearchTextTable::matchJoined(std::size_t i, std::string_view text, std::string_view token) const
{
    const auto c = std::lower_bound(m_clusters.begin(), m_clusters.end(), i,
                                    [](const Clusters& x, std::size_t t) { return x.text < t; });
    std::size_t from = 0;
    while (const char* p = findBytes(text.data() + from, text.size() - from, token.data(), token.size())) {
        const std::size_t at = static_cast<std::size_t>(p - text.data());
        if (isBoundary(*c, at) && isBoundary(*c, at + token.size()))
            return at == 0 ? holdsBit | beginsBit : holdsBit;
        from = at + 1;
    }
    return 0;
}

void SearchTextTable::match(std::string_view token, std::uint8_t* flags) const
{
    const std::size_t n = size();
    const std::size_t tl = token.size();
    if (tl == 0)
        return;
    const std::uint64_t tsig = signatureOf(token);
    const char* base = m_bytes.data();
    const std::uint64_t* sigs = m_signatures.data();
    const std::uint64_t* starts = m_starts.data();
    const char* end = m_bytes.data() + m_bytes.size();
    const char t0 = token[0];

    if (tl == 1 && hasOwnBit(static_cast<unsigned char>(t0))) {
        // The signature already says whether the letter is there, and the
        // first byte whether the text begins with it.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t sig = sigs[i];
            if (sig & joinsBit) {
                if (sig & tsig)
                    flags[i] = matchJoined(i, text(i), token);
                continue;
            }
            const unsigned has = (sig & tsig) != 0;
            const unsigned first = m_firsts[i] == t0;
            flags[i] = static_cast<std::uint8_t>(has * (holdsBit | (first << 1)));
        }
        return;
    }

    const std::uint64_t tpairs = pairsOf(token);
    const std::uint64_t* pairs = m_pairs.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t sig = sigs[i];
        if ((sig & tsig) != tsig || (pairs[i] & tpairs) != tpairs)
            continue;
        const std::size_t start = starts[i];
        const std::size_t len = starts[i + 1] - start - 1;
        if (len < tl)
            continue;
        const char* t = base + start;
        if (sig & joinsBit)
            flags[i] = matchJoined(i, {t, len}, token);
        else if (tl >= 2 && len <= 256)
            flags[i] = scanShort(t, len, token, end);
        else if (t[0] == t0 && std::memcmp(t, token.data(), tl) == 0)
            flags[i] = holdsBit | beginsBit;
        else if (findBytes(t + 1, len - 1, token.data(), tl))
            flags[i] = holdsBit;
    }
}

} // namespace pelk
