#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::Unicode {

// Text is UTF-8 throughout. A "character" is an extended grapheme cluster,
// as users perceive it; never a byte or a code unit.

std::size_t characterCount(std::string_view text);
// The number of characters, counting no further than `limit`: a text with
// more gives `limit`, without being walked to its end.
std::size_t characterCount(std::string_view text, std::size_t limit);
// The text split into grapheme clusters.
std::vector<std::string_view> characters(std::string_view text);
// The last `n` characters (all of them when the text is shorter).
std::string_view lastCharacters(std::string_view text, std::size_t n);
// The first `n` characters.
std::string_view firstCharacters(std::string_view text, std::size_t n);

std::size_t utf16Length(std::string_view text);
bool isValidUtf8(std::string_view text);

// Canonical composition (NFC): canonically equivalent texts compare equal
// after it.
std::string nfc(std::string_view text);
// Whether two texts are canonically equivalent (equal once both are in NFC).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

// The space separators (general category Zs) and the tab.
bool isSpaceOrTab(char32_t c);
// A line break: U+000A to U+000D, U+0085, U+2028 or U+2029.
bool isLineBreak(char32_t c);
// The text without spaces and tabs at either end; line breaks stay.
std::string_view trimmingSpaces(std::string_view text);
// The text without spaces, tabs and line breaks at either end.
std::string_view trimmingSpacesAndLineBreaks(std::string_view text);

// Full Unicode case folding.
std::string foldCase(std::string_view text);

// Full Unicode upper-casing under the root locale ("straße" gives "STRASSE").
std::string upperCase(std::string_view text);

} // namespace pelk::Unicode
