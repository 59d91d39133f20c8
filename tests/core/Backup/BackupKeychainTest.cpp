// The writer id and the backup key store, through the in-memory keychain and,
// under scripts/run-tests (PELK_TEST_KEYRING=1), the real Secret Service.
#include "core/Backup/BackupKeychain.h"
#include "core/Backup/BackupWriter.h"
#include "core/Platform/Base64.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <cstdlib>
#include <functional>

namespace backupKeychainTest {

using namespace pelk;
using namespace pelk::test;
using VaultArchive::BackupKey;

namespace {

// The null check comes first because building a std::string from a null pointer is undefined. A
// value other than 1 leaves the Secret Service out.
bool keyringAvailable()
{
    const char* flag = std::getenv("PELK_TEST_KEYRING");
    return flag && std::string(flag) == "1";
}

// Runs `body` against each keychain there is, each under a service of its own.
void forEachKeychain(const std::function<void(Keychain&, const std::string& service)>& body)
{
    {
        // The braces end this trace and this keychain before the next run. An ASSERT that fails
        // inside body leaves only body, so the second run still follows.
        SCOPED_TRACE("memory keychain");
        MemoryKeychain memory;
        body(memory, std::string(KeyManager::defaultService));
    }
    if (keyringAvailable()) {
        SCOPED_TRACE("Secret Service");
        SecretServiceKeychain real;
        // The random service name keeps this run apart from entries that other runs or the user
        // have in the same keyring. Tests that expect an empty store at first depend on it.
        body(real, "co.brenvale.pelk.test." + Uuid::random().upper());
    }
}

// Reaches the item beneath BackupWriter::id, so a test can read the raw stored bytes or plant
// others in their place.
KeyManager writerKeys(Keychain& keychain, const std::string& service)
{
    return KeyManager(keychain, service, "vault-root-key." + std::string(BackupWriter::account));
}

// Gives the same direct access beneath BackupKeychain, which the tests use to read the stored text
// and to plant broken text.
KeyManager storeKeys(Keychain& keychain, const std::string& service)
{
    return KeyManager(keychain, service, "vault-root-key" + std::string(BackupKeychain::accountSuffix));
}

// The salt is filled with one more than the key, so swapped fields would show: fill 0x10 gives a
// salt of 0x11 bytes. size changes the key alone; the salt stays at 32 bytes.
BackupKey keyOf(std::int64_t generation, std::uint8_t fill, std::size_t size = 32)
{
    return BackupKey{SecretBytes(Bytes(size, fill)), Bytes(32, static_cast<std::uint8_t>(fill + 1)), 600000,
                     generation};
}

void expectSame(const std::vector<BackupKey>& a, const std::vector<BackupKey>& b)
{
    // Unequal sizes end the helper here, before b[i] could run past its end, but the calling test
    // goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].generation, b[i].generation);
        // Comparing inside EXPECT_TRUE means that a mismatch is reported without printing key
        // bytes.
        EXPECT_TRUE(a[i].key == b[i].key);
        EXPECT_EQ(a[i].salt, b[i].salt);
        EXPECT_EQ(a[i].rounds, b[i].rounds);
    }
}

} // namespace

TEST(BackupKeychainTest, WriterIdIsMadeOnceAndReadBack)
{
    forEachKeychain([](Keychain& keychain, const std::string& service) {
        const KeyManager keys = writerKeys(keychain, service);
        const auto first = BackupWriter::id(keys);
        ASSERT_OK(first);
        const auto stored = keys.storedData();
        ASSERT_OK(stored);
        ASSERT_TRUE(*stored);
        // The keychain holds the 16 raw bytes of the id, not its text form.
        EXPECT_EQ((*stored)->copyBytes(), Bytes(first->bytes().begin(), first->bytes().end()));
        const auto again = BackupWriter::id(keys);
        ASSERT_OK(again);
        EXPECT_EQ(*again, *first);

        // Raw bytes, a zero among them, come back as they were stored.
        const Uuid withZero = *Uuid::parse("00112233-0000-4455-8000-00AABBCCDD00");
        // Zeros sit at the first byte, in the middle and at the last byte, so code that stops at a
        // zero or trims one would lose part of the id. Storing also replaces the id made above.
        ASSERT_OK(keys.storeData(ByteView(withZero.bytes().data(), 16)));
        const auto read = BackupWriter::id(keys);
        ASSERT_OK(read);
        EXPECT_EQ(*read, withZero);
    });
}

TEST(BackupKeychainTest, WriterIdOfAnotherLengthIsMalformed)
{
    forEachKeychain([](Keychain& keychain, const std::string& service) {
        const KeyManager keys = writerKeys(keychain, service);
        // The lengths lie on either side of the 16 bytes of an id: 15 must not be padded nor 17
        // cut. A bad entry is an error and doesn't lead to a new id being made.
        for (std::size_t length : {15u, 17u}) {
            SCOPED_TRACE(length);
            ASSERT_OK(keys.storeData(Bytes(length, 7)));
            const auto id = BackupWriter::id(keys);
            ASSERT_FALSE(id.ok());
            EXPECT_TRUE(id.error().is<VaultKeyError>(VaultKeyError::Code::malformedKey));
        }
    });
}

