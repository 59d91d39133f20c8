#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// A 128-bit identifier. Text is the standard 8-4-4-4-12 form: upper-case by
// default, lower-case where a file or register asks for it; parsing accepts
// either case but nothing else (no braces, no missing dashes).
class Uuid {
public:
    Uuid() = default; // the nil UUID
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) { }

    static Uuid random(); // version 4
    // `count` version-4 identifiers from one draw of the random source, for
    // callers that make many at once (each draw costs a system call).
    static std::vector<Uuid> random(std::size_t count);
    static std::optional<Uuid> parse(std::string_view text);

    std::string upper() const;
    std::string lower() const;
    std::string toString() const { return upper(); }

    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool isNil() const;

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace pelk

template <> struct std::hash<pelk::Uuid> {
    std::size_t operator()(const pelk::Uuid& u) const noexcept
    {
        std::size_t h = 0;
        for (auto b : u.bytes())
            h = h * 131 + b;
        return h;
    }
};
