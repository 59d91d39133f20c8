#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How search compares texts: the folding every text goes through, the split of
// a query into tokens, and the two matching predicates. These are the plain,
// one-text-at-a-time forms; `SearchTextTable` answers the same questions for a
// whole index at once.
namespace pelk::SearchText {

// Case folding (full, locale-independent) and width folding (full-width and
// half-width compatibility forms to their ordinary forms), then canonical
// composition (NFC). Marks, white space, punctuation and digits stay.
// Malformed UTF-8 reads as U+FFFD, so the result is always well-formed.
std::string normalized(std::string_view text);

// Appends `normalized(text)` to `out`. Reuses its own buffers across calls,
// so one folder serves a whole index build without per-text allocations.
class Folder {
public:
    // Returns true when the appended text is plain ASCII. `Bytes` is
    // `std::string` or the index's `LargeVector<char>`.
    template <class Bytes> bool append(std::string_view text, Bytes& out);

    // Whether the text most recently appended (non-ASCII only) holds a
    // character that may join the next one into a single grapheme cluster.
    bool lastMayJoin() const { return m_lastMayJoin; }

private:
    std::u16string m_source;
    std::u16string m_folded;
    std::u16string m_composed;
    std::string m_utf8;
    bool m_lastMayJoin = false;
};

// The normalised query split at every character whose first scalar is
// Unicode white space; no empty pieces. The views point into `normalizedQuery`.
std::vector<std::string_view> tokens(std::string_view normalizedQuery);

// Whether the UTF-8 byte offset lies on an extended grapheme cluster
// boundary of the text; 0 and the byte length always do.
bool isBoundary(std::size_t offset, std::string_view text);

// The grapheme cluster boundaries of the text as byte offsets, 0 and the
// byte length included.
std::vector<std::size_t> boundaries(std::string_view text);

// Whether `text` begins with the characters of `token` (whole clusters).
bool beginsWith(std::string_view text, std::string_view token);

// Whether `text` holds `token`: a byte occurrence that starts and ends on
// character boundaries. When the first byte occurrence cuts a character,
// later occurrences are tried, so a token is found wherever it stands as
// whole characters and never where it has no byte occurrence at all.
bool holds(std::string_view text, std::string_view token);

} // namespace pelk::SearchText
