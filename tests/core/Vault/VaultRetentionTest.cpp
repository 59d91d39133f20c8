/*
 * Exercises the clean-up of a drawer that a restore has replaced: a record is written beside it,
 * and a later sweep deletes the old folder, its set-aside key and then the record. The sweep tests
 * build a SetAside, which lays out both folders and stores the old key, and then judge the sweep
 * by what is left on disk and in the keychain, as its call gives them no result to check. A record
 * has to be written before a sweep, because the sweep finds its work through the record files. A
 * journal, a use lock, an admitted connection or a doubtful record must each hold it back.
 */
#include "core/Database/SourceConnections.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/UseLock.h"
#include "core/Vault/VaultRetention.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace vaultRetentionTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Counts up from fill, wrapping past 255, so neighbouring fills share bytes but differ as keys:
// keyOf(1) holds 1 to 32 and keyOf(2) holds 2 to 33. The size can be changed to try a key of
// another length.
SecretBytes keyOf(std::uint8_t fill, std::size_t size = 32)
{
    SecretBytes key(size);
    for (std::size_t i = 0; i < size; ++i)
        key.data()[i] = static_cast<std::uint8_t>(fill + i);
    return key;
}

// A drawer "pelk" whose earlier self a restore set aside beside it, with the
// old key kept under the set-aside suffix.
struct SetAside {
    // Members are initialised in the order declared, and later ones read earlier ones: vault and
    // aside need tmp, keys needs keychain, and aside needs suffix. Reordering them would read
    // members that are not built yet. Destruction runs backwards, so the temporary folder goes
    // last.
    test::TempDir tmp;
    test::MemoryKeychain keychain;
    KeyManager keys{keychain};
    fs::path vault = tmp / "pelk";
    std::string suffix = "replaced-2024-01-02-030405";
    fs::path aside = tmp / ("pelk-" + suffix);
    SecretBytes oldKey = keyOf(1);
    SecretBytes newKey = keyOf(2);

    // Lays out the state after a restore: both folders exist, the set-aside one has a file at its
    // top and one nested below, and the old key is stored under the suffix. No record is written
    // here, so a test can choose when, and with what time, to call record().
    SetAside()
    {
        fs::create_directories(vault);
        fs::create_directories(aside / "attachments");
        test::writeFile(aside / "vault.sqlite", "database");
        test::writeFile(aside / "attachments" / "blob", "sealed");
        EXPECT_OK(keys.setAsideRootKey(oldKey, suffix));
    }

    // The old key goes in as the previous one and the new key as the restored one. Swapping them
    // would make the sweep wait for the old key instead.
    Status record(Date now = Date{1700000000})
    {
        return VaultRetention::record(vault, aside, suffix, keys, VaultRetention::fingerprint(oldKey).value(),
                                      VaultRetention::fingerprint(newKey).value(), now);
    }

    // Matches on the name's prefix alone, so the restore journal, which starts differently, is not
    // counted, while a symbolic link in a record's place would be. The order is that of the
    // directory listing, which is unspecified.
    std::vector<fs::path> records() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(tmp.path()))
            if (entry.path().filename().string().starts_with(".pelk-replaced-"))
                found.push_back(entry.path());
        return found;
    }

    // A wrong count is reported as a failure but does not stop the test. With no record, or one
    // that does not parse, the result is a default Json, so front() is not called on an empty
    // vector.
    Json onlyRecord() const
    {
        auto all = records();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Json() : parseJson(test::readFile(all.front())).valueOr(Json());
    }

    // A failed lookup reads the same as an absent key, so false proves deletion only while the
    // keychain can be read.
    bool hasSetAsideKey() const
    {
        auto key = keys.setAsideKey(suffix);
        return key.ok() && key->has_value();
    }

    // Rebuilds the journal's name from the first 12 bytes of the SHA-256 of the vault path, which
    // make 24 hex digits. The hash covers the path's text, so another spelling of the same folder
    // would give another name and the journal would no longer hold the sweep back.
    fs::path journal() const
    {
        const std::string path = vault.string();
        const Digest digest = Crypto::sha256(asBytes(path)).value();
        return tmp / (".vuzi-vozerer-intent-" + hexEncode(ByteView(digest.data(), 12)) + ".json");
    }

    // A test has to admit its connection through this registry, since it is the one handed to the
    // sweep.
    SourceConnections::Registry connections;

    void sweep(const SecretBytes& current) { VaultRetention::sweep(vault, keys, current, connections); }
};

} // namespace

