#include "core/Search/SearchTextTable.h"

#include "core/Search/SearchText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string.h> // memmem

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The same bits as masks, so that making a text's filter needs no shifts:
// the signature of each byte, and each pair bit split over two words.
constexpr std::array<std::uint64_t, 256> makeByteMasks()
{
    std::array<std::uint64_t, 256> masks{};
    for (std::size_t b = 0; b < 256; ++b)
        masks[b] = std::uint64_t{1} << signatureBits[b];
    return masks;
}
constexpr std::array<std::uint64_t, 256> byteMasks = makeByteMasks();

struct PairMask {
    std::uint64_t low, high;
};
constexpr std::array<PairMask, 128> makePairMasks()
{
    std::array<PairMask, 128> masks{};
    for (std::size_t b = 0; b < 128; ++b)
        masks[b] = b < 64 ? PairMask{std::uint64_t{1} << b, 0} : PairMask{0, std::uint64_t{1} << (b - 64)};
    return masks;
}
constexpr std::array<PairMask, 128> pairMasks = makePairMasks();

bool hasOwnBit(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); }

// One of the pair bits for each pair of adjacent bytes: a text can hold a
// token of two bytes or more only if it has every pair bit of the token.
constexpr std::size_t pairBit(unsigned char first, unsigned char second)
{
    static_assert(SearchTextTable::pairBits == 128);
    const std::uint32_t h = std::uint32_t{first} * 0x9E3779B1u ^ std::uint32_t{second} * 0x85EBCA77u;
    return static_cast<std::size_t>(h >> 25);
}

template <class F> void forEachPair(std::string_view s, F&& f)
{
    for (std::size_t i = 1; i < s.size(); ++i)
        f(pairBit(static_cast<unsigned char>(s[i - 1]), static_cast<unsigned char>(s[i])));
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
                    return at == t ? SearchTextTable::holdsBit | SearchTextTable::beginsBit : SearchTextTable::holdsBit;
                m &= m - 1;
            }
        }
    }
    for (; p <= last; ++p)
        if (p[0] == k0 && p[1] == k1 && rest(p))
            return p == t ? SearchTextTable::holdsBit | SearchTextTable::beginsBit : SearchTextTable::holdsBit;
    return 0;
}

#if defined(__SSE2__)
// Texts up to this long are matched by `scanPair`.
constexpr std::size_t smallText = 32;

// What `scanShort` answers for a token of two bytes, in a text of at most
// `smallText` bytes with `smallText + 1` bytes readable from its start. Most
// candidates of such a token are short texts that hold it somewhere: the
// pair is compared at every start at once, so the text costs a few loads
// and no branch on where the token lies. (Longer tokens gain nothing: their
// candidates are few and the scan's first pair mostly settles them.)
std::uint8_t scanPair(const char* t, std::size_t len, std::string_view token)
{
    if (len < 2)
        return 0;
    const __m128i k0 = _mm_set1_epi8(token[0]), k1 = _mm_set1_epi8(token[1]);
    auto pairsAt = [&](const char* p) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, k0), _mm_cmpeq_epi8(b, k1))));
    };
    std::uint64_t m = pairsAt(t);
    if (len > 17)
        m |= std::uint64_t{pairsAt(t + 16)} << 16;
    m &= (std::uint64_t{1} << (len - 1)) - 1; // starts that leave room for the pair
    return m == 0 ? 0 : (m & 1) ? SearchTextTable::holdsBit | SearchTextTable::beginsBit : SearchTextTable::holdsBit;
}
#endif

} // namespace

void SearchTextTable::reserve(std::size_t texts, std::size_t bytes)
{
    m_firsts.reserve(texts);
    m_starts.reserve(texts + 1);
    m_bytes.reserve(bytes + texts);
    if (texts > m_sliceWords * 64)
        growFilter(texts);
}

void SearchTextTable::growFilter(std::size_t texts)
{
    // Only the words of stored blocks are copied: every stored block writes
    // all of its words, so the rest needs no zeros. (A block being stored
    // already counts in size(), but not yet in the room.)
    const std::size_t words = (texts + 63) / 64;
    const std::size_t stored = std::min(m_sliceWords, size() / 64);
    LargeVector<std::uint64_t> grown(filterBits * words);
    for (std::size_t b = 0; b < filterBits && stored; ++b)
        std::copy_n(slice(b), stored, grown.data() + b * words);
    m_filter = std::move(grown);
    m_sliceWords = words;
}

// Transposes each 64 x 64 bit square in place (bit j of word b becomes bit b
// of word j): halves, then quarters and so on, are swapped across the
// diagonal, six rounds of word-wide steps in place of 4,096 single bits.
void SearchTextTable::turn(Block& block)
{
    for (auto& a : block) {
        std::uint64_t mask = 0x00000000FFFFFFFFULL;
        for (std::size_t j = 32; j != 0; j >>= 1, mask ^= mask << j) {
            for (std::size_t from = 0; from < 64; from += 2 * j) {
                for (std::size_t k = from; k < from + j; ++k) {
                    const std::uint64_t t = ((a[k] >> j) ^ a[k + j]) & mask;
                    a[k] ^= t << j;
                    a[k + j] ^= t;
                }
            }
        }
    }
}

