/*
 * Checks how KeyManager keeps a 32-byte root key as one keychain item and derives a separate key
 * from it for each purpose. Deleting does not remove the item: its value is emptied and a marker
 * is put in its generic field, which later reads report as no key. The tests call the manager and
 * then look into an in-memory keychain, at its items and its call counts, so they see what was
 * written as well as what was returned. Locks, failures and a competing writer are set up on that
 * keychain.
 */
#include "core/Platform/Crypto.h"
#include "core/Vault/KeyManager.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <set>

namespace keyManagerTest {

using namespace pelk;
using pelk::test::MemoryKeychain;
using Op = MemoryKeychain::Operation;

namespace {

const std::string service(KeyManager::defaultService);
const std::string account(KeyManager::defaultAccount);

// Bytes count up from fill, so keyOf(1) holds 1 to 32. Keys of equal length with different fills
// differ in each byte. Other sizes serve the tests for refused lengths.
SecretBytes keyOf(std::uint8_t fill, std::size_t size = 32)
{
    SecretBytes key(size);
    for (std::size_t i = 0; i < size; ++i)
        key.data()[i] = static_cast<std::uint8_t>(fill + i);
    return key;
}

Bytes marker() { return Bytes(KeyManager::deletionMarker().begin(), KeyManager::deletionMarker().end()); }

bool isKeyError(const Error& e, VaultKeyError::Code code) { return e.is<VaultKeyError>(code); }

} // namespace

TEST(KeyManagerTest, AbsentItemReadsAsNoneAndStoreAddsALiveItem)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    EXPECT_EQ(manager.account(), "vault-root-key");

    // Absence is a success that holds an empty optional, not an error. That is why reads are
    // checked twice, first for ok and then for a value.
    auto data = manager.storedData();
    ASSERT_OK(data);
    EXPECT_FALSE(data->has_value());
    auto key = manager.rootKey();
    ASSERT_OK(key);
    EXPECT_FALSE(key->has_value());
    auto aside = manager.setAsideKey("never-used");
    ASSERT_OK(aside);
    EXPECT_FALSE(aside->has_value());

    ASSERT_OK(manager.store(keyOf(1)));
    auto item = keychain.item(service, account);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->value, keyOf(1));
    // An empty generic field is what makes an item live. A deleted one carries the marker there.
    EXPECT_TRUE(item->generic.empty());
    key = manager.rootKey();
    ASSERT_OK(key);
    ASSERT_TRUE(key->has_value());
    EXPECT_EQ(**key, keyOf(1));

    // A second store overwrites the one item.
    ASSERT_OK(manager.store(keyOf(2)));
    EXPECT_EQ(keychain.itemCount(), 1u);
    EXPECT_EQ(keychain.item(service, account)->value, keyOf(2));
}

TEST(KeyManagerTest, RootKeyOfAnotherLengthIsMalformedWhileTheDataStillReads)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    for (std::size_t size : {0u, 1u, 31u, 33u, 64u}) {
        SCOPED_TRACE(size);
        // Written straight into the keychain, because store would refuse these lengths.
        keychain.put(service, account, {keyOf(7, size), {}});
        auto data = manager.storedData();
        ASSERT_OK(data);
        ASSERT_TRUE(data->has_value());
        // storedData hands back the bytes at any length, and only rootKey insists on 32. Size 0
        // matters most: an empty value without the marker is still a present item, so absence is
        // decided by the marker and not by the length.
        EXPECT_EQ(**data, keyOf(7, size));
        auto key = manager.rootKey();
        ASSERT_FALSE(key.ok());
        EXPECT_TRUE(isKeyError(key.error(), VaultKeyError::Code::malformedKey));
    }
}

