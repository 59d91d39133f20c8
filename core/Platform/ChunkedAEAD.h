#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <type_traits>

namespace pelk {

// The failures of chunk sealing and of the attachment blob file.
struct ChunkedBlobError final : ErrorInfo {
    enum class Code { invalid, tooLarge };
    static constexpr std::int64_t attachmentLimit = std::int64_t{4} << 30;
    Code code;
    std::int64_t limit = attachmentLimit; // tooLarge: the bound that applied, in bytes
    explicit ChunkedBlobError(Code c, std::int64_t l = attachmentLimit) : code(c), limit(l) { }
    static ChunkedBlobError invalid() { return ChunkedBlobError(Code::invalid); }
    // Past an attachment's own limit, or past `limit`, the bound of a read
    // that holds the whole plaintext in memory.
    static ChunkedBlobError tooLarge(std::int64_t limit = attachmentLimit)
    {
        return ChunkedBlobError(Code::tooLarge, limit);
    }
    std::string description() const override;
};

// Seals a long stream as independently authenticated 1 MiB chunks: the nonce
// follows from the chunk's index and the additional data binds each chunk to
// its stream (prefix), its position (index) and whether it ends the stream,
// so reordering, splicing and truncation all fail authentication.
namespace ChunkedAEAD {

constexpr std::int64_t chunkBytes = 1048576;

template <class T>
    requires std::is_integral_v<T>
Bytes integer(T value)
{
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(value);
    Bytes out(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(u >> (8 * (sizeof(T) - 1 - i)));
    return out;
}

GcmNonce nonce(std::uint64_t index);
Bytes aad(ByteView prefix, std::uint64_t index, bool final);

// Ciphertext followed by the 16-byte tag.
Result<Bytes> seal(ByteView plaintext, ByteView key, const GcmNonce& nonce, ByteView aad);
// ChunkedBlobError::invalid below 16 bytes; the cipher's authentication
// failure passes through unchanged.
Result<Bytes> open(ByteView sealed, ByteView key, const GcmNonce& nonce, ByteView aad);

// The same with a key schedule kept across the chunks of one stream.
Status sealInto(AesGcm& cipher, ByteView plaintext, const GcmNonce& nonce, ByteView aad, std::uint8_t* out);
Status openInto(AesGcm& cipher, ByteView sealed, const GcmNonce& nonce, ByteView aad, std::uint8_t* out);

} // namespace ChunkedAEAD

} // namespace pelk
