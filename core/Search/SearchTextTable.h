#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// Every normalised text of a search index, packed for the per-keystroke scan.
// Texts sit back to back in one buffer, each followed by a NUL. Beside them,
// a filter records for each text which bytes it contains (one bit per letter
// and digit, the rest shared) and which pairs of adjacent bytes (hashed to a
// fixed number of bits). The filter is stored bit-sliced: one bitmap over all
// texts per bit, so a token reads only the few bitmaps of its own bytes and
// pairs, and only the texts that pass all of them have their bytes compared.
// Texts in which some character joins the next into one grapheme cluster
// (combining marks, emoji sequences, CR LF) keep their cluster boundaries;
// every other text has a boundary at each code point, so a byte occurrence of
// a well-formed token is always whole characters there.
class SearchTextTable {
public:
    // Bits of `match` results.
    static constexpr std::uint8_t holdsBit = 1;
    static constexpr std::uint8_t beginsBit = 2;

    void reserve(std::size_t texts, std::size_t bytes);

    // Normalises the text and adds it; returns its index.
    std::size_t add(std::string_view text);

    std::size_t size() const { return m_firsts.size(); }
    std::string_view text(std::size_t i) const;

    // For each text i, sets flags[i] to `holdsBit` when the text holds the
    // token, plus `beginsBit` when it also begins with it; the other entries
    // stay 0. `flags` holds `size()` entries, all 0 on entry; the token is
    // normalised, non-empty UTF-8.
    void match(std::string_view token, std::uint8_t* flags) const;

    // Bits of the filter: 64 for bytes (the last marks texts with joining
    // characters), then the pair bits.
    static constexpr std::size_t byteBits = 64;
    static constexpr std::size_t pairBits = 128;
    static constexpr std::size_t filterBits = byteBits + pairBits;

private:
    static constexpr std::size_t joinsBit = 63;

    struct Clusters {
        std::size_t text;
        std::size_t first; // into m_boundaries
        std::size_t count;
    };

    std::uint8_t matchJoined(std::size_t i, std::string_view text, std::string_view token) const;
    std::uint8_t matchPlain(std::size_t i, std::string_view token) const;
    bool isBoundary(const Clusters& c, std::size_t offset) const;
    void growFilter(std::size_t texts);
    const std::uint64_t* slice(std::size_t bit) const { return m_filter.data() + bit * m_sliceWords; }
    bool joins(std::size_t i) const { return (slice(joinsBit)[i / 64] >> (i % 64)) & 1; }

    std::string m_bytes;
    // Slice b holds bit b of every text's filter, text i at bit i % 64 of
    // word i / 64; each slice has room for `m_sliceWords * 64` texts.
    std::vector<std::uint64_t> m_filter;
    std::size_t m_sliceWords = 0;
    std::vector<char> m_firsts;             // first byte of each text, 0 when empty
    std::vector<std::uint64_t> m_starts{0}; // of each text in m_bytes, and one past the last
    std::vector<Clusters> m_clusters;       // by text index
    std::vector<std::size_t> m_boundaries;
};

} // namespace pelk
