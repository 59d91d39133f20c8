/*
 * Checks how ChunkedAEAD ties a chunk to its place in a blob. The chunk index goes into both the
 * nonce and the additional data, which also carries a final flag, and opening has to repeat the
 * values used for sealing. The first test fixes the byte layouts; the second seals chunks and
 * checks which error each mismatch gives.
 */
#include "core/Platform/ChunkedAEAD.h"
#include "tests/doubles/TestSupport.h"

namespace chunkedAEADTest {

using namespace pelk;

TEST(ChunkedAEADTest, EncodesIntegersNoncesAndAdditionalData)
{
    EXPECT_EQ(hexEncode(ChunkedAEAD::integer<std::uint16_t>(2)), "0002");
    EXPECT_EQ(hexEncode(ChunkedAEAD::integer<std::int32_t>(1048576)), "00100000");
    EXPECT_EQ(hexEncode(ChunkedAEAD::integer<std::uint64_t>(1)), "0000000000000001");
    EXPECT_EQ(hexEncode(ChunkedAEAD::nonce(0)), std::string(24, '0'));
    EXPECT_EQ(hexEncode(ChunkedAEAD::nonce(258)), "000000000000000000000102");
    // An index past 32 bits carries into the fifth byte from the end; cut to 32 bits it would
    // repeat nonce 0.
    EXPECT_EQ(hexEncode(ChunkedAEAD::nonce(1ull << 32)), "000000000000000100000000");

    const Bytes prefix(32, 0xAB);
    Bytes aad = ChunkedAEAD::aad(prefix, 3, true);
    // 32 bytes of prefix, 8 of big-endian index and 1 of flag.
    ASSERT_EQ(aad.size(), 41u);
    EXPECT_EQ(hexEncode(ByteView(aad).subspan(32)), "000000000000000301");
    EXPECT_EQ(ChunkedAEAD::aad(prefix, 3, false).back(), 0x00);
}

TEST(ChunkedAEADTest, ChunksOpenOnlyAtTheirPositionAndFlag)
{
    const SecretBytes key = Crypto::randomKey().value();
    const Bytes prefix(32, 1);
    auto empty = ChunkedAEAD::seal({}, key, ChunkedAEAD::nonce(0), ChunkedAEAD::aad(prefix, 0, true));
    ASSERT_OK(empty);
    // An empty chunk is the 16-byte tag alone: the nonce is not stored, so the opener rebuilds it
    // from the index.
    EXPECT_EQ(empty->size(), 16u);
    auto opened = ChunkedAEAD::open(*empty, key, ChunkedAEAD::nonce(0), ChunkedAEAD::aad(prefix, 0, true));
    ASSERT_OK(opened);
    EXPECT_TRUE(opened->empty());

    auto sealed =
        ChunkedAEAD::seal(asBytes("chunk five"), key, ChunkedAEAD::nonce(5), ChunkedAEAD::aad(prefix, 5, false));
    ASSERT_OK(sealed);
    struct Case {
        const char* name;
        std::uint64_t nonceIndex, aadIndex;
        bool final;
    } cases[] = {{"final flag", 5, 5, true}, {"neighbour index", 6, 6, false}, {"aad index only", 5, 4, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ChunkedAEAD::open(*sealed, key, ChunkedAEAD::nonce(c.nonceIndex),
                                   ChunkedAEAD::aad(prefix, c.aadIndex, c.final));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().is<CryptoError>(CryptoError::Code::authenticationFailure));
    }
    // One byte less than a tag, so it fails as a malformed blob before authentication can be the
    // answer.
    auto tooShort = ChunkedAEAD::open(Bytes(15), key, ChunkedAEAD::nonce(0), {});
    ASSERT_FALSE(tooShort.ok());
    EXPECT_TRUE(tooShort.error().is<ChunkedBlobError>(ChunkedBlobError::Code::invalid));
    EXPECT_EQ(tooShort.error().description(), "the attachment blob is damaged or uses an unsupported format");
}

} // namespace chunkedAEADTest
