/*
 * Derives the nonce and additional data for a numbered chunk and seals or opens it with AES-GCM,
 * the tag stored behind the ciphertext. A caller working through a stream makes one AesGcm, then
 * calls nonce, aad and sealInto or openInto per chunk. The seal and open variants create a cipher
 * for a single chunk and allocate the output.
 */
#include "core/Platform/ChunkedAEAD.h"

#include <cstring>

namespace pelk {

std::string ChunkedBlobError::description() const
{
    switch (code) {
    case Code::invalid:
        return "the attachment blob is damaged or uses an unsupported format";
    case Code::tooLarge:
        // The limit's value selects the wording; another limit is shown in whole MiB, so 67108864
        // >> 20 prints 64.
        if (limit == attachmentLimit)
            return "each attachment is limited to 4 GiB";
        return "an attachment read whole is limited to " + std::to_string(limit >> 20) + " MiB";
    }
    return "attachment blob error";
}

namespace ChunkedAEAD {

GcmNonce nonce(std::uint64_t index)
{
    GcmNonce n{};
    // Bytes 4 to 11 hold the index in big-endian order and the first four stay zero. Equal indexes
    // give equal nonces, so two streams must not be sealed under one key.
    for (int i = 0; i < 8; ++i)
        n[4 + i] = static_cast<std::uint8_t>(index >> (8 * (7 - i)));
    return n;
}

Bytes aad(ByteView prefix, std::uint64_t index, bool final)
{
    Bytes out(prefix.begin(), prefix.end());
    appendBigEndian64(out, index);
    out.push_back(final ? 0x01 : 0x00);
    return out;
}

Status sealInto(AesGcm& cipher, ByteView plaintext, const GcmNonce& n, ByteView additional, std::uint8_t* out)
{
    GcmTag tag{};
    PELK_TRY(cipher.seal(n, additional, plaintext, out, tag));
    // `out` needs room for the plaintext plus the tag.
    std::memcpy(out + plaintext.size(), tag.data(), tag.size());
    return success();
}

Status openInto(AesGcm& cipher, ByteView sealed, const GcmNonce& n, ByteView additional, std::uint8_t* out)
{
    // Must come before the subtraction, which would wrap around for a shorter input.
    if (sealed.size() < Crypto::tagSize)
        return ChunkedBlobError::invalid();
    const std::size_t bodySize = sealed.size() - Crypto::tagSize;
    GcmTag tag{};
    std::memcpy(tag.data(), sealed.data() + bodySize, tag.size());
    return cipher.open(n, additional, sealed.first(bodySize), tag, out);
}

Result<Bytes> seal(ByteView plaintext, ByteView key, const GcmNonce& n, ByteView additional)
{
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    Bytes out(plaintext.size() + Crypto::tagSize);
    PELK_TRY(sealInto(cipher, plaintext, n, additional, out.data()));
    return out;
}

Result<Bytes> open(ByteView sealed, ByteView key, const GcmNonce& n, ByteView additional)
{
    // Checked here as well as in openInto, because the size of `out` is computed first.
    if (sealed.size() < Crypto::tagSize)
        return ChunkedBlobError::invalid();
    PELK_TRY_ASSIGN(AesGcm cipher, AesGcm::create(key));
    Bytes out(sealed.size() - Crypto::tagSize);
    PELK_TRY(openInto(cipher, sealed, n, additional, out.data()));
    return out;
}

} // namespace ChunkedAEAD

} // namespace pelk