void SearchTextTable::storeOpenBlock()
{
    const std::size_t word = size() / 64 - 1;
    if (word >= m_sliceWords)
        growFilter(std::max<std::size_t>(64, 2 * size()));
    turn(m_open);
    for (std::size_t k = 0; k < blockWords; ++k)
        for (std::size_t b = 0; b < 64; ++b)
            m_filter[(64 * k + b) * m_sliceWords + word] = m_open[k][b];
    // The places of texts not yet added must read as no text at all.
    m_open = {};
}

std::size_t SearchTextTable::add(std::string_view text)
{
    thread_local SearchText::Folder folder;
    const std::size_t index = size();
    const std::size_t start = m_bytes.size();
    const bool ascii = folder.append(text, m_bytes);
    const std::string_view folded(m_bytes.data() + start, m_bytes.size() - start);

    // The text's filter, made in one pass and kept in registers.
    std::uint64_t bytes = 0, pairsLow = 0, pairsHigh = 0;
    if (!folded.empty()) {
        auto last = static_cast<unsigned char>(folded[0]);
        bytes = byteMasks[last];
        for (std::size_t i = 1; i < folded.size(); ++i) {
            const auto c = static_cast<unsigned char>(folded[i]);
            bytes |= byteMasks[c];
            const PairMask& pair = pairMasks[pairBit(last, c)];
            pairsLow |= pair.low;
            pairsHigh |= pair.high;
            last = c;
        }
    }

    // Only a text with the pair bit of CR LF can hold one.
    constexpr std::size_t crlf = pairBit('\r', '\n');
    const bool crlfBit = (((crlf < 64 ? pairsLow : pairsHigh) >> (crlf % 64)) & 1) != 0;
    const bool joins = ascii ? crlfBit && folded.find("\r\n") != std::string_view::npos : folder.lastMayJoin();
    if (joins) {
        const auto b = SearchText::boundaries(folded);
        m_clusters.push_back({index, m_boundaries.size(), b.size()});
        m_boundaries.insert(m_boundaries.end(), b.begin(), b.end());
        bytes |= std::uint64_t{1} << joinsBit;
    }
    static_assert(blockWords == 3);
    m_open[0][index % 64] = bytes;
    m_open[1][index % 64] = pairsLow;
    m_open[2][index % 64] = pairsHigh;

    // `folded` lies in m_bytes: read it before the terminator may move them.
    m_firsts.push_back(folded.empty() ? '\0' : folded[0]);
    m_bytes.push_back('\0');
    m_starts.push_back(m_bytes.size());
    if (size() % 64 == 0)
        storeOpenBlock();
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

std::uint8_t SearchTextTable::matchPlain(std::size_t i, std::string_view token) const
{
    const std::size_t start = m_starts[i];
    const std::size_t len = m_starts[i + 1] - start - 1;
    const std::size_t tl = token.size();
    if (len < tl)
        return 0;
    const char* t = m_bytes.data() + start;
#if defined(__SSE2__)
    if (tl == 2 && len <= smallText && start + smallText + 1 <= m_bytes.size())
        return scanPair(t, len, token);
#endif
    if (tl >= 2 && len <= 256)
        return scanShort(t, len, token, m_bytes.data() + m_bytes.size());
    if (t[0] == token[0] && std::memcmp(t, token.data(), tl) == 0)
        return holdsBit | beginsBit;
    return findBytes(t + 1, len - 1, token.data(), tl) ? holdsBit : 0;
}

void SearchTextTable::matchLetter(std::string_view token, const std::uint64_t* has, const std::uint64_t* joined,
                                  std::size_t w0, std::size_t count, std::uint64_t* held, std::uint64_t* begins) const
{
    const char t0 = token[0];
    const std::uint64_t firstBytes = 0x0101010101010101ULL * static_cast<unsigned char>(t0);
    const std::size_t n = size();
    for (std::size_t w = 0; w < count; ++w) {
        const std::size_t base = (w0 + w) * 64;
        const std::uint64_t joins = joined[w] & has[w];
        const std::uint64_t plain = has[w] & ~joins;
        // Which texts begin with the letter, eight first bytes at a time:
        // a letter hits most texts of a drawer, one at a time is the whole
        // cost of the match.
        std::uint64_t first = 0;
        if (plain != 0) {
#if defined(__SSE2__)
            if (base + 64 <= n) {
                // Sixteen first bytes per comparison, their matches gathered
                // into bits by the comparison's mask.
                const __m128i letter = _mm_set1_epi8(t0);
                for (std::size_t b = 0; b < 4; ++b) {
                    const __m128i firsts =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_firsts.data() + base + 16 * b));
                    const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(firsts, letter)));
                    first |= std::uint64_t{same} << (16 * b);
                }
            } else
