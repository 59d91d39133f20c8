/*
 * Checks how passwords become keys: which stretching settings are accepted, what bytes come out,
 * and how backup and snapshot keys depend on their salts. validateKDF() holds the limits and
 * derive() reports the same errors for refused settings. BackupKey::stretch() adds a fresh salt
 * and a fixed round count on top, and its result can be rebuilt by derive() from the salt and
 * rounds it returns. snapshotKey() then turns a backup key and a salt into a separate key.
 */
#include "core/Archive/VaultArchive.h"
#include "tests/doubles/TestSupport.h"

namespace vaultArchiveKeysTest {

using namespace pelk;

namespace {

// Byte i holds the value i, which gives the salt 0..31 that the reference outputs were made with.
Bytes counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

} // namespace

// Limits are tested on both sides: 99999 fails and 100000 passes, 6000000 passes and 6000001
// fails, and salts of 31 and 33 bytes fail around the accepted 32. The case with 50000 rounds and
// a 16-byte salt breaks two rules and must report the rounds.
TEST(VaultArchiveKeysTest, DeriveChecksStretchingSettingsInOrder)
{
    struct Case {
        const char* name;
        std::uint32_t rounds;
        std::size_t saltSize;
        std::optional<std::string> error; // none: accepted
    } cases[] = {
        {"too few rounds", 99999, 32, "that archive is damaged: it asks for too little key stretching"},
        {"lowest accepted", 100000, 32, std::nullopt},
        {"highest accepted", 6000000, 32, std::nullopt},
        {"too many rounds", 6000001, 32,
         "this backup requests 6000001 password derivation rounds; this build supports up to 6000000. Update pelk to "
         "read backups using a newer policy."},
        {"rounds reported before salt", 50000, 16, "that archive is damaged: it asks for too little key stretching"},
        {"short salt", 600000, 31, "that archive is damaged: its key stretching salt is not 32 bytes"},
        {"long salt", 600000, 33, "that archive is damaged: its key stretching salt is not 32 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check alone: no PBKDF2 work for the accepted large counts.
        Status checked = VaultArchive::validateKDF(Bytes(c.saltSize, 1), c.rounds);
        if (!c.error) {
            EXPECT_OK(checked);
            continue;
        }
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().description(), *c.error);
        // A caller that skips validateKDF() must get the same refusal from derive().
        auto derived = VaultArchive::derive("pw", Bytes(c.saltSize, 1), c.rounds);
        ASSERT_FALSE(derived.ok());
        EXPECT_EQ(derived.error().description(), *c.error);
    }
    auto tooMany = VaultArchive::derive("pw", Bytes(32, 1), 6000001);
    ASSERT_FALSE(tooMany.ok());
    const auto* e = tooMany.error().as<VaultArchiveError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, VaultArchiveError::Code::unsupportedKDF);
    // The error carries the requested count as a number, so callers need not pick it out of the
    // message.
    EXPECT_EQ(e->rounds, 6000001u);
}

// Compares against an outside implementation, because a mistake shared by writing and reading
// would go unnoticed in a round trip. The two accented passwords look alike but are 5 and 6 bytes
// long, and their keys differ. Adding Unicode normalisation to derive() would therefore change
// keys and stop existing archives from opening.
TEST(VaultArchiveKeysTest, DeriveMatchesReferencePbkdf2OverUtf8Bytes)
{
    // Reference outputs from Python's hashlib.pbkdf2_hmac("sha256", ...),
    // salt bytes 0..31, 100,000 rounds, 32 bytes.
    struct Case {
        const char* name;
        std::string password;
        const char* expected;
    } cases[] = {
        {"ASCII", "password", "007961cda5dfd81b7658377ffc34f0fcc82d53be2057e1272ea1eae72dc94cb2"},
        {"precomposed", "caf\xC3\xA9", "303a034297c43e41dc5bfb39f533ddc59eeba3548f709cb8d43d985b9cae5046"},
        {"decomposed", "cafe\xCC\x81", "285c60c2217af0be30143a393e6e45a701fed9714f3f16d8d837813b2b1c40e7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto key = VaultArchive::derive(c.password, counting(32), 100000);
        ASSERT_OK(key);
        EXPECT_EQ(hexEncode(key->view()), c.expected);
    }
    // An empty password is stretched, not refused, by derive itself.
    auto empty = VaultArchive::derive("", counting(32), 100000);
    ASSERT_OK(empty);
    EXPECT_EQ(empty->size(), 32u);
}

// stretch() is where an empty password is refused, in contrast to derive(). Two calls with the
// same password must differ in salt and so in key, which means the salt and rounds have to be kept
// to reach the key again.
TEST(VaultArchiveKeysTest, StretchMakesReproducibleKeysWithFreshSalts)
{
    auto empty = VaultArchive::BackupKey::stretch("", 1);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().is<VaultArchiveError>(VaultArchiveError::Code::emptyPassword));
    EXPECT_EQ(empty.error().description(),
              "an archive needs a password — it is the only thing protecting what is in it");

    auto first = VaultArchive::BackupKey::stretch("backup pass", 3);
    auto second = VaultArchive::BackupKey::stretch("backup pass", 3);
    ASSERT_OK(first);
    ASSERT_OK(second);
    EXPECT_EQ(first->rounds, 600000u);
    EXPECT_EQ(first->generation, 3);
    EXPECT_EQ(first->salt.size(), 32u);
    EXPECT_NE(first->salt, second->salt);
    EXPECT_FALSE(first->key == second->key);
    // Rebuilds the first key from the password and the returned settings, the way a later reader
    // would.
    auto again = VaultArchive::derive("backup pass", first->salt, first->rounds);
    ASSERT_OK(again);
    EXPECT_TRUE(*again == first->key);
}

// The same backup key and salt give the same snapshot key again, while another salt gives another
// key. The result must also differ from the backup key itself.
TEST(VaultArchiveKeysTest, SnapshotKeysFollowTheirSalt)
{
    const SecretBytes backup = Crypto::randomKey().value();
    const SecretBytes a = VaultArchive::snapshotKey(backup, Bytes(32, 1)).value();
    const SecretBytes b = VaultArchive::snapshotKey(backup, Bytes(32, 2)).value();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == VaultArchive::snapshotKey(backup, Bytes(32, 1)).value());
    EXPECT_FALSE(a == backup);

    // Asking for zero bytes succeeds with an empty result and is not an error.
    EXPECT_TRUE(VaultArchive::random(0).value().empty());
    EXPECT_EQ(VaultArchive::random(32).value().size(), 32u);
    // Two 32-byte draws could match by chance, but at odds of 1 in 2^256 that is no source of
    // flaky runs.
    EXPECT_NE(VaultArchive::random(32).value(), VaultArchive::random(32).value());
}

} // namespace vaultArchiveKeysTest
