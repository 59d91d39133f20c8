#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// Every normalised text of a search index, packed for the per-keystroke scan.
// Texts sit back to back in one buffer, each followed by a NUL, so a scan walks
// memory in order. Beside each text a 64-bit signature records which bytes it
// contains (one bit per letter and digit, the rest shared) and another which
// pairs of adjacent bytes, so most texts that cannot hold a token are passed
// over without touching their bytes. Texts in
// which some character joins the next into one grapheme cluster (combining
// marks, emoji sequences, CR LF) keep their cluster boundaries; every other
// text has a boundary at each code point, so a byte occurrence of a
// well-formed token is always whole characters there.
class SearchTextTable {
public:
    // Bits of `match` results.
    static constexpr std::uint8_t holdsBit = 1;
    static constexpr std::uint8_t beginsBit = 2;

    void reserve(std::size_t texts, std::size_t bytes);

    // Normalises the text and adds it; returns its index.
    std::size_t add(std::string_view text);

    std::size_t size() const { return m_signatures.size(); }
    std::string_view text(std::size_t i) const;

    // For each text i, sets flags[i] to `holdsBit` when the text holds the
    // token, plus `beginsBit` when it also begins with it; the other entries
    // stay 0. `flags` holds `size()` entries, all 0 on entry; the token is
    // normalised, non-empty UTF-8.
    void match(std::string_view token, std::uint8_t* flags) const;

private:
    static constexpr std::uint64_t joinsBit = std::uint64_t{1} << 63;

    struct Clusters {
        std::size_t text;
        std::size_t first; // into m_boundaries
        std::size_t count;
    };

    std::uint8_t matchJoined(std::size_t i, std::string_view text, std::string_view token) const;
    bool isBoundary(const Clusters& c, std::size_t offset) const;

    // Apart, so that a scan reads only what it needs: a one-letter token
    // needs only the signature and the first byte of each text.
    std::string m_bytes;
    std::vector<std::uint64_t> m_signatures; // byte bits, and `joinsBit`
    std::vector<std::uint64_t> m_pairs;      // bits of adjacent byte pairs
    std::vector<char> m_firsts;              // first byte of each text, 0 when empty
    std::vector<std::uint64_t> m_starts{0};  // of each text in m_bytes, and one past the last
    std::vector<Clusters> m_clusters;   // by text index
    std::vector<std::size_t> m_boundaries;
};

} // namespace pelk
