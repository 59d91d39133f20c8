#include "core/Search/SearchTextTable.h"

#include "core/Search/SearchText.h"

#include <algorithm>
#include <array>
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

} // namespace

void SearchTextTable::reserve(std::size_t texts, std::size_t bytes)
{
    m_refs.reserve(texts + 1);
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
    m_refs.back() = Ref{sig, start};
    m_refs.push_back(Ref{0, m_bytes.size()});
    return index;
}

std::string_view SearchTextTable::text(std::size_t i) const
{
    const std::size_t start = m_refs[i].start;
    return {m_bytes.data() + start, m_refs[i + 1].start - start - 1};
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
    const Ref* refs = m_refs.data();
    const char t0 = token[0];

    if (tl == 1 && hasOwnBit(static_cast<unsigned char>(t0))) {
        // The signature already says whether the letter is there.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t sig = refs[i].signature;
            if ((sig & tsig) == 0)
                continue;
            const char* t = base + refs[i].start;
            if (sig & joinsBit)
                flags[i] = matchJoined(i, text(i), token);
            else
                flags[i] = t[0] == t0 ? holdsBit | beginsBit : holdsBit;
        }
        return;
    }

    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t sig = refs[i].signature;
        if ((sig & tsig) != tsig)
            continue;
        const std::size_t start = refs[i].start;
        const std::size_t len = refs[i + 1].start - start - 1;
        if (len < tl)
            continue;
        const char* t = base + start;
        if (sig & joinsBit) {
            flags[i] = matchJoined(i, {t, len}, token);
        } else if (t[0] == t0 && std::memcmp(t, token.data(), tl) == 0) {
            flags[i] = holdsBit | beginsBit;
        } else if (findBytes(t + 1, len - 1, token.data(), tl)) {
            flags[i] = holdsBit;
        }
    }
}

} // namespace pelk
