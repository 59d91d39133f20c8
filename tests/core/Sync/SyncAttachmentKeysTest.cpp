/*
 * Checks that an attachment's content key can be moved from the local wrapping key to a group's
 * key and back, and that the sealed form opens only for the same attachment and group. Each test
 * makes a SyncContentKeys from a wrapping key and group keys, then compares opened keys or the
 * kind of error.
 */
#include "core/Sync/SyncAttachmentKeys.h"

#include "core/Platform/Crypto.h"

#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

namespace syncAttachmentKeysTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Several SyncContentKeys made from one Keys share the wrapping key, so the group is their only
// difference. The callback returns a fixed digest that the first test expects from blobDigest.
struct Keys {
    SecretBytes wrapping = Crypto::randomKey().value();
    SyncContentKeys with(const SyncKeys& group) const
    {
        return SyncContentKeys(wrapping, group, [](const Uuid&) -> Result<Bytes> { return Bytes(32, 5); });
    }
};

TEST(SyncAttachmentKeysTest, RoundTripGivesTheSameContentKeyInAFreshBox)
{
    Keys k;
    const SyncContentKeys keys = k.with(keysOf(fixedGroupKey()));
    const Bytes contentKey = Crypto::randomBytes(32).value();
    const Bytes wrapped = Crypto::seal(k.wrapping, contentKey).value();
    const Uuid id = Uuid::random();
    const Bytes sealed = keys.exportKey(wrapped, id).value();
    // The box is 60 bytes: the 32-byte content key and 28 bytes added by sealing.
    EXPECT_EQ(sealed.size(), 12u + 32u + 16u);
    // Bound to the label and the UUID's bytes.
    EXPECT_EQ(Crypto::open(keysOf(fixedGroupKey()).attachment(), sealed, SyncContentKeys::binding(id)).value(),
              contentKey);
    const Bytes back = keys.importKey(sealed, id).value();
    // Import seals the key anew, so the wrapped bytes differ even though both boxes open to the
    // same content key.
    EXPECT_NE(back, wrapped);
    EXPECT_EQ(Crypto::open(k.wrapping, back).value(), contentKey);
    EXPECT_EQ(keys.blobDigest(id).value(), Bytes(32, 5));
}

TEST(SyncAttachmentKeysTest, AnotherAttachmentOrGroupDoesNotOpen)
{
    Keys k;
    const SyncContentKeys keys = k.with(keysOf(fixedGroupKey()));
    SecretBytes otherGroupKey(32);
    otherGroupKey.data()[0] = 1;
    const SyncContentKeys other = k.with(keysOf(otherGroupKey));
    const Uuid id = Uuid::random();
    const Bytes sealed = keys.exportKey(Crypto::seal(k.wrapping, Bytes(32, 1)).value(), id).value();
    // The first case changes only the id and the second only the group key. Either must fail
    // authentication.
    for (const auto& [name, result] : {std::pair{"other attachment", keys.importKey(sealed, Uuid::random())},
                                       std::pair{"other group", other.importKey(sealed, id)}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is<CryptoError>(CryptoError::Code::authenticationFailure));
    }
}

TEST(SyncAttachmentKeysTest, ShortBoxesFailBeforeAnyKeyIsUsed)
{
    // With an empty (unusable) key, only a size check can fail first.
    const SyncContentKeys keys(SecretBytes(), keysOf(fixedGroupKey()), {});
    // One byte less than the 12 + 16 that sealing adds, so it could not hold even an empty
    // content.
    const Bytes box(27, 0);
    for (const auto& result : {keys.exportKey(box, Uuid::random()), keys.importKey(box, Uuid::random())}) {
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is<CryptoError>(CryptoError::Code::incorrectParameterSize));
    }
}

} // namespace

} // namespace syncAttachmentKeysTest
