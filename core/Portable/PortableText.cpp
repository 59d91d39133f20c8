/*
 * Copies text while replacing ill-formed UTF-8. wellFormed walks the bytes and asks sequence about
 * each position: a good sequence only extends the pending run, while a bad one flushes that run,
 * adds one replacement and skips the bytes it stands for.
 */
#include "core/Portable/PortableText.h"

#include <cstdint>

namespace pelk::PortableText {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence starting at `at`, or 0 with
// `maximal` set to the bytes of its longest ill-formed prefix (the maximal
// subpart that one U+FFFD replaces).
std::size_t sequence(std::string_view s, std::size_t at, std::size_t& maximal)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    maximal = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 are no leads, as they could only start overlong forms. The narrower second-byte
    // ranges below shut out overlong forms after E0 and F0, surrogates after ED, and values above
    // U+10FFFF after F4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size())
            return 0;
        const std::uint8_t b = byte(at + i);
        const std::uint8_t lo = i == 1 ? low : 0x80;
        const std::uint8_t hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return 0;
        // For E2 82 41 this reaches 2 before 41 fails, so one replacement covers E2 82 and 41 is
        // read again as a letter.
        maximal = i + 1;
    }
    return length;
}

} // namespace

std::string wellFormed(std::string_view bytes)
{
    std::string out;
    std::size_t at = 0;
    std::size_t clean = 0; // bytes[clean, at) are well-formed and not copied yet
    while (at < bytes.size()) {
        std::size_t maximal = 0;
        const std::size_t n = sequence(bytes, at, maximal);
        if (n > 0) {
            at += n;
            continue;
        }
        out.append(bytes.substr(clean, at - clean));
        out.append(replacement);
        at += maximal;
        clean = at;
    }
    // Each replacement moves clean forward by at least one byte, so zero means nothing was
    // replaced, empty input included.
    if (clean == 0)
        return std::string(bytes);
    out.append(bytes.substr(clean));
    return out;
}

std::optional<std::string> optionalWellFormed(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return wellFormed(*bytes);
}

} // namespace pelk::PortableText
