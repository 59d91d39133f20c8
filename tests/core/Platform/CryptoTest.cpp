/*
 * Holds the Crypto functions to known answers and to their behaviour on bad input. Digests, key
 * derivation and AES-GCM are compared with published vectors as hex text, which pins the exact
 * bytes and so the compatibility of stored data. The other tests cover the edges: empty keys,
 * output lengths, zero rounds, wrong keys, and boxes that were altered or are too short. Failures
 * are expected as error values of a given code, so a caller can tell them apart.
 */
#include "core/Platform/Crypto.h"
#include "tests/doubles/TestSupport.h"

#include <algorithm>

namespace cryptoTest {

using namespace pelk;

namespace {
// A bad digit fails the running test through EXPECT_TRUE but does not stop it, since an ASSERT
// cannot be used in a function that returns a value.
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
    auto digest = Crypto::sha256(asBytes("abc"));
    ASSERT_OK(digest);
    EXPECT_EQ(hexEncode(*digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    auto mac = Crypto::hmacSha256(asBytes("Jefe"), asBytes("what do ya want for nothing?"));
    ASSERT_OK(mac);
    EXPECT_EQ(hexEncode(*mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    auto okm = Crypto::hkdfSha256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
                                  hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42);
    ASSERT_OK(okm);
    EXPECT_EQ(hexEncode(okm->view()),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");

    // Finishing starts the next stream afresh.
    Sha256 streaming;
    // The second round hashes the same text with the same object, so state left over from the
    // first would change its digest. Splitting "abc" into "a" and "bc" also shows that chunk
    // borders do not matter.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        streaming.update(asBytes("a"));
        streaming.update(asBytes("bc"));
        auto streamed = streaming.finish();
        ASSERT_OK(streamed);
        EXPECT_EQ(*streamed, *digest);
    }
}

// Empty input key material and empty info are valid HKDF input: a key read
// from a damaged store may be empty, and that must be an answer, not an abort.
TEST(CryptoTest, HkdfTakesEmptyKeyAndEmptyInfo)
{
    // RFC 5869 case 3: no salt, no info.
    auto noInfo = Crypto::hkdfSha256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), {}, {}, 42);
    ASSERT_OK(noInfo);
    EXPECT_EQ(hexEncode(noInfo->view()),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    auto noKey = Crypto::hkdfSha256({}, {}, asBytes("pelk snapshot v1"), 32);
    ASSERT_OK(noKey);
    EXPECT_EQ(hexEncode(noKey->view()), "020122853572a61bcdb1c29d683b72a9705a59b8e10dcc74e482f732bddf3999");
}

// HKDF gives at most 255 blocks of a digest (RFC 5869 2.3); a length it
// cannot give is an error, not an abort.
TEST(CryptoTest, HkdfLengthIsBoundedBy255Digests)
{
    // The bound is 255 * 32 = 8160 bytes: that length is given in full and 8161 is refused. A
    // length of 0 is refused too, so a caller never gets an empty key as a success.
    const struct {
        std::size_t length;
        bool accepted;
    } cases[] = {{1, true}, {255 * 32, true}, {255 * 32 + 1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        auto okm = Crypto::hkdfSha256(asBytes("key"), asBytes("salt"), asBytes("info"), c.length);
        if (c.accepted) {
            ASSERT_OK(okm);
            EXPECT_EQ(okm->size(), c.length);
        } else {
            ASSERT_FALSE(okm.ok());
            EXPECT_TRUE(okm.error().is<CryptoError>(CryptoError::Code::incorrectParameterSize));
        }
    }
}

TEST(CryptoTest, Pbkdf2MatchesPublishedVector)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1, 64).
    auto key = Crypto::pbkdf2Sha256("passwd", asBytes("salt"), 1, 64);
    ASSERT_OK(key);
    // The derived key has 64 bytes; the first 32 hex digits compare 16 of them.
    EXPECT_EQ(hexEncode(key->view()).substr(0, 32), "55ac046e56e3089fec1691c22544b605");
    // Zero rounds is an error, not a key derived without any work.
    EXPECT_FALSE(Crypto::pbkdf2Sha256("p", asBytes("s"), 0, 32).ok());
}

TEST(CryptoTest, SealMatchesPublishedVector)
{
    // McGrew and Viega, "The Galois/Counter Mode of Operation (GCM)", test
    // case 16: AES-256, 96-bit IV, 20 bytes of AAD.
    const Bytes key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const Bytes iv = hex("cafebabefacedbaddecaf888");
    // The plaintext is 60 bytes, three AES blocks and 12 bytes more, so the vector also covers a
    // partial last block.
    const Bytes plaintext = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    const Bytes aad = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const std::string ciphertext = "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                   "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662";
    const std::string tag = "76fc6ece0f4e1768cddf8853bb2d551b";

    // Passing the nonce makes the output repeatable and thus comparable with the vector. The copy
    // relies on the IV filling GcmNonce exactly, 12 bytes.
    GcmNonce nonce{};
    std::copy(iv.begin(), iv.end(), nonce.begin());
    auto sealed = Crypto::seal(key, plaintext, aad, nonce);
    ASSERT_OK(sealed);
    // The sealed box is nonce, ciphertext and tag in that order. Opening takes no nonce argument
    // because it reads it from the front of the box.
    EXPECT_EQ(hexEncode(*sealed), hexEncode(iv) + ciphertext + tag);

    auto opened = Crypto::open(key, *sealed, aad);
    ASSERT_OK(opened);
    EXPECT_EQ(*opened, plaintext);
}

TEST(CryptoTest, SealOpensOnlyWithSameKeyAndAad)
{
    const SecretBytes key = Crypto::randomKey().value();
    auto sealed = Crypto::seal(key, asBytes("secret"), asBytes("label"));
    ASSERT_OK(sealed);
    // 12 bytes of nonce, 6 of ciphertext and 16 of tag: a box is always 28 bytes longer than its
    // plaintext.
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
    // Byte 14 lies past the 12-byte nonce, in the third byte of the ciphertext, so the change hits
    // the encrypted text itself.
    flipped[14] ^= 1;
    const Case cases[] = {
        {"other aad", *sealed, key, "other"},
        {"other key", *sealed, Crypto::randomKey().value(), "label"},
        {"flipped bit", flipped, key, "label"},
    };
    // All three give the same error: a failed open does not tell whether the key, the label or the
    // box was wrong.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Crypto::open(c.key, c.box, asBytes(c.aad));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is<CryptoError>(CryptoError::Code::authenticationFailure));
    }
    auto shortKey = Crypto::seal(Bytes(16, 1), asBytes("x"));
    ASSERT_FALSE(shortKey.ok());
    EXPECT_TRUE(shortKey.error().is<CryptoError>(CryptoError::Code::incorrectKeySize));
    // 27 bytes is one short of a nonce and a tag, so no valid box can be this small.
    EXPECT_FALSE(Crypto::open(key, Bytes(27, 0)).ok());
}

} // namespace cryptoTest
