#pragma once

#include "core/Search/LargeArray.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

    // For each text i that holds the token, sets bit i % 64 of held[i / 64],
    // and of begins[i / 64] when the text also begins with it. Both hold
    // `(size() + 63) / 64` words, all 0 on entry; the token is normalised,
    // non-empty UTF-8. Bitmaps rather than a byte per text: a search reads
    // them for every text of the drawer, and 150,000 texts fit in 38 KB.
    void match(std::string_view token, std::uint64_t* held, std::uint64_t* begins) const;

    // Bits of the filter: 64 for bytes (the last marks texts with joining
    // characters), then the pair bits.
    static constexpr std::size_t byteBits = 64;
    static constexpr std::size_t pairBits = 128;
    static constexpr std::size_t filterBits = byteBits + pairBits;

private:
    static constexpr std::size_t joinsBit = 63;
    static constexpr std::size_t blockWords = filterBits / 64;

    // The filters of 64 consecutive texts, as words of 64 bits: while texts
    // are added, `[k][j]` is bits 64k to 64k + 63 of text j's filter; once
    // turned, `[k][b]` is the slice word of bit 64k + b.
    using Block = std::array<std::array<std::uint64_t, 64>, blockWords>;
    static void turn(Block& block);

    struct Clusters {
        std::size_t text;
        std::size_t first; // into m_boundaries
        std::size_t count;
    };

    // Candidate words of the filter compared at a time.
    static constexpr std::size_t candidateWords = 256;

    std::uint8_t matchJoined(std::size_t i, std::string_view text, std::string_view token) const;
    std::uint8_t matchPlain(std::size_t i, std::string_view token) const;
    // Match bits for the texts of `count` filter words from word `w0`, given
    // each word's texts that hold the one-letter token (`has`), or that may
    // hold the token (`candidates`), and those with joining characters.
    void matchLetter(std::string_view token, const std::uint64_t* has, const std::uint64_t* joined, std::size_t w0,
                     std::size_t count, std::uint64_t* held, std::uint64_t* begins) const;
    void matchCandidates(std::string_view token, const std::uint64_t* candidates, const std::uint64_t* joined,
                         std::size_t w0, std::size_t count, std::uint64_t* held, std::uint64_t* begins) const;
    bool isBoundary(const Clusters& c, std::size_t offset) const;
    void growFilter(std::size_t texts);
    void storeOpenBlock();
    const std::uint64_t* slice(std::size_t bit) const { return m_filter.data() + bit * m_sliceWords; }

    LargeVector<char> m_bytes;
    // Slice b holds bit b of every text's filter, text i at bit i % 64 of
    // word i / 64; each slice has room for `m_sliceWords * 64` texts. Only
    // whole blocks of 64 texts are stored there: setting each text's bits
    // across the slices would touch a distant cache line per bit, so the
    // filters of the last, open block wait in `m_open` and are turned into
    // slice words together when the block fills.
    LargeVector<std::uint64_t> m_filter;
    std::size_t m_sliceWords = 0;
    Block m_open{};
    LargeVector<char> m_firsts;             // first byte of each text, 0 when empty
    LargeVector<std::uint64_t> m_starts{0}; // of each text in m_bytes, and one past the last
    std::vector<Clusters> m_clusters;       // by text index
    std::vector<std::size_t> m_boundaries;
};

} // namespace pelk
