/*
 * Checks the keyring interface through a small map-backed implementation, and the texts and codes
 * of the store's errors. An absent key or size is an ok Result holding an empty optional, not an
 * error, so the tests look at the Result first and at the optional inside it second.
 */
#include "core/Attachments/AttachmentKeyring.h"
#include "tests/doubles/TestSupport.h"

#include <map>

namespace attachmentKeyringTest {

using namespace pelk;

namespace {

// A keyring that knows wrapped keys only, as a minimal conformer would.
class KeysOnly final : public AttachmentKeyring {
public:
    Result<std::optional<Bytes>> wrappedKey(const Uuid& id) override
    {
        auto it = keys.find(id);
        if (it == keys.end())
            return std::optional<Bytes>();
        return std::optional<Bytes>(it->second);
    }
    std::map<Uuid, Bytes> keys;
};

} // namespace

TEST(AttachmentKeyringTest, UnknownIdsAndUnimplementedSizesAnswerAbsent)
{
    KeysOnly keyring;
    const Uuid known = Uuid::random();
    keyring.keys[known] = Bytes{1, 2, 3};
    // attachmentByteSize is not overridden above, so through this reference the base class's own
    // version answers.
    AttachmentKeyring& asKeyring = keyring;

    auto key = asKeyring.wrappedKey(known);
    ASSERT_OK(key);
    EXPECT_EQ(*key, std::optional<Bytes>(Bytes{1, 2, 3}));

    auto missing = asKeyring.wrappedKey(Uuid::random());
    ASSERT_OK(missing);
    EXPECT_FALSE(missing->has_value());

    // A known and an unknown id get the same answer: having a recorded key does not imply having a
    // size.
    for (const Uuid& id : {known, Uuid::random()}) {
        auto size = asKeyring.attachmentByteSize(id);
        ASSERT_OK(size);
        EXPECT_FALSE(size->has_value());
    }
}

TEST(AttachmentKeyringTest, StoreErrorDescriptions)
{
    // Parsed from lower case while the description expects upper case, so the text must be built
    // from the id's value.
    const Uuid id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const Error missing = AttachmentStoreError::missingKey(id);
    EXPECT_EQ(missing.description(), "no content key recorded for attachment E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(missing.as<AttachmentStoreError>()->attachmentID, id);
    EXPECT_EQ(Error(AttachmentStoreError::sourceGrew()).description(), "the source file grew during attachment intake");
    EXPECT_EQ(Error(AttachmentStoreError::closed()).description(), "the vault is closed");
    EXPECT_TRUE(Error(AttachmentStoreError::closed()).is<AttachmentStoreError>(AttachmentStoreError::Code::closed));
}

} // namespace attachmentKeyringTest
