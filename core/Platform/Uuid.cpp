#include "core/Platform/Uuid.h"

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"

namespace pelk {

Uuid Uuid::random()
{
    std::array<std::uint8_t, 16> b{};
    Crypto::fillRandom(b.data(), b.size());
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexDigitValue(text[i]);
        int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        b[out++] = static_cast<std::uint8_t>((hi << 4) | lo);
        i += 2;
    }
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
