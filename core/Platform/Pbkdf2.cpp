/*
 * Derives keys by PBKDF2 with HMAC-SHA256 or HMAC-SHA512. The padded password is absorbed once
 * into two saved hash states, and each round after a block's first costs two bare block transforms
 * from them. `deriveByDigest` picks the template instance for the digest and leaves other digests
 * and unusual arguments to OpenSSL. The C entry point asks `DerivationAhead` for the result before
 * it has one computed.
 */
#include "core/Platform/Pbkdf2.h"

#include "core/Platform/DerivationAhead.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The digests' own block functions are OpenSSL's low-level interface, which
// OpenSSL 3 marks deprecated but keeps. Silenced here alone, whatever source
// of the unit included OpenSSL first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct Sha256 {
    using Context = SHA256_CTX;
    static constexpr std::size_t blockBytes = SHA256_CBLOCK;
    static constexpr std::size_t digestBytes = SHA256_DIGEST_LENGTH;
    static void init(Context* c) { SHA256_Init(c); }
    static void update(Context* c, const unsigned char* data, std::size_t size) { SHA256_Update(c, data, size); }
    static void final(unsigned char* out, Context* c) { SHA256_Final(out, c); }
    static void digest(const unsigned char* data, std::size_t size, unsigned char* out) { SHA256(data, size, out); }
    static void transform(Context* c, const unsigned char* block) { SHA256_Transform(c, block); }
    using Word = SHA_LONG;
    // The chaining words alone, which `half` copies and reads without going through the digest's
    // update and final.
    static Word* state(Context* c) { return c->h; }
    // Bytes the padding reserves for the message length: a 64-bit count in SHA-256, a 128-bit one
    // in SHA-512.
    static constexpr std::size_t lengthBytes = 8;
};

struct Sha512 {
    using Context = SHA512_CTX;
    static constexpr std::size_t blockBytes = SHA512_CBLOCK;
    static constexpr std::size_t digestBytes = SHA512_DIGEST_LENGTH;
    static void init(Context* c) { SHA512_Init(c); }
    static void update(Context* c, const unsigned char* data, std::size_t size) { SHA512_Update(c, data, size); }
    static void final(unsigned char* out, Context* c) { SHA512_Final(out, c); }
    static void digest(const unsigned char* data, std::size_t size, unsigned char* out) { SHA512(data, size, out); }
    static void transform(Context* c, const unsigned char* block) { SHA512_Transform(c, block); }
    using Word = SHA_LONG64;
    static Word* state(Context* c) { return c->h; }
    static constexpr std::size_t lengthBytes = 16;
};
#pragma GCC diagnostic pop