// Repeats the computation by hand: derive a key for the clean-up purpose, hash it, and write the
// 32 digest bytes as 64 lowercase hex digits. Records on disk hold this text, so changing any step
// would stop existing records from matching their keys.
TEST(VaultRetentionTest, FingerprintIsTheDigestOfTheDerivedCleanupKey)
{
    const SecretBytes key = keyOf(7);
    const std::string fp = VaultRetention::fingerprint(key).value();
    auto derived = KeyManager::derive(VaultKeyPurpose::restoreCleanupFingerprint, key);
    ASSERT_OK(derived);
    const Digest digest = Crypto::sha256(derived->view()).value();
    EXPECT_EQ(fp, hexEncode(ByteView(digest.data(), digest.size())));
    EXPECT_EQ(fp.size(), 64u);
    EXPECT_TRUE(std::all_of(fp.begin(), fp.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    // The raw key's own digest would let the record betray the key's hash.
    const Digest raw = Crypto::sha256(key.view()).value();
    EXPECT_NE(fp, hexEncode(ByteView(raw.data(), raw.size())));
    EXPECT_NE(fp, VaultRetention::fingerprint(keyOf(8)).value());
    // A key one byte short still gives a value rather than an error, so success alone does not
    // mean that a fingerprint was made.
    EXPECT_EQ(VaultRetention::fingerprint(keyOf(7, 31)).value(), "");
}

TEST(VaultRetentionTest, SuffixMustBeAReplacedStamp)
{
    // A valid suffix has 26 characters. The ones ending in 03040 and 0304056 have 25 and 27, but
    // the one with a one-digit month and a trailing x, and the one with a slash, also have 26, so
    // a length check alone would let them through. The suffix becomes part of a folder name, hence
    // the cases with path separators.
    const std::pair<const char*, bool> cases[] = {
        {"replaced-2024-01-02-030405", true},
        {"replaced-2024-01-02-03040", false},
        {"replaced-2024-01-02-0304056", false},
        {"replaced-2024-1-02-030405x", false},
        {"upgrade-failed-2024-01-02-030405", false},
        {"replaced-2024/01-02-030405", false},
        {"replaced-../../../etc", false},
        {"", false},
    };
    for (const auto& [suffix, valid] : cases) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(VaultRetention::isReplacedSuffix(suffix), valid);
    }
}

TEST(VaultRetentionTest, RecordHoldsTheSetAsideDrawerAndIsWrittenOnce)
{
    SetAside s;
    ASSERT_OK(s.record(Date{1700000000}));
    // Differs from the first call only in its time. It has to succeed without adding a file, so
    // the time plays no part in deciding whether a record exists already.
    ASSERT_OK(s.record(Date{1700000999}));

    auto all = s.records();
    ASSERT_EQ(all.size(), 1u);
    const std::string name = all.front().filename().string();
    EXPECT_TRUE(name.ends_with(".json"));
    // The prefix has 15 characters and the extension 5, so with the 36 between them the whole name
    // has 56.
    EXPECT_EQ(name.size(), std::string(".pelk-replaced-").size() + 36 + 5);
    struct stat st { };
    ASSERT_EQ(::stat(all.front().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const Json j = s.onlyRecord();
    EXPECT_EQ(j["vault"], s.vault.string());
    EXPECT_EQ(j["account"], s.keys.account());
    EXPECT_EQ(j["name"], "pelk-" + s.suffix);
    EXPECT_EQ(j["suffix"], s.suffix);
    EXPECT_DOUBLE_EQ(j["created"].get<double>(), Date{1700000000}.toReference()); // the first write stays
    EXPECT_EQ(j["fingerprintVersion"], 1);
    EXPECT_EQ(j["previousKey"], VaultRetention::fingerprint(s.oldKey).value());
    EXPECT_EQ(j["restoredKey"], VaultRetention::fingerprint(s.newKey).value());
    EXPECT_EQ(j["confirmed"], false);

    // Another restored key is another record.
    ASSERT_OK(VaultRetention::record(s.vault, s.aside, s.suffix, s.keys, VaultRetention::fingerprint(s.oldKey).value(),
                                     VaultRetention::fingerprint(keyOf(3)).value(), Date{1700000000}));
    EXPECT_EQ(s.records().size(), 2u);
}

TEST(VaultRetentionTest, RecordFailsWhenTheParentCannotBeListed)
{
    test::TempDir tmp;
    test::MemoryKeychain keychain;
    KeyManager keys(keychain);
    // The folder that would hold the record does not exist. That has to come back as an error, not
    // be taken for a folder without records.
    auto result = VaultRetention::record(tmp / "missing" / "pelk", tmp / "missing" / "pelk-replaced-2024-01-02-030405",
                                         "replaced-2024-01-02-030405", keys, "a", "b", Date{0});
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isNoSuchFile(result.error()));
}

// The key passed to the sweep decides the outcome. The old key does not match the record's
// restoredKey, so even the confirmed flag stays as it was. The new key matches, and a single call
// then confirms the record and removes the folder, the key and the record.
TEST(VaultRetentionTest, SweepWaitsForTheRestoredKeyThenDeletesInOnePass)
{
    SetAside s;
    ASSERT_OK(s.record());

    s.sweep(s.oldKey); // the drawer in use does not hold the restored key yet
    EXPECT_TRUE(fs::exists(s.aside));
    EXPECT_TRUE(s.hasSetAsideKey());
    EXPECT_EQ(s.onlyRecord()["confirmed"], false);

    s.sweep(s.newKey);
    // symlink_status does not follow links, so this also rules out a dangling link at the path,
    // which plain exists() would report as missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.aside)));
    EXPECT_FALSE(s.hasSetAsideKey());
    EXPECT_TRUE(s.records().empty());
    EXPECT_TRUE(fs::exists(s.vault));
    EXPECT_EQ(s.connections.forFolder(s.aside)->admit() != nullptr, true); // admissions reopened
}

TEST(VaultRetentionTest, SweepLeavesWhatItCannotVerifyAndFinishesLater)
{
    {
        SCOPED_TRACE("set-aside key missing: the folder stays with its record");
        SetAside s;
        ASSERT_OK(s.record());
        // With no stored key there is nothing to compare with the record's previousKey, so the
        // folder must stay. The confirmation comes before this check and is kept.
        ASSERT_OK(s.keys.discardSetAsideRootKey(s.suffix));
        s.sweep(s.newKey);
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_EQ(s.onlyRecord()["confirmed"], true); // confirmed, so the next sweep skips that step
    }
    {
        SCOPED_TRACE("set-aside key is not the replaced drawer's");
        SetAside s;
        ASSERT_OK(s.record());
        // Stores another key under the same suffix. Its fingerprint differs from the record's
        // previousKey, so neither the key nor the folder may be deleted on the strength of this
        // record.
        ASSERT_OK(s.keys.setAsideRootKey(keyOf(9), s.suffix));
        s.sweep(s.newKey);
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_TRUE(s.hasSetAsideKey());
        EXPECT_EQ(s.records().size(), 1u);
    }
    {
        SCOPED_TRACE("folder and key gone already: only the record is removed");
        SetAside s;
        ASSERT_OK(s.record());
        fs::remove_all(s.aside);
        ASSERT_OK(s.keys.discardSetAsideRootKey(s.suffix));
        s.sweep(s.newKey);
        EXPECT_TRUE(s.records().empty());
    }
    {
        SCOPED_TRACE("folder gone, key still there: the key and then the record go");
        SetAside s;
        ASSERT_OK(s.record());
        fs::remove_all(s.aside);
        // The missing folder must not stop the sweep, or the old key would stay in the keychain
        // with nothing left to use it on.
        s.sweep(s.newKey);
        EXPECT_FALSE(s.hasSetAsideKey());
        EXPECT_TRUE(s.records().empty());
    }
    {
        SCOPED_TRACE("keychain locked: everything stays until it opens");
        SetAside s;
        ASSERT_OK(s.record());
        // The key is not queried while the keychain is locked, because hasSetAsideKey() could not
        // tell a failed lookup from a deleted key.
        s.keychain.setLocked(true);
        s.sweep(s.newKey);
        EXPECT_TRUE(fs::exists(s.aside));
        EXPECT_EQ(s.records().size(), 1u);
        s.keychain.setLocked(false);
        s.sweep(s.newKey);
        EXPECT_FALSE(fs::exists(s.aside));
        EXPECT_TRUE(s.records().empty());
    }
}

TEST(VaultRetentionTest, SweepNeverTouchesADrawerInUse)
{
    {
        SCOPED_TRACE("opened somewhere: shared use lock held");
        SetAside s;
        ASSERT_OK(s.record());
        {
            // The inner block bounds the lock's lifetime: the first sweep runs while it is held,
            // the second after it is gone. Without the block the second sweep would be held back
            // too.
            auto use = VaultRetention::UseLock::acquire(s.aside);
            ASSERT_OK(use);
            s.sweep(s.newKey);
            EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
            EXPECT_TRUE(s.hasSetAsideKey());
        }
        s.sweep(s.newKey);
        EXPECT_FALSE(fs::exists(s.aside));
    }
    {
        SCOPED_TRACE("a connection admitted to the set-aside drawer");
        SetAside s;
        ASSERT_OK(s.record());
        auto connections = s.connections.forFolder(s.aside);
        auto admission = connections->admit();
        // The admission stays in scope to the end of the case, so it has to be released by hand
        // before the second sweep. The gate must be open after the sweep that backs off as well as
        // after the one that deletes, or later connections would be refused.
        ASSERT_TRUE(admission);
        s.sweep(s.newKey);
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_TRUE(connections->isOpen());
        admission->release();
        s.sweep(s.newKey);
        EXPECT_FALSE(fs::exists(s.aside));
        EXPECT_TRUE(connections->isOpen());
    }
    {
        SCOPED_TRACE("restore journal present: nothing at all, not even confirmation");
        SetAside s;
        ASSERT_OK(s.record());
        // An empty JSON object is enough: the file's presence counts, not a valid entry in it. The
        // flag stays false, so the journal is looked at before the record is confirmed.
        test::writeFile(s.journal(), "{}");
        s.sweep(s.newKey);
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_EQ(s.onlyRecord()["confirmed"], false);
    }
    {
        SCOPED_TRACE("cancelled before it starts");
        SetAside s;
        ASSERT_OK(s.record());
        // The callback asks for cancellation from its first call, so the sweep has to consult it
        // before it writes the confirmation.
        VaultRetention::sweep(s.vault, s.keys, s.newKey, s.connections, [] { return true; });
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_EQ(s.onlyRecord()["confirmed"], false);
    }
}

TEST(VaultRetentionTest, SweepIgnoresRecordsOfOtherDrawersAndForeignShapes)
{
    SetAside s;
    // A record of the neighbouring drawer "other", whose set-aside folder and
    // key look just like ours.
    const fs::path other = s.tmp / "other";
    const fs::path otherAside = s.tmp / ("other-" + s.suffix);
    fs::create_directories(otherAside);
    // The fixture's own record() is not called, so this is the one record in the folder. Its file
    // name has the same prefix as a record of "pelk", and account, suffix and keys agree as well,
    // which leaves the drawer's path and folder name inside the record to tell the two apart.
    ASSERT_OK(VaultRetention::record(other, otherAside, s.suffix, s.keys, VaultRetention::fingerprint(s.oldKey).value(),
                                     VaultRetention::fingerprint(s.newKey).value(), Date{0}));
    s.sweep(s.newKey);
    EXPECT_TRUE(fs::exists(otherAside));
    EXPECT_EQ(s.onlyRecord()["confirmed"], false);
    EXPECT_TRUE(s.hasSetAsideKey());
}

TEST(VaultRetentionTest, SweepIgnoresRecordFilesItCannotTrust)
{
    struct Case {
        const char* name;
        // Runs after a valid record is written and before the sweep, and may damage the record
        // file or the folders around it.
        std::function<void(SetAside&, const fs::path& record)> spoil;
    };
    const Case cases[] = {
        {"empty file", [](SetAside&, const fs::path& r) { test::writeFile(r, ""); }},
        {"4,096 bytes",
         [](SetAside&, const fs::path& r) {
             std::string text = test::readFile(r);
             // Trailing spaces are valid after a JSON value, so the text still parses and it is
             // the size that gets the record refused.
             text.resize(4096, ' ');
             test::writeFile(r, text);
         }},
        {"symbolic link",
         [](SetAside& s, const fs::path& r) {
             const fs::path target = s.tmp / "elsewhere.json";
             // The link leads to the untouched record, so reading through it would succeed. The
             // refusal has to come from looking at the link itself.
             fs::rename(r, target);
             fs::create_symlink(target, r);
         }},
        {"not JSON", [](SetAside&, const fs::path& r) { test::writeFile(r, "not a record"); }},
        {"missing key",
         [](SetAside&, const fs::path& r) {
             Json j = parseJson(test::readFile(r)).value();
             j.erase("confirmed");
             test::writeFile(r, dumpJson(j));
         }},
        {"other account",
         [](SetAside&, const fs::path& r) {
             Json j = parseJson(test::readFile(r)).value();
             j["account"] = "someone-else";
             test::writeFile(r, dumpJson(j));
         }},
        {"name escaping the folder",
         [](SetAside&, const fs::path& r) {
             Json j = parseJson(test::readFile(r)).value();
             // Both fields change together, so the name is still "pelk-" plus the suffix and a
             // check that they agree would pass. The form of the suffix has to be checked as well.
             j["suffix"] = "replaced-../../x";
             j["name"] = "pelk-replaced-../../x";
             test::writeFile(r, dumpJson(j));
         }},
        {"fingerprint version 2",
         [](SetAside&, const fs::path& r) {
             Json j = parseJson(test::readFile(r)).value();
             j["fingerprintVersion"] = 2;
             test::writeFile(r, dumpJson(j));
         }},
        {"set-aside folder is a link",
         [](SetAside& s, const fs::path&) {
             const fs::path real = s.tmp / "real-drawer";
             fs::rename(s.aside, real);
             fs::create_directory_symlink(real, s.aside);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAside s;
        ASSERT_OK(s.record());
        const fs::path recordFile = s.records().front();
        c.spoil(s, recordFile);
        s.sweep(s.newKey);
        // Looks at the entry without following it, so in the link case it is the link that must
        // still be there. The next check does follow links, and for a linked folder it shows that
        // the real drawer kept its database.
        EXPECT_TRUE(fs::exists(fs::symlink_status(recordFile)));
        EXPECT_TRUE(fs::exists(s.aside / "vault.sqlite"));
        EXPECT_TRUE(s.hasSetAsideKey());
    }
}

TEST(VaultRetentionTest, DeletionRemovesLinksInsideTheDrawerNotWhatTheyPointTo)
{
    SetAside s;
    const fs::path outside = s.tmp / "keep";
    fs::create_directories(outside);
    test::writeFile(outside / "precious", "keep me");
    // One link leads to a folder from a nested level and the other to a file from the top level,
    // so the deletion meets both kinds on its way down. Following the first would empty the
    // outside folder.
    fs::create_directory_symlink(outside, s.aside / "attachments" / "link");
    fs::create_symlink(outside / "precious", s.aside / "file-link");
    ASSERT_OK(s.record());

    s.sweep(s.newKey);
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.aside)));
    EXPECT_EQ(test::readFile(outside / "precious"), "keep me");
}

} // namespace vaultRetentionTest
