/*
 * Provides hexadecimal and big-endian conversions, and the wiping and comparison behind
 * SecretBytes. The big-endian writers append to a buffer, while the readers take a bare pointer
 * and trust the caller for its length. SecretBytes clears its old contents whenever they are
 * replaced or destroyed.
 */
#include "core/Platform/Bytes.h"

#include <openssl/crypto.h>

namespace pelk {

std::string hexEncode(ByteView bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0f]);
    }
    return out;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes into a local buffer and assigns `out` at the end, so `out` keeps its old value on
// failure. Empty input succeeds and empties it.
bool hexDecode(std::string_view hex, Bytes& out)
{
    if (hex.size() % 2 != 0)
        return false;
    Bytes result;
    result.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigitValue(hex[i]);
        int lo = hexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        result.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
    }
    out = std::move(result);
    return true;
}

void appendBigEndian64(Bytes& out, std::uint64_t value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The caller must supply eight readable bytes at `p`; no alignment is needed, since they are read
// singly.
std::uint64_t readBigEndian64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t readBigEndian32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | p[i];
    return v;
}

void secureWipe(void* data, std::size_t size)
{
    if (data && size)
        OPENSSL_cleanse(data, size);
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        // Must precede the assignment, which may free the old buffer or leave old bytes behind a
        // shorter new value.
        secureWipe(m_bytes.data(), m_bytes.size());
        m_bytes = other.m_bytes;
    }
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        secureWipe(m_bytes.data(), m_bytes.size());
        m_bytes = std::move(other.m_bytes);
        // A moved-from vector has an unspecified value, so it is emptied explicitly.
        other.m_bytes.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() { secureWipe(m_bytes.data(), m_bytes.size()); }

bool operator==(const SecretBytes& a, const SecretBytes& b)
{
    // Sizes are compared first because CRYPTO_memcmp reads the same count from both sides. A
    // difference in length therefore shows at once; only the contents are compared in constant
    // time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace pelk
