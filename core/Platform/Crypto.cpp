/*
 * Wraps OpenSSL's random source, SHA-256, HMAC, HKDF and AES-256-GCM, together with a PBKDF2
 * helper, in functions that report failure through Status or Result. Crypto::seal and Crypto::open
 * create an AesGcm for one message and pack nonce, ciphertext and tag into one buffer. AesGcm
 * itself keeps the key schedule across messages and leaves nonce and tag to its caller. Sha256
 * hashes a message fed in pieces and starts over after finish. A failed tag check has a code of
 * its own, so callers can tell it from other errors.
 */
#include "core/Platform/Crypto.h"

#include "core/Platform/Pbkdf2.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <tuple>

namespace pelk {

std::string CryptoError::description() const
{
    switch (code) {
    case Code::authenticationFailure:
        return "authentication failure";
    case Code::incorrectKeySize:
        return "incorrect key size";
    case Code::incorrectParameterSize:
        return "incorrect parameter size";
    case Code::underlyingCoreCryptoError:
        return "underlying crypto library error";
    }
    return "crypto error";
}

namespace {

CryptoError libraryFailure() { return CryptoError(CryptoError::Code::underlyingCoreCryptoError); }

// A size beyond INT_MAX becomes -1 instead of wrapping, which pbkdf2Sha256 tests for before it
// casts.
int toInt(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(n); }

// Owners for the library's fetched algorithms and their contexts.
template <auto release> struct Releasing {
    // The release function is a template argument, so the deleter stores nothing and the owner
    // needs no function pointer at run time.
    template <class T> void operator()(T* p) const { release(p); }
};
using Mac = std::unique_ptr<EVP_MAC, Releasing<EVP_MAC_free>>;
using MacContext = std::unique_ptr<EVP_MAC_CTX, Releasing<EVP_MAC_CTX_free>>;
using Kdf = std::unique_ptr<EVP_KDF, Releasing<EVP_KDF_free>>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, Releasing<EVP_KDF_CTX_free>>;

// The library refuses a parameter without data, which an empty span may
// carry; empty input is valid all the same.
const std::uint8_t noBytes = 0;
const std::uint8_t* bytesOf(ByteView v) { return v.empty() ? &noBytes : v.data(); }

// Takes the buffer by value, fills it and hands it back, for any type with data() and size(). On
// failure the buffer is dropped, so unfilled bytes are not mistaken for random ones.
template <class Buffer> Result<Buffer> filledRandom(Buffer buffer)
{
    PELK_TRY(Crypto::fillRandom(buffer.data(), buffer.size()));
    return buffer;
}

} // namespace

namespace Crypto {

Status fillRandom(std::uint8_t* out, std::size_t size)
{
    while (size > 0) {
        // RAND_bytes takes an int count, so large requests go in pieces of at most 1 MiB: 2.5 MiB
        // takes three calls. A failure in a later piece leaves the earlier ones written to `out`.
        const std::size_t chunk = std::min<std::size_t>(size, 1u << 20);
        if (RAND_bytes(out, static_cast<int>(chunk)) != 1)
            return libraryFailure();
        out += chunk;
        size -= chunk;
    }
    return success();
}

Result<Bytes> randomBytes(std::size_t size) { return filledRandom(Bytes(size)); }

Result<SecretBytes> randomKey(std::size_t size) { return filledRandom(SecretBytes(size)); }

Result<GcmNonce> randomNonce() { return filledRandom(GcmNonce{}); }

Result<Digest> sha256(ByteView data)
{
    Digest out{};
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != out.size())
        return libraryFailure();
    return out;
}

Result<Digest> hmacSha256(ByteView key, ByteView data)
{
    const Mac mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    // A failed fetch yields a null context, so the single test of `ctx` below covers both steps.
    const MacContext ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    // A writable array because the parameter constructor takes a non-const pointer; the length 0
    // passed with it makes the library measure the string. The parameters point into this array,
    // so it must outlive their use.
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    Digest out{};
    std::size_t len = 0;
    // Empty data skips the update, which gives the MAC of the empty message.
    if (!ctx || EVP_MAC_init(ctx.get(), bytesOf(key), key.size(), params) != 1
        || (!data.empty() && EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1)
        || EVP_MAC_final(ctx.get(), out.data(), &len, out.size()) != 1 || len != out.size())
        return libraryFailure();
    return out;
}

// With a 32-byte digest the longest output is 255 * 32 = 8160 bytes; a length of zero is refused
// too.
Result<SecretBytes> hkdfSha256(ByteView inputKey, ByteView salt, ByteView info, std::size_t length)
{
    // RFC 5869 2.3: at most 255 blocks of output.
    if (length == 0 || length > 255 * std::tuple_size_v<Digest>)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const KdfContext ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    char digestName[] = "SHA256";
    const auto octets = [](const char* name, ByteView v) {
        // The cast only satisfies the constructor's signature; the derivation reads these octets
        // and does not write them.
        return OSSL_PARAM_construct_octet_string(name, const_cast<std::uint8_t*>(bytesOf(v)), v.size());
    };
    // Room for digest, key, salt, info and the end marker. Without a salt the marker lands in the
    // fourth slot, so a new parameter needs a larger array.
    OSSL_PARAM params[5];
    int i = 0;
    params[i++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0);
    params[i++] = octets(OSSL_KDF_PARAM_KEY, inputKey);
    // An empty salt means "HashLen zero bytes" (RFC 5869 2.2), which is what
    // leaving the parameter out gives.
    if (!salt.empty())
        params[i++] = octets(OSSL_KDF_PARAM_SALT, salt);
    params[i++] = octets(OSSL_KDF_PARAM_INFO, info);
    params[i] = OSSL_PARAM_construct_end();
    SecretBytes out(length);
    if (!ctx || EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        return libraryFailure();
    return out;
}

Result<SecretBytes> pbkdf2Sha256(std::string_view password, ByteView salt, std::uint32_t rounds, std::size_t length)
{
    // These checks make the int casts below lossless. An empty password or salt passes, whereas
    // zero rounds or a zero length is refused.
    if (rounds == 0 || rounds > static_cast<std::uint32_t>(INT_MAX) || toInt(length) <= 0 || toInt(password.size()) < 0
        || toInt(salt.size()) < 0)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    SecretBytes out(length);
    if (pelk_pbkdf2_hmac(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                         static_cast<int>(rounds), EVP_sha256(), static_cast<int>(length), out.data())
        != 1)
        return libraryFailure();
    return out;
}

bool constantTimeEqual(ByteView a, ByteView b)
{
    // Different lengths return at once, so the length is not hidden. Two empty views are equal
    // without their pointers being touched.
    return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

Result<Bytes> seal(ByteView key, ByteView plaintext, ByteView aad, std::optional<GcmNonce> nonce)
{
    PELK_TRY_ASSIGN(AesGcm gcm, AesGcm::create(key));
    GcmNonce n{};
    // A caller that supplies the nonce must not repeat it under the same key, since GCM then loses
    // both secrecy and authenticity.
    if (nonce) {
        n = *nonce;
    } else {
        PELK_TRY_ASSIGN(n, randomNonce());
    }
    // The layout is nonce, ciphertext, tag, which open takes apart again: a 5-byte plaintext
    // becomes 12 + 5 + 16 = 33 bytes.
    Bytes out(nonceSize + plaintext.size() + tagSize);
    std::memcpy(out.data(), n.data(), nonceSize);
    GcmTag tag{};
    PELK_TRY(gcm.seal(n, aad, plaintext, out.data() + nonceSize, tag));
    std::memcpy(out.data() + nonceSize + plaintext.size(), tag.data(), tagSize);
    return out;
}

Result<Bytes> open(ByteView key, ByteView combined, ByteView aad)
{
    // Keeps the subtraction for `bodySize` from wrapping. An input of exactly this size is valid
    // and holds an empty plaintext.
    if (combined.size() < nonceSize + tagSize)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    PELK_TRY_ASSIGN(AesGcm gcm, AesGcm::create(key));
    GcmNonce n{};
    GcmTag tag{};
    std::memcpy(n.data(), combined.data(), nonceSize);
    const std::size_t bodySize = combined.size() - nonceSize - tagSize;
    std::memcpy(tag.data(), combined.data() + nonceSize + bodySize, tagSize);
    Bytes out(bodySize);
    PELK_TRY(gcm.open(n, aad, combined.subspan(nonceSize, bodySize), tag, out.data()));
    return out;
}

} // namespace Crypto

// `failed` stays set from the first error until the next start, so update can return nothing and
// finish reports the error.
struct Sha256::Private {
    EVP_MD_CTX* ctx = nullptr;
    bool failed = false;

    // Treats a context that could not be allocated as a failure, which spares update and finish a
    // null check.
    void start() { failed = !ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1; }
};

Sha256::Sha256() : d(std::make_unique<Private>())
{
    d->ctx = EVP_MD_CTX_new();
    d->start();
}

Sha256::~Sha256() { EVP_MD_CTX_free(d->ctx); }

void Sha256::update(ByteView data)
{
    // After an error further data is ignored, so finish cannot return the digest of a message with
    // a gap.
    if (!d->failed && !data.empty())
        d->failed = EVP_DigestUpdate(d->ctx, data.data(), data.size()) != 1;
}

Result<Digest> Sha256::finish()
{
    Digest out{};
    unsigned int len = 0;
    const bool finished = !d->failed && EVP_DigestFinal_ex(d->ctx, out.data(), &len) == 1 && len == out.size();
    // Restarts whether or not the digest succeeded, so the object can take a new message and an
    // earlier error does not carry over. `finished` is computed first because start overwrites
    // `failed`.
    d->start();
    if (!finished)
        return libraryFailure();
    return out;
}

// Separate contexts let sealing and opening alternate without replacing each other's key setup.
// Each call changes its context, so one object must not run the same operation on two threads at
// once. Freeing a null context is allowed, which covers a create that stopped halfway.
struct AesGcm::Private {
    EVP_CIPHER_CTX* encrypt = nullptr;
    EVP_CIPHER_CTX* decrypt = nullptr;
    ~Private()
    {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

AesGcm::AesGcm() : d(std::make_unique<Private>()) { }
// The moved-from object has no Private left, so it may only be destroyed or assigned to.
AesGcm::AesGcm(AesGcm&&) noexcept = default;
AesGcm& AesGcm::operator=(AesGcm&&) noexcept = default;
AesGcm::~AesGcm() = default;

Result<AesGcm> AesGcm::create(ByteView key)
{
    if (key.size() != Crypto::keySize)
        return CryptoError(CryptoError::Code::incorrectKeySize);
    // The key is loaded once without a nonce; seal and open then add just the nonce for each
    // message. An early return frees both contexts through `gcm`.
    AesGcm gcm;
    gcm.d->encrypt = EVP_CIPHER_CTX_new();
    gcm.d->decrypt = EVP_CIPHER_CTX_new();
    if (!gcm.d->encrypt || !gcm.d->decrypt
        || EVP_EncryptInit_ex(gcm.d->encrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1
        || EVP_DecryptInit_ex(gcm.d->decrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1)
        return libraryFailure();
    return gcm;
}

// Writes as many bytes to `ciphertext` as the plaintext has, and the tag separately. After a
// failure the output may be partly written and must be discarded.
Status AesGcm::seal(const GcmNonce& nonce, ByteView aad, ByteView plaintext, std::uint8_t* ciphertext, GcmTag& tag)
{
    EVP_CIPHER_CTX* ctx = d->encrypt;
    int len = 0;
    // Null cipher and key keep those set in create; the new nonce starts a fresh message.
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) != 1)
        return libraryFailure();
    // A null output marks the input as additional data, which has to go in before any plaintext.
    if (!aad.empty() && EVP_EncryptUpdate(ctx, nullptr, &len, aad.data(), toInt(aad.size())) != 1)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    std::size_t done = 0;
    while (done < plaintext.size()) {
        // The library takes an int length, so 2.5 GiB goes in steps of 1, 1 and 0.5 GiB. GCM
        // yields one byte per input byte, which lets `done` index both buffers.
        const std::size_t step = std::min<std::size_t>(plaintext.size() - done, 1u << 30);
        if (EVP_EncryptUpdate(ctx, ciphertext + done, &len, plaintext.data() + done, static_cast<int>(step)) != 1)
            return libraryFailure();
        done += step;
    }
    // The tag can be fetched only after the final call, which itself adds no ciphertext in GCM.
    if (EVP_EncryptFinal_ex(ctx, ciphertext + done, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1)
        return libraryFailure();
    return success();
}

// Plaintext reaches the buffer before the tag is checked, so the caller may use it only once
// success is returned.
Status AesGcm::open(const GcmNonce& nonce, ByteView aad, ByteView ciphertext, const GcmTag& tag,
                    std::uint8_t* plaintext)
{
    EVP_CIPHER_CTX* ctx = d->decrypt;
    int len = 0;
    if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) != 1)
        return libraryFailure();
    if (!aad.empty() && EVP_DecryptUpdate(ctx, nullptr, &len, aad.data(), toInt(aad.size())) != 1)
        return CryptoError(CryptoError::Code::incorrectParameterSize);
    std::size_t done = 0;
    while (done < ciphertext.size()) {
        const std::size_t step = std::min<std::size_t>(ciphertext.size() - done, 1u << 30);
        if (EVP_DecryptUpdate(ctx, plaintext + done, &len, ciphertext.data() + done, static_cast<int>(step)) != 1)
            return libraryFailure();
        done += step;
    }
    // The control call takes a non-const pointer, hence the copy. The expected tag must be set
    // before the final call, which does the comparison.
    GcmTag expected = tag;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()), expected.data()) != 1)
        return libraryFailure();
    if (EVP_DecryptFinal_ex(ctx, plaintext + done, &len) != 1) {
        // Nothing decrypted may be used when the tag fails.
        secureWipe(plaintext, ciphertext.size());
        return CryptoError(CryptoError::Code::authenticationFailure);
    }
    return success();
}

} // namespace pelk
