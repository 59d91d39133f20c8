#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view asText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
inline Bytes toBytes(std::string_view text)
{
    ByteView v = asBytes(text);
    return Bytes(v.begin(), v.end());
}

// The value of one hexadecimal digit of either case, or -1.
int hexDigitValue(char c);

// Lower-case hexadecimal, two digits per byte.
std::string hexEncode(ByteView bytes);
// Accepts either case; false on odd length or a non-hex digit.
bool hexDecode(std::string_view hex, Bytes& out);

void appendBigEndian64(Bytes& out, std::uint64_t value);
void appendBigEndian32(Bytes& out, std::uint32_t value);
std::uint64_t readBigEndian64(const std::uint8_t* p);
std::uint32_t readBigEndian32(const std::uint8_t* p);

// Overwrites memory in a way the optimiser keeps.
void secureWipe(void* data, std::size_t size);

// A byte buffer for key material: wiped when it dies, compared in constant
// time, never printed.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size, 0) { }
    explicit SecretBytes(ByteView bytes) : m_bytes(bytes.begin(), bytes.end()) { }
    SecretBytes(const SecretBytes&) = default;
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    ByteView view() const { return {m_bytes.data(), m_bytes.size()}; }
    operator ByteView() const { return view(); } // NOLINT: keys pass where bytes are read
    Bytes copyBytes() const { return m_bytes; }

    friend bool operator==(const SecretBytes& a, const SecretBytes& b);

private:
    Bytes m_bytes;
};

} // namespace pelk
