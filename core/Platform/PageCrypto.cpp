#include "core/Platform/PageCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Two keys of each kind: a codec reads under one key and writes under the
// same, except while a rekey or an export writes under a second.
constexpr std::size_t slotCount = 2;

// The digest's own block functions are OpenSSL's low-level interface, which
// OpenSSL 3 marks deprecated but keeps (as core/Platform/Pbkdf2.cpp uses it).
// Silenced here alone, whatever source of the unit included OpenSSL first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class KeyedHmac {
public:
    static constexpr std::size_t maxKeyBytes = SHA512_CBLOCK;

    bool holds(const unsigned char* key, std::size_t keyBytes) const
    {
        return m_keyBytes == keyBytes && m_valid && std::memcmp(m_key.data(), key, keyBytes) == 0;
    }

    void setKey(const unsigned char* key, std::size_t keyBytes)
    {
        std::array<unsigned char, SHA512_CBLOCK> block{};
        std::memcpy(block.data(), key, keyBytes);
        std::array<unsigned char, SHA512_CBLOCK> pad;
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = block[i] ^ 0x36;
        SHA512_Init(&m_inner);
        SHA512_Update(&m_inner, pad.data(), pad.size());
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = block[i] ^ 0x5c;
        SHA512_Init(&m_outer);
        SHA512_Update(&m_outer, pad.data(), pad.size());
        std::memcpy(m_key.data(), key, keyBytes);
        m_keyBytes = keyBytes;
        m_valid = true;
        OPENSSL_cleanse(block.data(), block.size());
        OPENSSL_cleanse(pad.data(), pad.size());
    }

    void mac(const unsigned char* in, std::size_t inBytes, const unsigned char* more, std::size_t moreBytes,
             unsigned char* out) const
    {
        SHA512_CTX scratch = m_inner;
        SHA512_Update(&scratch, in, inBytes);
        if (moreBytes > 0)
            SHA512_Update(&scratch, more, moreBytes);
        unsigned char inner[SHA512_DIGEST_LENGTH];
        SHA512_Final(inner, &scratch);
        scratch = m_outer;
        SHA512_Update(&scratch, inner, sizeof inner);
        SHA512_Final(out, &scratch);
        OPENSSL_cleanse(&scratch, sizeof scratch);
        OPENSSL_cleanse(inner, sizeof inner);
    }

    ~KeyedHmac()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
        OPENSSL_cleanse(m_key.data(), m_key.size());
    }

private:
    SHA512_CTX m_inner{}, m_outer{};
    std::array<unsigned char, maxKeyBytes> m_key{};
    std::size_t m_keyBytes = 0;
    bool m_valid = false;
};
#pragma GCC diagnostic pop

// A key expanded once per direction; each page only sets its IV.
class KeyedAes {
public:
    static constexpr std::size_t keyBytes = 32;

    bool holds(const unsigned char* key) const { return m_valid && std::memcmp(m_key.data(), key, keyBytes) == 0; }

    void setKey(const unsigned char* key)
    {
        release();
        std::memcpy(m_key.data(), key, keyBytes);
        m_valid = true;
    }

    // The context of a direction, keyed on first use; null on failure.
    EVP_CIPHER_CTX* context(bool encrypt)
    {
        EVP_CIPHER_CTX*& context = encrypt ? m_encrypt : m_decrypt;
        if (context)
            return context;
        EVP_CIPHER_CTX* made = EVP_CIPHER_CTX_new();
        if (!made)
            return nullptr;
        if (EVP_CipherInit_ex(made, EVP_aes_256_cbc(), nullptr, m_key.data(), nullptr, encrypt ? 1 : 0) != 1
            || EVP_CIPHER_CTX_set_padding(made, 0) != 1) {
            EVP_CIPHER_CTX_free(made);
            return nullptr;
        }
        context = made;
        return context;
    }

    ~KeyedAes()
    {
        release();
        OPENSSL_cleanse(m_key.data(), m_key.size());
    }

private:
    void release()
    {
        // Freeing a context wipes its expanded key.
        EVP_CIPHER_CTX_free(m_encrypt);
        EVP_CIPHER_CTX_free(m_decrypt);
        m_encrypt = nullptr;
        m_decrypt = nullptr;
        m_valid = false;
    }

    std::array<unsigned char, keyBytes> m_key{};
    EVP_CIPHER_CTX* m_encrypt = nullptr;
    EVP_CIPHER_CTX* m_decrypt = nullptr;
    bool m_valid = false;
};

// The slot holding the key, else the one used longest ago, given the key.
template <class Slot, class Holds, class SetKey>
Slot& slotFor(std::array<Slot, slotCount>& slots, std::size_t& lastUsed, Holds holds, SetKey setKey)
{
    for (std::size_t i = 0; i < slotCount; ++i) {
        if (holds(slots[i])) {
            lastUsed = i;
            return slots[i];
        }
    }
    lastUsed = (lastUsed + 1) % slotCount;
    setKey(slots[lastUsed]);
    return slots[lastUsed];
}

} // namespace

struct pelk_page_crypto {
    std::array<KeyedHmac, slotCount> hmacs;
    std::array<KeyedAes, slotCount> ciphers;
    std::size_t lastHmac = 0;
    std::size_t lastCipher = 0;
};

extern "C" pelk_page_crypto* pelk_page_crypto_new(void) { return new (std::nothrow) pelk_page_crypto(); }

extern "C" void pelk_page_crypto_free(pelk_page_crypto* state) { delete state; }

extern "C" int pelk_page_crypto_hmac_sha512(pelk_page_crypto* state, const unsigned char* key, int keyBytes,
                                            const unsigned char* in, int inBytes, const unsigned char* more,
                                            int moreBytes, unsigned char* out)
{
    // A key longer than a block would be hashed first: not SQLCipher's shape,
    // left to the caller's path.
    if (!state || !key || !in || !out || keyBytes < 0 || static_cast<std::size_t>(keyBytes) > KeyedHmac::maxKeyBytes
        || inBytes < 0 || moreBytes < 0 || (moreBytes > 0 && !more))
        return 0;
    const auto keySize = static_cast<std::size_t>(keyBytes);
    const KeyedHmac& hmac = slotFor(
        state->hmacs, state->lastHmac, [&](const KeyedHmac& slot) { return slot.holds(key, keySize); },
        [&](KeyedHmac& slot) { slot.setKey(key, keySize); });
    hmac.mac(in, static_cast<std::size_t>(inBytes), more, static_cast<std::size_t>(moreBytes), out);
    return 1;
}

extern "C" int pelk_page_crypto_aes256_cbc(pelk_page_crypto* state, int encrypt, const unsigned char* key,
                                           const unsigned char* iv, const unsigned char* in, int inBytes,
                                           unsigned char* out)
{
    if (!state || !key || !iv || !in || !out || inBytes < 0 || inBytes % 16 != 0)
        return 0;
    KeyedAes& aes = slotFor(
        state->ciphers, state->lastCipher, [&](const KeyedAes& slot) { return slot.holds(key); },
        [&](KeyedAes& slot) { slot.setKey(key); });
    EVP_CIPHER_CTX* context = aes.context(encrypt != 0);
    if (!context)
        return 0;
    // A null cipher and key keep the context's expanded key and padding;
    // the IV restarts the chain.
    int written = 0;
    int last = 0;
    if (EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, iv, encrypt != 0 ? 1 : 0) != 1
        || EVP_CipherUpdate(context, out, &written, in, inBytes) != 1
        || EVP_CipherFinal_ex(context, out + written, &last) != 1 || written + last != inBytes)
        return 0;
    return 1;
}