TEST(BackupKeychainTest, KeysLoadInGenerationOrderStably)
{
    forEachKeychain([](Keychain& keychain, const std::string& service) {
        const BackupKeychain store(storeKeys(keychain, service));
        // Nothing stored yet is a success with an empty list, not an error.
        const auto empty = store.load();
        ASSERT_OK(empty);
        EXPECT_TRUE(empty->empty());

        // Two different keys share generation 2. Neither may be dropped as a duplicate, and only a
        // stable sort keeps 0x20 ahead of 0x30 while 1 moves to the front.
        ASSERT_OK(store.save({keyOf(2, 0x20), keyOf(1, 0x10), keyOf(2, 0x30)}));
        const auto loaded = store.load();
        ASSERT_OK(loaded);
        expectSame(*loaded, {keyOf(1, 0x10), keyOf(2, 0x20), keyOf(2, 0x30)});

        // An emptied list and a deleted entry load alike, so a caller can't tell them apart.
        ASSERT_OK(store.save({}));
        const auto none = store.load();
        ASSERT_OK(none);
        EXPECT_TRUE(none->empty());

        ASSERT_OK(store.save({keyOf(1, 0x10)}));
        ASSERT_OK(store.deleteKeys());
        const auto deleted = store.load();
        ASSERT_OK(deleted);
        EXPECT_TRUE(deleted->empty());
    });
}

TEST(BackupKeychainTest, StoredBytesAreCompactSortedJson)
{
    MemoryKeychain keychain;
    const KeyManager keys = storeKeys(keychain, std::string(KeyManager::defaultService));
    const BackupKeychain store(keys);
    BackupKey key = keyOf(1, 0);
    // Two 0xff bytes encode as "//8=", which fixes the standard Base64 alphabet and shows that the
    // slash isn't escaped in the JSON. A salt this short is accepted: the length rule covers the
    // key.
    key.salt = Bytes(2, 0xff);
    ASSERT_OK(store.save({key}));
    const auto stored = keys.storedData();
    ASSERT_OK(stored);
    EXPECT_EQ(
        asText((*stored)->view()),
        R"([{"generation":1,"key":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","rounds":600000,"salt":"//8="}])");
}

TEST(BackupKeychainTest, UndecodableOrShortKeysAreMalformed)
{
    const std::string key32 = base64Encode(Bytes(32, 1));
    const std::string key31 = base64Encode(Bytes(31, 1));
    const std::string salt = base64Encode(Bytes(32, 2));
    // The later cases break one field each and leave the rest valid, so the failure can only come
    // from that field. The 31-byte key decodes well and fails on length alone; 4294967296 is 2^32,
    // one more than an unsigned 32-bit number can hold.
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {
        {"not JSON", "{"},
        {"an object, not an array", R"({"generation":1})"},
        {"missing salt", R"([{"generation":1,"key":")" + key32 + R"(","rounds":600000}])"},
        {"bad base64", R"([{"generation":1,"key":"!!","rounds":600000,"salt":")" + salt + R"("}])"},
        {"31-byte key", R"([{"generation":1,"key":")" + key31 + R"(","rounds":600000,"salt":")" + salt + R"("}])"},
        {"rounds past 32 bits",
         R"([{"generation":1,"key":")" + key32 + R"(","rounds":4294967296,"salt":")" + salt + R"("}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new keychain for each case keeps an earlier entry from deciding a later result.
        MemoryKeychain keychain;
        const KeyManager keys = storeKeys(keychain, std::string(KeyManager::defaultService));
        ASSERT_OK(keys.storeData(asBytes(c.stored)));
        const auto loaded = BackupKeychain(keys).load();
        ASSERT_FALSE(loaded.ok());
        // Broken JSON, missing fields and values out of range share one code, so callers can't
        // learn from it which of them occurred.
        EXPECT_TRUE(loaded.error().is<VaultKeyError>(VaultKeyError::Code::malformedKey));
    }
}

TEST(BackupKeychainTest, SavingAKeyOfAnotherLengthWritesNothing)
{
    MemoryKeychain keychain;
    const KeyManager keys = storeKeys(keychain, std::string(KeyManager::defaultService));
    const BackupKeychain store(keys);
    ASSERT_OK(store.save({keyOf(1, 0x10)}));
    for (std::size_t size : {0u, 31u, 33u}) {
        SCOPED_TRACE(size);
        // The valid key comes first, so a save that wrote as it checked would leave generation 2
        // behind. Lengths have to be checked for the whole list before the stored entry is
        // replaced, or the key of generation 1 would be lost.
        const Status saved = store.save({keyOf(2, 0x20), keyOf(3, 0x30, size)});
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().is<VaultKeyError>(VaultKeyError::Code::malformedKey));
        const auto loaded = store.load();
        ASSERT_OK(loaded);
        expectSame(*loaded, {keyOf(1, 0x10)});
    }
}

} // namespace backupKeychainTest