#endif
                if (std::endian::native == std::endian::little && base + 64 <= n) {
                for (std::size_t b = 0; b < 8; ++b) {
                    // 0x01 in each byte whose first byte is the letter, then
                    // those eight bytes gathered into eight bits.
                    const std::uint64_t same = zeroBytes(load8(m_firsts.data() + base + 8 * b) ^ firstBytes) >> 7;
                    first |= ((same * 0x0102040810204080ULL) >> 56) << (8 * b);
                }
            } else {
                for (std::size_t j = 0; j < 64 && base + j < n; ++j)
                    if (m_firsts[base + j] == t0)
                        first |= std::uint64_t{1} << j;
            }
        }
        std::uint64_t matched = plain, beginning = plain & first;
        for (std::uint64_t m = joins; m; m &= m - 1) {
            const std::size_t i = base + static_cast<std::size_t>(std::countr_zero(m));
            const std::uint8_t flags = matchJoined(i, text(i), token);
            if (flags & holdsBit)
                matched |= std::uint64_t{1} << (i % 64);
            if (flags & beginsBit)
                beginning |= std::uint64_t{1} << (i % 64);
        }
        held[w0 + w] |= matched;
        begins[w0 + w] |= beginning;
    }
}

void SearchTextTable::matchCandidates(std::string_view token, const std::uint64_t* candidates,
                                      const std::uint64_t* joined, std::size_t w0, std::size_t count,
                                      std::uint64_t* held, std::uint64_t* begins) const
{
    // The candidates' texts lie far apart: fetch them ahead so that their
    // cache misses overlap instead of following one another.
    thread_local std::vector<std::uint32_t> ids(candidateWords * 64);
    std::size_t found = 0;
    for (std::size_t w = 0; w < count; ++w)
        for (std::uint64_t m = candidates[w]; m; m &= m - 1)
            ids[found++] = static_cast<std::uint32_t>((w0 + w) * 64 + static_cast<std::size_t>(std::countr_zero(m)));
    constexpr std::size_t startsAhead = 32, bytesAhead = 16;
    for (std::size_t j = 0; j < found; ++j) {
        if (j + startsAhead < found)
            __builtin_prefetch(&m_starts[ids[j + startsAhead]]);
        if (j + bytesAhead < found)
            __builtin_prefetch(m_bytes.data() + m_starts[ids[j + bytesAhead]]);
        const std::size_t i = ids[j];
        const std::uint8_t flags =
            ((joined[i / 64 - w0] >> (i % 64)) & 1) ? matchJoined(i, text(i), token) : matchPlain(i, token);
        held[i / 64] |= static_cast<std::uint64_t>(flags & holdsBit) << (i % 64);
        begins[i / 64] |= static_cast<std::uint64_t>((flags & beginsBit) != 0) << (i % 64);
    }
}

void SearchTextTable::match(std::string_view token, std::uint64_t* held, std::uint64_t* begins) const
{
    const std::size_t n = size();
    if (token.empty() || n == 0)
        return;
    // Whole blocks are read from the slices; the open block's slice words,
    // one past the stored ones, are made here.
    const std::size_t stored = n / 64;
    Block open{};
    if (n % 64) {
        open = m_open;
        turn(open);
    }
    auto openWord = [&](std::size_t bit) -> const std::uint64_t& { return open[bit / 64][bit % 64]; };
    const std::uint64_t* joined = slice(joinsBit);
    const char t0 = token[0];

    if (token.size() == 1 && hasOwnBit(static_cast<unsigned char>(t0))) {
        // The letter's slice already says whether a text holds it, and the
        // first byte whether the text begins with it.
        const std::size_t bit = signatureBits[static_cast<unsigned char>(t0)];
        matchLetter(token, slice(bit), joined, 0, stored, held, begins);
        if (n % 64)
            matchLetter(token, &openWord(bit), &openWord(joinsBit), stored, 1, held, begins);
        return;
    }

    // The slices every candidate must have, each once.
    std::array<bool, filterBits> wanted{};
    for (char c : token)
        wanted[signatureBits[static_cast<unsigned char>(c)]] = true;
    forEachPair(token, [&](std::size_t b) { wanted[byteBits + b] = true; });
    std::array<const std::uint64_t*, filterBits> slices;
    std::size_t sliceCount = 0;
    for (std::size_t b = 0; b < filterBits; ++b)
        if (wanted[b])
            slices[sliceCount++] = slice(b);

    // A block of candidate words at a time, each slice read in one stream.
    std::array<std::uint64_t, candidateWords> candidates;
    for (std::size_t w0 = 0; w0 < stored; w0 += candidateWords) {
        const std::size_t count = std::min(candidateWords, stored - w0);
        std::copy_n(slices[0] + w0, count, candidates.data());
        for (std::size_t k = 1; k < sliceCount; ++k) {
            const std::uint64_t* sl = slices[k] + w0;
            for (std::size_t w = 0; w < count; ++w)
                candidates[w] &= sl[w];
        }
        matchCandidates(token, candidates.data(), joined + w0, w0, count, held, begins);
    }
    if (n % 64) {
        std::uint64_t inOpen = ~std::uint64_t{0};
        for (std::size_t b = 0; b < filterBits; ++b)
            if (wanted[b])
                inOpen &= openWord(b);
        matchCandidates(token, &inOpen, &openWord(joinsBit), stored, 1, held, begins);
    }
}

} // namespace pelk
