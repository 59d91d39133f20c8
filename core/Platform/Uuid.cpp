#include "core/Platform/Uuid.h"

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelk {

namespace {

std::uint64_t mix(std::uint64_t z)
{
    // splitmix64's finaliser: every input bit reaches every output bit.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Used only when the crypto library's generator fails. Identifiers must be
// unique, not unpredictable, and they are made where no failure can be
// reported (a new card's fields, temporary names), so rather than stop, this
// draws on the monotonic tick, the process, where the process was loaded
// (randomised per run) and a counter that never repeats within it.
std::array<std::uint8_t, 16> uniqueBytes()
{
    static std::atomic<std::uint64_t> counter{0};
    const auto placed = reinterpret_cast<std::uintptr_t>(&counter);
    const auto tick = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t high = mix(static_cast<std::uint64_t>(placed) ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    const std::uint64_t low = mix(tick + counter.fetch_add(1) * 0x9e3779b97f4a7c15ULL);
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(high >> (8 * i));
        b[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
    return b;
}

} // namespace

namespace {

Uuid version4(std::array<std::uint8_t, 16> b)
{
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    return Uuid(b);
}

} // namespace

Uuid Uuid::random()
{
    std::array<std::uint8_t, 16> b{};
    if (!Crypto::fillRandom(b.data(), b.size()))
        b = uniqueBytes();
    return version4(b);
}

std::vector<Uuid> Uuid::random(std::size_t count)
{
    std::vector<std::uint8_t> drawn(count * 16);
    const bool filled = count > 0 && Crypto::fillRandom(drawn.data(), drawn.size()).ok();
    std::vector<Uuid> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 16> b{};
        if (filled)
            std::copy_n(drawn.begin() + std::ptrdiff_t(16 * i), 16, b.begin());
        else
            b = uniqueBytes();
        out.push_back(version4(b));
    }
    return out;
}

#if !defined(__SSE2__)
namespace {

// Hex digit values by byte, 0xff for anything else: one load per digit, the
// same cost for either case, so a drawer's whole set of stored identifiers
// parses in a few table lookups each.
constexpr std::array<std::uint8_t, 256> hexTable = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(0xff);
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    return t;
}();

// Where each of the 16 bytes starts in the 8-4-4-4-12 text.
constexpr std::array<std::uint8_t, 16> byteOffsets{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

} // namespace
#endif

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::array<std::uint8_t, 16> b{};
#if defined(__SSE2__)
    // Sixteen digits at a time: a load of every card parses the id of each
    // of its rows.
    alignas(16) char digits[32];
    std::memcpy(digits, text.data(), 8);
    std::memcpy(digits + 8, text.data() + 9, 4);
    std::memcpy(digits + 12, text.data() + 14, 4);
    std::memcpy(digits + 16, text.data() + 19, 4);
    std::memcpy(digits + 20, text.data() + 24, 12);
    __m128i packed[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(digits + 16 * half));
        // A digit is at most 9 above '0', a letter (either case) at most 5
        // above 'a'; everything else wraps past both, unsigned.
        const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
        if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xffff)
            return std::nullopt;
        const __m128i value = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                           _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        // Each pair of digits, low byte first in its 16-bit lane, to one byte.
        packed[half] =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00ff)), 4), _mm_srli_epi16(value, 8));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b.data()), _mm_packus_epi16(packed[0], packed[1]));
#else
    unsigned invalid = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t hi = hexTable[static_cast<unsigned char>(text[byteOffsets[i]])];
        const std::uint8_t lo = hexTable[static_cast<unsigned char>(text[byteOffsets[i] + 1u])];
        invalid |= hi | lo; // only a non-digit sets a bit above the low four
        b[i] = static_cast<std::uint8_t>((hi << 4) | (lo & 0x0f));
    }
    if (invalid & 0xf0u)
        return std::nullopt;
#endif
    return Uuid(b);
}

static std::string format(const std::array<std::uint8_t, 16>& b, const char* digits)
{
    std::string s;
    s.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s.push_back('-');
        s.push_back(digits[b[i] >> 4]);
        s.push_back(digits[b[i] & 0x0f]);
    }
    return s;
}

std::string Uuid::upper() const { return format(m_bytes, "0123456789ABCDEF"); }
std::string Uuid::lower() const { return format(m_bytes, "0123456789abcdef"); }

bool Uuid::isNil() const
{
    for (auto v : m_bytes)
        if (v)
            return false;
    return true;
}

} // namespace pelk