TEST(KeyManagerTest, KeysOfTheWrongLengthAreRefusedBeforeAnyWrite)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    for (std::size_t size : {0u, 16u, 31u, 33u}) {
        SCOPED_TRACE(size);
        Status stored = manager.store(keyOf(3, size));
        ASSERT_FALSE(stored.ok());
        EXPECT_TRUE(isKeyError(stored.error(), VaultKeyError::Code::malformedKey));
        Status aside = manager.setAsideRootKey(keyOf(3, size), "x");
        ASSERT_FALSE(aside.ok());
        EXPECT_TRUE(isKeyError(aside.error(), VaultKeyError::Code::malformedKey));
        auto derived = KeyManager::derive(VaultKeyPurpose::database, keyOf(3, size));
        ASSERT_FALSE(derived.ok());
        EXPECT_TRUE(isKeyError(derived.error(), VaultKeyError::Code::malformedKey));
    }
    // Not one call reached the keychain, so a key of the wrong length cannot damage the item
    // already stored.
    EXPECT_EQ(keychain.totalCalls(), 0);
    // Other secrets are not keys and may have any length.
    ASSERT_OK(manager.storeData(toBytes("backup keys as json")));
}

TEST(KeyManagerTest, DeletingMarksTheItemAndStoringRevivesIt)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);

    // Deleting an absent item adds a deleted one.
    ASSERT_OK(manager.deleteRootKey());
    auto item = keychain.item(service, account);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->value.empty());
    EXPECT_EQ(item->generic, marker());
    auto key = manager.rootKey();
    ASSERT_OK(key);
    EXPECT_FALSE(key->has_value());

    // Storing must clear the marker along with writing the value, or the new key would still read
    // as deleted.
    ASSERT_OK(manager.store(keyOf(4)));
    item = keychain.item(service, account);
    EXPECT_TRUE(item->generic.empty());
    EXPECT_EQ(item->value, keyOf(4));

    // Deleting a live item keeps the item, marked, with its value emptied.
    ASSERT_OK(manager.deleteProtectedData());
    item = keychain.item(service, account);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->value.empty());
    EXPECT_EQ(item->generic, marker());
    auto data = manager.storedData();
    ASSERT_OK(data);
    EXPECT_FALSE(data->has_value());
    EXPECT_EQ(keychain.itemCount(), 1u);
}

TEST(KeyManagerTest, DeleteMarksAnItemThatAnotherWriterAddedMeanwhile)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    // The hook runs just before the add, so the item appears after the manager's first update has
    // found nothing.
    keychain.setBeforeAdd([](MemoryKeychain& k) { k.put(service, account, {keyOf(9), {}}); });
    ASSERT_OK(manager.deleteProtectedData());
    // The first update finds no item, the add then meets the other writer's item, and a second
    // update marks that one. Without the second update the other writer's key would stay readable
    // after a delete that reported success.
    EXPECT_EQ(keychain.calls(Op::update), 2);
    EXPECT_EQ(keychain.item(service, account)->generic, marker());
    auto data = manager.storedData();
    ASSERT_OK(data);
    EXPECT_FALSE(data->has_value());
}

TEST(KeyManagerTest, SetAsideItemsLiveUnderTheSuffixedAccount)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    ASSERT_OK(manager.store(keyOf(1)));
    // The suffix is joined to the account with a dot, which makes this a separate item beside the
    // root key.
    ASSERT_OK(manager.setAsideRootKey(keyOf(5), "replaced-2024"));
    auto stored = keychain.item(service, "vault-root-key.replaced-2024");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value, keyOf(5));

    auto aside = manager.setAsideKey("replaced-2024");
    ASSERT_OK(aside);
    ASSERT_TRUE(aside->has_value());
    EXPECT_EQ(**aside, keyOf(5));

    // Setting aside again overwrites; the drawer's own key is untouched.
    ASSERT_OK(manager.setAsideRootKey(keyOf(6), "replaced-2024"));
    EXPECT_EQ(keychain.item(service, "vault-root-key.replaced-2024")->value, keyOf(6));
    EXPECT_EQ(keychain.item(service, account)->value, keyOf(1));

    // Discarding works like deleting: the item stays under its account, marked, and reads as none.
    ASSERT_OK(manager.discardSetAsideRootKey("replaced-2024"));
    EXPECT_EQ(keychain.item(service, "vault-root-key.replaced-2024")->generic, marker());
    aside = manager.setAsideKey("replaced-2024");
    ASSERT_OK(aside);
    EXPECT_FALSE(aside->has_value());
    EXPECT_EQ(manager.setAside("s").account(), "vault-root-key.s");
}

