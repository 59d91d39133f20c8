#include "core/Platform/Pbkdf2.h"
#include "tests/doubles/DerivationMemo.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::test::pbkdf2Test {
namespace {

std::vector<unsigned char> pattern(std::size_t size, unsigned char seed)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

struct DerivationCase {
    std::size_t passBytes;
    std::size_t saltBytes;
    int rounds;
    int keyBytes;
};

// Every drawer's page key and every archive's password key depend on this
// matching OpenSSL bit for bit: a difference would make them unreadable.
TEST(Pbkdf2Test, MatchesOpenSslForEveryShapeOfInput)
{
    const DerivationCase cases[] = {
        {32, 16, 1, 32},    // one round
        {32, 16, 2, 32},    // SQLCipher's HMAC key: two rounds
        {32, 16, 1000, 32}, // the page key's shape
        {0, 16, 3, 32},     // empty passphrase
        {64, 16, 3, 32},    // one SHA-256 block
        {65, 16, 3, 32},    // over a SHA-256 block: hashed first there
        {128, 16, 3, 64},   // one SHA-512 block
        {129, 16, 3, 64},   // over a SHA-512 block
        {200, 0, 3, 65},    // no salt; a key just over one digest
        {32, 40, 5, 150},   // several output blocks
    };
    for (const EVP_MD* digest : {EVP_sha256(), EVP_sha512(), EVP_sha1()}) {
        for (const DerivationCase& c : cases) {
            SCOPED_TRACE(testing::Message() << EVP_MD_get0_name(digest) << ": pass " << c.passBytes << " salt "
                                            << c.saltBytes << " rounds " << c.rounds << " key " << c.keyBytes);
            const std::vector<unsigned char> pass = pattern(c.passBytes, 3);
            const std::vector<unsigned char> salt = pattern(c.saltBytes, 11);
            const char* passText = reinterpret_cast<const char*>(pass.data());
            std::vector<unsigned char> ours(static_cast<std::size_t>(c.keyBytes), 0xAA);
            std::vector<unsigned char> theirs(static_cast<std::size_t>(c.keyBytes), 0x55);
            ASSERT_EQ(pelk_pbkdf2_hmac(passText, static_cast<int>(pass.size()), salt.data(),
                                       static_cast<int>(salt.size()), c.rounds, digest, c.keyBytes, ours.data()),
                      1);
            ASSERT_EQ(PKCS5_PBKDF2_HMAC(passText, static_cast<int>(pass.size()), salt.data(),
                                        static_cast<int>(salt.size()), c.rounds, digest, c.keyBytes, theirs.data()),
                      1);
            EXPECT_EQ(ours, theirs);
        }
    }
}

TEST(Pbkdf2Test, UnusualParametersGetOpenSslsAnswer)
{
    const std::string pass = "passphrase";
    const unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A length of -1 is OpenSSL's "up to the terminating zero".
    unsigned char ours[32] = {}, theirs[32] = {1};
    ASSERT_EQ(pelk_pbkdf2_hmac(pass.c_str(), -1, salt, sizeof salt, 10, EVP_sha512(), 32, ours), 1);
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(pass.c_str(), -1, salt, sizeof salt, 10, EVP_sha512(), 32, theirs), 1);
    EXPECT_EQ(std::vector<unsigned char>(ours, ours + 32), std::vector<unsigned char>(theirs, theirs + 32));
    EXPECT_EQ(pelk_pbkdf2_hmac(pass.c_str(), 10, salt, sizeof salt, 0, EVP_sha256(), 32, ours),
              PKCS5_PBKDF2_HMAC(pass.c_str(), 10, salt, sizeof salt, 0, EVP_sha256(), 32, theirs));
}

// Test programs answer a stretching derivation they made before from memory
// (tests/doubles/DerivationMemo.cpp): asked again, and asked with each input
// changed in turn, the answer must still be OpenSSL's, or every drawer test
// would pass on a wrong key.
TEST(Pbkdf2Test, RepeatedDerivationsKeepOpenSslsAnswer)
{
    const std::vector<unsigned char> pass = pattern(32, 3);
    const struct {
        const char* name;
        std::size_t passBytes;
        std::size_t saltBytes;
        unsigned char saltSeed;
        int rounds;
        int keyBytes;
        const EVP_MD* digest;
    } cases[] = {
        {"first", 32, 16, 11, 10'000, 32, EVP_sha512()},
        {"again", 32, 16, 11, 10'000, 32, EVP_sha512()},
        {"shorter passphrase", 31, 16, 11, 10'000, 32, EVP_sha512()},
        {"other salt", 32, 16, 12, 10'000, 32, EVP_sha512()},
        {"shorter salt", 32, 15, 11, 10'000, 32, EVP_sha512()},
        {"one round more", 32, 16, 11, 10'001, 32, EVP_sha512()},
        {"longer key", 32, 16, 11, 10'000, 64, EVP_sha512()},
        {"other digest", 32, 16, 11, 10'000, 32, EVP_sha256()},
        {"first once more", 32, 16, 11, 10'000, 32, EVP_sha512()},
    };
    const long long answeredBefore = derivationsAnsweredFromMemo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> saltBytes = pattern(c.saltBytes, c.saltSeed);
        std::vector<unsigned char> ours(static_cast<std::size_t>(c.keyBytes), 0xAA);
        std::vector<unsigned char> theirs(static_cast<std::size_t>(c.keyBytes), 0x55);
        ASSERT_EQ(pelk_pbkdf2_hmac(reinterpret_cast<const char*>(pass.data()), static_cast<int>(c.passBytes),
                                   saltBytes.data(), static_cast<int>(saltBytes.size()), c.rounds, c.digest, c.keyBytes,
                                   ours.data()),
                  1);
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pass.data()), static_cast<int>(c.passBytes),
                                    saltBytes.data(), static_cast<int>(saltBytes.size()), c.rounds, c.digest,
                                    c.keyBytes, theirs.data()),
                  1);
        EXPECT_EQ(ours, theirs);
    }
    // The memo is really in front of the derivation ("again" and "first once
    // more" at least), or the tests would pay every drawer's rounds anew.
    EXPECT_GE(derivationsAnsweredFromMemo() - answeredBefore, 2);
}

} // namespace
} // namespace pelk::test::pbkdf2Test