// PBKDF2 for one password: the constructor keys the states, then `derive` may run for a salt. The
// working buffers are members, so one thread at a time may use an object.
template <typename Hash> class Pbkdf2 {
    // SHA-256 needs 32 + 1 + 8 = 41 of 64 bytes and SHA-512 64 + 1 + 16 = 81 of 128, so a round's
    // message fits a single transform.
    static_assert(Hash::digestBytes + 1 + Hash::lengthBytes <= Hash::blockBytes,
                  "a digest and its padding fill a block");

public:
    Pbkdf2(const char* pass, std::size_t passBytes)
    {
        // HMAC's key is one whole block: a shorter password keeps the zeros after it, one of
        // exactly a block is copied as it is, and a longer one is replaced by its digest.
        std::array<unsigned char, Hash::blockBytes> key{};
        if (passBytes > key.size())
            Hash::digest(reinterpret_cast<const unsigned char*>(pass), passBytes, key.data());
        else if (passBytes > 0)
            std::memcpy(key.data(), pass, passBytes);
        std::array<unsigned char, Hash::blockBytes> pad;
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = key[i] ^ 0x36;
        // The pad is exactly one block, so it is compressed at once and nothing stays buffered in
        // the context. `half` depends on this when it takes over the chaining words alone.
        Hash::init(&m_inner);
        Hash::update(&m_inner, pad.data(), pad.size());
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = key[i] ^ 0x5c;
        Hash::init(&m_outer);
        Hash::update(&m_outer, pad.data(), pad.size());
        // A plain memset of arrays about to go out of scope could be optimised away; this call is
        // not.
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(pad.data(), pad.size());
        // A round's message, inner and outer, is one digest after a block
        // of key pad: its padding and length in bits stand still.
        m_block[Hash::digestBytes] = 0x80;
        // For SHA-256 8 * (64 + 32) = 768, stored as 03 00 at the block's end; for SHA-512 8 *
        // (128 + 64) = 1536, stored as 06 00. The loop writes the low byte last, and the upper
        // half of SHA-512's 16-byte length stays zero from the member's initialiser.
        const std::uint64_t bits = 8 * (Hash::blockBytes + Hash::digestBytes);
        for (std::size_t i = 0; i < 8; ++i)
            m_block[Hash::blockBytes - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }

    ~Pbkdf2()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
        OPENSSL_cleanse(&m_scratch, sizeof m_scratch);
        OPENSSL_cleanse(m_innerDigest.data(), m_innerDigest.size());
        OPENSSL_cleanse(m_u.data(), m_u.size());
        OPENSSL_cleanse(m_t.data(), m_t.size());
        OPENSSL_cleanse(m_block.data(), m_block.size());
    }

    Pbkdf2(const Pbkdf2&) = delete;
    Pbkdf2& operator=(const Pbkdf2&) = delete;

    void derive(const unsigned char* salt, std::size_t saltBytes, int rounds, unsigned char* out, std::size_t outBytes)
    {
        // Output blocks are numbered from 1, and the number follows the salt as four big-endian
        // bytes, so each block gets a different first message.
        for (std::uint32_t block = 1; outBytes > 0; ++block) {
            const unsigned char index[4] = {static_cast<unsigned char>(block >> 24),
                                            static_cast<unsigned char>(block >> 16),
                                            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
            hmac(salt, saltBytes, index, sizeof index);
            // `m_t` gathers the XOR of all rounds while `m_u` holds the latest one, which is the
            // next round's input.
            m_t = m_u;
            // Starts at 1 because the HMAC over the salt was the first round; with `rounds` 1 the
            // loop does not run.
            for (int round = 1; round < rounds; ++round) {
                hmacOfDigest();
                for (std::size_t i = 0; i < m_t.size(); ++i)
                    m_t[i] ^= m_u[i];
            }
            // The last block may be cut short: 48 bytes under SHA-256 take 32 from block 1 and 16
            // from block 2.
            const std::size_t take = std::min(outBytes, m_t.size());
            std::memcpy(out, m_t.data(), take);
            out += take;
            outBytes -= take;
        }
    }

private:
    // m_u = HMAC(in ‖ more): the inner state absorbs the input, the outer
    // the inner digest.
    void hmac(const unsigned char* in, std::size_t inBytes, const unsigned char* more, std::size_t moreBytes)
    {
        // Works on a copy, so the keyed state serves the next call unchanged.
        m_scratch = m_inner;
        Hash::update(&m_scratch, in, inBytes);
        if (moreBytes > 0)
            Hash::update(&m_scratch, more, moreBytes);
        Hash::final(m_innerDigest.data(), &m_scratch);
        m_scratch = m_outer;
        Hash::update(&m_scratch, m_innerDigest.data(), m_innerDigest.size());
        Hash::final(m_u.data(), &m_scratch);
    }

    // m_u = HMAC(m_u), a block function call for each half: the rounds'
    // whole cost, where the digests' update and final added a sixth.
    void hmacOfDigest()
    {
        // Overwrites just the digest at the front; the 0x80 byte, the zeros and the length behind
        // it stay as the constructor laid them.
        std::memcpy(m_block.data(), m_u.data(), m_u.size());
        // The order matters: the inner half leaves its digest in `m_block`, already padded as the
        // outer half's message.
        half(m_inner);
        half(m_outer);
        std::memcpy(m_u.data(), m_block.data(), m_u.size());
    }

    // The digest of the message in m_block from `keyed`, written over the
    // message.
    void half(typename Hash::Context& keyed)
    {
        using Word = typename Hash::Word;
        // The context's byte count and buffer are left alone, since a transform uses neither.
        std::memcpy(Hash::state(&m_scratch), Hash::state(&keyed), Hash::digestBytes);
        Hash::transform(&m_scratch, m_block.data());
        const Word* state = Hash::state(&m_scratch);
        unsigned char* out = m_block.data();
        for (std::size_t w = 0; w < Hash::digestBytes / sizeof(Word); ++w) {
            // Digests are big-endian whatever the machine: a 32-bit word 0x01020304 goes out as 01
            // 02 03 04.
            const Word word = state[w];
            for (std::size_t b = 0; b < sizeof(Word); ++b)
                *out++ = static_cast<unsigned char>(word >> (8 * (sizeof(Word) - 1 - b)));
        }
    }

    // `m_inner` and `m_outer` stay fixed once the constructor has keyed them; `m_scratch` is
    // overwritten by each HMAC.
    typename Hash::Context m_inner{}, m_outer{}, m_scratch{};
    std::array<unsigned char, Hash::digestBytes> m_innerDigest{}, m_u{}, m_t{};
    std::array<unsigned char, Hash::blockBytes> m_block{};
};

// Expects arguments already checked by `deriveByDigest`: a negative length would become a huge
// size in these casts. The key states are wiped when `kdf` leaves scope.
template <typename Hash>
int derive(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen,
           unsigned char* out)
{
    Pbkdf2<Hash> kdf(pass, static_cast<std::size_t>(passlen));
    kdf.derive(salt, static_cast<std::size_t>(saltlen), iter, out, static_cast<std::size_t>(keylen));
    return 1;
}

int deriveByDigest(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                   const evp_md_st* digest, int keylen, unsigned char* out)
{
    // A null password or salt passes if its length is 0. Whatever fails here goes to OpenSSL with
    // its arguments unchanged, such as a `passlen` of -1, which OpenSSL reads as a null-terminated
    // password.
    const bool usual = digest != nullptr && iter >= 1 && keylen >= 1 && passlen >= 0 && saltlen >= 0
                       && (pass != nullptr || passlen == 0) && (salt != nullptr || saltlen == 0) && out != nullptr;
    const int type = digest != nullptr ? EVP_MD_get_type(digest) : NID_undef;
    if (usual && type == NID_sha256)
        return derive<Sha256>(pass, passlen, salt, saltlen, iter, keylen, out);
    if (usual && type == NID_sha512)
        return derive<Sha512>(pass, passlen, salt, saltlen, iter, keylen, out);
    return PKCS5_PBKDF2_HMAC(pass, passlen, salt, saltlen, iter, digest, keylen, out);
}

} // namespace

// Outside the anonymous namespace only this forwarder: in a unity unit the
// body of a function of pelk would find pelk's own digest types first.
int pelk::computePbkdf2(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                        const evp_md_st* digest, int keylen, unsigned char* out)
{
    return deriveByDigest(pass, passlen, salt, saltlen, iter, digest, keylen, out);
}

extern "C" int pelk_pbkdf2_hmac(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                const evp_md_st* digest, int keylen, unsigned char* out)
{
    const int type = digest != nullptr ? EVP_MD_get_type(digest) : NID_undef;
    // Other digests skip the lookup, which is told SHA-256 or SHA-512 and nothing else. When
    // `take` declines, the same arguments go on to the derivation below.
    if ((type == NID_sha256 || type == NID_sha512)
        && pelk::DerivationAhead::take(pass, passlen, salt, saltlen, iter,
                                       type == NID_sha256 ? pelk::DerivationAhead::Digest::sha256
                                                          : pelk::DerivationAhead::Digest::sha512,
                                       keylen, out))
        return 1;
    return pelk_pbkdf2_derive(pass, passlen, salt, saltlen, iter, digest, keylen, out);
}