TEST(KeyManagerTest, WithoutAccessGroupEveryKeychainOperationFailsUntouched)
{
    MemoryKeychain keychain;
    // The last argument is the access group. Without one, each operation has to fail before it
    // touches the keychain.
    KeyManager manager(keychain, service, account, std::nullopt);
    std::vector<Error> errors;
    // Generic because the calls return different result types. A failed ASSERT leaves only this
    // lambda, so the remaining operations are still tried.
    auto collect = [&](const auto& result) {
        ASSERT_FALSE(result.ok());
        errors.push_back(result.error());
    };
    collect(manager.storedData());
    collect(manager.rootKey());
    collect(manager.storeData(toBytes("x")));
    collect(manager.store(keyOf(1)));
    collect(manager.deleteRootKey());
    collect(manager.deleteProtectedData());
    // The set-aside operations work on another account but are bound by the same missing group.
    collect(manager.setAsideRootKey(keyOf(1), "s"));
    collect(manager.setAsideKey("s"));
    collect(manager.discardSetAsideRootKey("s"));
    for (const Error& e : errors) {
        EXPECT_TRUE(isKeyError(e, VaultKeyError::Code::missingEntitlement)) << e.description();
    }
    EXPECT_EQ(keychain.totalCalls(), 0);
    // Deriving needs neither a keychain nor a group, so it works even here.
    EXPECT_OK(KeyManager::derive(VaultKeyPurpose::database, keyOf(1)));
}

TEST(KeyManagerTest, KeychainFailuresAreReportedAndNeverReadAsAbsent)
{
    MemoryKeychain keychain;
    KeyManager manager(keychain);
    keychain.put(service, account, {keyOf(1), {}});

    // The item holds a good key, so the answer has to be an error. A caller told that there is no
    // key could store a new one, which overwrites the old.
    keychain.setLocked(true);
    auto key = manager.rootKey();
    ASSERT_FALSE(key.ok());
    const auto* e = key.error().as<VaultKeyError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, VaultKeyError::Code::keychain);
    // A general keychain failure keeps the original status next to the code, so the cause can
    // still be told.
    EXPECT_EQ(e->status, KeychainStatus::locked);
    EXPECT_EQ(key.error().description(), "the keyring collection is locked");
    keychain.setLocked(false);

    // The entitlement status becomes its own case wherever it comes from.
    keychain.failOperation(Op::find, KeychainStatus::notPermitted);
    auto data = manager.storedData();
    ASSERT_FALSE(data.ok());
    EXPECT_TRUE(isKeyError(data.error(), VaultKeyError::Code::missingEntitlement));
    // A failure set on an operation lasts until it is cleared or replaced, so find is restored
    // before update is made to fail.
    keychain.failOperation(Op::find, std::nullopt);
    keychain.failOperation(Op::update, KeychainStatus::notPermitted);
    Status entitled = manager.store(keyOf(2));
    ASSERT_FALSE(entitled.ok());
    EXPECT_TRUE(isKeyError(entitled.error(), VaultKeyError::Code::missingEntitlement));

    // An update failure other than "not found" is reported without an add.
    keychain.failOperation(Op::update, KeychainStatus::serviceFailed);
    Status stored = manager.store(keyOf(2));
    ASSERT_FALSE(stored.ok());
    EXPECT_TRUE(isKeyError(stored.error(), VaultKeyError::Code::keychain));
    EXPECT_EQ(stored.error().as<VaultKeyError>()->status, KeychainStatus::serviceFailed);
    // Adding after an unclear update failure could hide the real cause. The item put in at the
    // start does not count as an add.
    EXPECT_EQ(keychain.calls(Op::add), 0);
    Status deleted = manager.deleteProtectedData();
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error().as<VaultKeyError>()->status, KeychainStatus::serviceFailed);
    // Update has to work again, because the add below is reached only after an update reports that
    // there is no item.
    keychain.failOperation(Op::update, std::nullopt);

    // An add failure of a new item is reported too.
    KeyManager other(keychain, service, "other");
    keychain.failOperation(Op::add, KeychainStatus::noService);
    Status added = other.store(keyOf(3));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().as<VaultKeyError>()->status, KeychainStatus::noService);
    keychain.failOperation(Op::add, KeychainStatus::notPermitted);
    added = other.deleteProtectedData();
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(isKeyError(added.error(), VaultKeyError::Code::missingEntitlement));
    // The failed adds left nothing behind, and the first account still holds its original key
    // after all the failures above.
    EXPECT_FALSE(keychain.item(service, "other").has_value());
    EXPECT_EQ(keychain.item(service, account)->value, keyOf(1));
}

