#include "core/Platform/Crypto.h"
#include "tests/doubles/TestSupport.h"

using namespace pelk;

namespace {
Bytes hex(std::string_view h)
{
    Bytes out;
    EXPECT_TRUE(hexDecode(h, out));
    return out;
}
} // namespace

TEST(CryptoTest, DigestsMatchPublishedVectors)
{
    // FIPS 180-2 "abc"; RFC 4231 case 2; RFC 5869 case 1.
    EXPECT_EQ(hexEncode(Crypto::sha256(asBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexEncode(Crypto::hmacSha256(asBytes("Jefe"), asBytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    auto okm = Crypto::hkdfSha256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), hex("000102030405060708090a0b0c"),
                                  hex("f0f1f2f3f4f5f6f7f8f9"), 42);
    EXPECT_EQ(hexEncode(okm.view()), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");

    Sha256 streaming;
    streaming.update(asBytes("a"));
    streaming.update(asBytes("bc"));
    EXPECT_EQ(streaming.finish(), Crypto::sha256(asBytes("abc")));
}

// Empty input key material and empty info are valid HKDF input: a key read
// from a damaged store may be empty, and that must be an answer, not an abort.
TEST(CryptoTest, HkdfTakesEmptyKeyAndEmptyInfo)
{
    // RFC 5869 case 3: no salt, no info.
    auto noInfo = Crypto::hkdfSha256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), {}, {}, 42);
    EXPECT_EQ(hexEncode(noInfo.view()),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    auto noKey = Crypto::hkdfSha256({}, {}, asBytes("pelk snapshot v1"), 32);
    EXPECT_EQ(hexEncode(noKey.view()), "020122853572a61bcdb1c29d683b72a9705a59b8e10dcc74e482f732bddf3999");
}

TEST(CryptoTest, Pbkdf2MatchesPublishedVector)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1, 64).
    auto key = Crypto::pbkdf2Sha256("passwd", asBytes("salt"), 1, 64);
    ASSERT_OK(key);
    EXPECT_EQ(hexEncode(key->view()).substr(0, 32), "55ac046e56e3089fec1691c22544b605");
    EXPECT_FALSE(Crypto::pbkdf2Sha256("p", asBytes("s"), 0, 32).ok());
}

TEST(CryptoTest, SealOpensOnlyWithSameKeyAndAad)
{
    const SecretBytes key = Crypto::randomKey();
    auto sealed = Crypto::seal(key, asBytes("secret"), asBytes("label"));
    ASSERT_OK(sealed);
    EXPECT_EQ(sealed->size(), 12u + 6u + 16u);

    auto opened = Crypto::open(key, *sealed, asBytes("label"));
    ASSERT_OK(opened);
    EXPECT_EQ(asText(*opened), "secret");

    struct Case {
        const char* name;
        Bytes box;
        SecretBytes key;
        std::string aad;
    };
    Bytes flipped = *sealed;
    flipped[14] ^= 1;
    const Case cases[] = {
        {"other aad", *sealed, key, "other"},
        {"other key", *sealed, Crypto::randomKey(), "label"},
        {"flipped bit", flipped, key, "label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Crypto::open(c.key, c.box, asBytes(c.aad));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is<CryptoError>(CryptoError::Code::authenticationFailure));
    }
    auto shortKey = Crypto::seal(Bytes(16, 1), asBytes("x"));
    ASSERT_FALSE(shortKey.ok());
    EXPECT_TRUE(shortKey.error().is<CryptoError>(CryptoError::Code::incorrectKeySize));
    EXPECT_FALSE(Crypto::open(key, Bytes(27, 0)).ok());
}
