#include "core/Platform/PageCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pelk::test::pageCryptoTest {
namespace {

using Buffer = std::vector<unsigned char>;

Buffer pattern(std::size_t size, unsigned char seed)
{
    Buffer bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 13 + (i >> 8));
    return bytes;
}

struct StateDeleter {
    void operator()(pelk_page_crypto* state) const { pelk_page_crypto_free(state); }
};
using State = std::unique_ptr<pelk_page_crypto, StateDeleter>;

// OpenSSL's one-shot answers, as SQLCipher's own provider computes them.
Buffer oneShotHmac(const Buffer& key, const Buffer& in, const Buffer& more)
{
    Buffer joined = in;
    joined.insert(joined.end(), more.begin(), more.end());
    Buffer out(64);
    unsigned int size = 0;
    HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()), joined.data(), joined.size(), out.data(), &size);
    out.resize(size);
    return out;
}

Buffer oneShotCipher(bool encrypt, const Buffer& key, const Buffer& iv, const Buffer& in)
{
    Buffer out(in.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    EXPECT_EQ(EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0), 1);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(EVP_CipherUpdate(context, out.data(), &written, in.data(), static_cast<int>(in.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(context, out.data() + written, &last), 1);
    EVP_CIPHER_CTX_free(context);
    return out;
}

struct Step {
    int key;      // which of three keys
    bool encrypt; // for the cipher
    std::size_t bytes;
};

// One state through a codec's life: pages of both directions and sizes
// under a key, then a second (a rekey's write key) interleaved with the
// first, then a third that pushes one of them out, then the first again.
// Every answer must be the one-shot one: a key kept past its change, an IV
// not restarting the chain or a direction's key schedule reused for the
// other would each show here.
TEST(PageCryptoTest, EveryPageMatchesTheOneShotCalls)
{
    State state(pelk_page_crypto_new());
    ASSERT_TRUE(state);
    const Buffer keys[] = {pattern(32, 1), pattern(32, 2), pattern(32, 3)};
    const Step steps[] = {
        {0, false, 4016}, {0, false, 4000}, {0, true, 4016},  {0, false, 16},   {1, true, 4016},
        {0, false, 4016}, {1, true, 4016},  {0, true, 4000},  {2, false, 4016}, {1, true, 4016},
        {0, false, 4016}, {2, true, 32},    {0, false, 4016},
    };
    unsigned char seed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << (step.encrypt ? " encrypt " : " decrypt ")
                                        << step.bytes << " bytes, seed " << int(seed));
        const Buffer& key = keys[step.key];
        const Buffer in = pattern(step.bytes, ++seed);
        const Buffer iv = pattern(16, static_cast<unsigned char>(seed * 3));
        const Buffer pageNumber = {seed, 0, 0, 0};

        Buffer mac(64, 0xAA);
        ASSERT_EQ(pelk_page_crypto_hmac_sha512(state.get(), key.data(), static_cast<int>(key.size()), in.data(),
                                               static_cast<int>(in.size()), pageNumber.data(),
                                               static_cast<int>(pageNumber.size()), mac.data()),
                  1);
        EXPECT_EQ(mac, oneShotHmac(key, in, pageNumber));
        ASSERT_EQ(pelk_page_crypto_hmac_sha512(state.get(), key.data(), static_cast<int>(key.size()), in.data(),
                                               static_cast<int>(in.size()), nullptr, 0, mac.data()),
                  1);
        EXPECT_EQ(mac, oneShotHmac(key, in, {}));

        Buffer out(in.size(), 0x55);
        ASSERT_EQ(pelk_page_crypto_aes256_cbc(state.get(), step.encrypt ? 1 : 0, key.data(), iv.data(), in.data(),
                                              static_cast<int>(in.size()), out.data()),
                  1);
        EXPECT_EQ(out, oneShotCipher(step.encrypt, key, iv, in));
    }
}

TEST(PageCryptoTest, LeavesWhatItDoesNotHandleToTheCaller)
{
    State state(pelk_page_crypto_new());
    ASSERT_TRUE(state);
    const Buffer key = pattern(129, 4); // longer than a SHA-512 block
    const Buffer in = pattern(48, 5);
    const Buffer iv = pattern(16, 6);
    Buffer out(64);
    EXPECT_EQ(pelk_page_crypto_hmac_sha512(state.get(), key.data(), 129, in.data(), 48, nullptr, 0, out.data()), 0);
    EXPECT_EQ(pelk_page_crypto_hmac_sha512(nullptr, key.data(), 32, in.data(), 48, nullptr, 0, out.data()), 0);
    // Not whole blocks: without padding there is no answer.
    EXPECT_EQ(pelk_page_crypto_aes256_cbc(state.get(), 0, key.data(), iv.data(), in.data(), 40, out.data()), 0);
    EXPECT_EQ(pelk_page_crypto_aes256_cbc(nullptr, 0, key.data(), iv.data(), in.data(), 48, out.data()), 0);
}

} // namespace
} // namespace pelk::test::pageCryptoTest