// A manager without a group refuses each keychain operation, so the running program must have one.
TEST(KeyManagerTest, TheApplicationIsItsOwnGroup) { EXPECT_TRUE(KeyManager::signedGroup().has_value()); }

TEST(KeyManagerTest, DerivedKeysArePinnedPerPurpose)
{
    // Stored drawers depend on these values: a change of label or algorithm
    // must fail here.
    const std::pair<VaultKeyPurpose, std::string> expected[] = {
        {VaultKeyPurpose::draftStash, "eb462054ced13c1e01451c5ad4dc3caa17d927885b9b4a37ad4edacfaf11c5e4"},
        {VaultKeyPurpose::database, "2431cee114b10447126cae1f213707ea628c5a119b3d1ead785adcbdf779a5ed"},
        {VaultKeyPurpose::attachmentWrapping, "929e640edf4cb4be719881ce0986e71953f63f5c93188b6c37a36f4b2541fc6c"},
        {VaultKeyPurpose::archive, "4dfecf4c20c0f0f421ade478c13d7a6e56a6af74f3addf585863fc905112f50b"},
        {VaultKeyPurpose::restoreCleanupFingerprint,
         "b729e21b4fd8d8499a1da4d7579858de0822df0685881cd04eb6d2230b359d6b"},
    };
    // The pinned values belong to the root bytes 0 to 31. A change to keyOf would change all of
    // them.
    const SecretBytes root = keyOf(0);
    // Label lengths in the order of the table above, matched by position through i, so a new or
    // moved purpose needs the same change in both.
    const std::size_t lengths[] = {19, 16, 27, 15, 35};
    std::set<std::string> labels;
    std::set<std::string> keys;
    std::size_t i = 0;
    for (const auto& [purpose, hex] : expected) {
        SCOPED_TRACE(std::string(label(purpose)));
        EXPECT_EQ(label(purpose).size(), lengths[i++]);
        labels.insert(std::string(label(purpose)));
        auto derived = KeyManager::derive(purpose, root);
        ASSERT_OK(derived);
        EXPECT_EQ(hexEncode(derived->view()), hex);
        // The same root and purpose must give the same key each time. Any random input would make
        // data encrypted earlier unreadable.
        auto again = KeyManager::derive(purpose, root);
        ASSERT_OK(again);
        EXPECT_EQ(*again, *derived);
        keys.insert(hexEncode(derived->view()));
    }
    // Sets drop duplicates, so five entries in each show that no two purposes share a label or a
    // key.
    EXPECT_EQ(labels.size(), 5u);
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_EQ(KeyManager::deletionMarker().size(), 15u);
    EXPECT_TRUE(KeyManager::isRelease);
}

} // namespace keyManagerTest
