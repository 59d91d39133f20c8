/*
 * Takes snapshot archives through writing, inspection, opening and re-wrapping under a new backup
 * key. The tests write a small database and file list with a BackupKey whose salt, rounds and
 * generation end up in the readable manifest. On opening, a stored key has to agree with those
 * three values, while a password is stretched anew. The re-wrap tests then compare manifest,
 * content and directory listing before and after, and require the old file to stay byte for byte
 * the same when a re-wrap is refused or cancelled.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Model/BackupError.h"
#include "tests/core/Archive/ArchiveTestSupport.h"
#include "tests/doubles/ManualClock.h"

namespace snapshotArchiveTest {

using namespace pelk;
using namespace pelk::test;
using namespace pelk::test::archive;
using VaultArchive::BackupKey;

namespace {

// Backup keys as the key store rebuilds them; a password is stretched with
// the lowest accepted rounds to keep the tests quick.
BackupKey keyFromPassword(const char* password, std::int64_t generation, std::uint8_t saltFill)
{
    // The generation is just a label here and does not enter the derivation. Different fills give
    // different salts, so keys made with other fills differ even for equal passwords.
    const Bytes salt = saltOf(saltFill);
    return BackupKey{VaultArchive::derive(password, salt, 100000).value(), salt, 100000, generation};
}

// Pairs the sources with their names inside the archive, which differ from those on disk: src/refs
// becomes refs.json. It holds paths and no content, so the temporary directory must still exist
// when the writer runs.
struct SnapshotFiles {
    std::filesystem::path database;
    std::filesystem::path refs;
    std::vector<VaultArchive::FileToArchive> list() const { return {{"refs.json", refs}, {"vault.sqlite", database}}; }
};

SnapshotFiles makeFiles(const TempDir& dir)
{
    std::filesystem::create_directories(dir / "src");
    // 1500000 bytes exceed one chunk of 1048576, so the snapshot needs more than one record.
    writeFile(dir / "src/db", std::string(1500000, 'd'));
    writeFile(dir / "src/refs", "{\"blobs\":[]}");
    return {dir / "src/db", dir / "src/refs"};
}

// Fixed values, so that the tests can compare the whole identity read back from a manifest, also
// after a re-wrap.
const VaultArchive::SnapshotIdentity identity{*Uuid::parse("11111111-2222-4333-8444-555555555555"), 1700000000500, 42,
                                              "before-join"};
// The reader insists on a root key of 32 bytes.
const Bytes rootKey(32, 0x33);

// Lists all names directly in the folder, so temporary files or folders left beside a snapshot
// would show as extra entries.
std::vector<std::string> folderEntriesOf(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SnapshotArchiveTest, WrittenSnapshotOpensWithPasswordOrStoredKey)
{
    TempDir dir;
    const SnapshotFiles files = makeFiles(dir);
    const BackupKey key = keyFromPassword("backup pw", 1, 1);
    const auto path = dir / "snap.pelksnap";
    ASSERT_OK(VaultArchive::writeSnapshot(files.list(), rootKey, 1, identity, key, std::nullopt,
                                          VaultArchive::neverCancelled, path));

    // No key is passed, so what follows is checked on the manifest as anyone holding the file can
    // read it.
    auto manifest = VaultArchive::inspect(path);
    ASSERT_OK(manifest);
    EXPECT_EQ(manifest->format, 2);
    EXPECT_EQ(manifest->createdAt, identity.createdAt);
    EXPECT_EQ(manifest->schemaVersion, 1);
    EXPECT_EQ(manifest->salt, key.salt);
    EXPECT_EQ(manifest->rounds, 100000u);
    EXPECT_EQ(manifest->keyGeneration, 1);
    EXPECT_EQ(manifest->snapshotSalt->size(), 32u);
    // Stays unset until a re-wrap records its time.
    EXPECT_FALSE(manifest->rewrappedAt);
    EXPECT_EQ(manifest->snapshot(), identity);

    auto withPassword = VaultArchive::readSnapshot(path, "backup pw", dir / "a");
    ASSERT_OK(withPassword);
    EXPECT_EQ(withPassword->rootKey.copyBytes(), rootKey);
    EXPECT_EQ(listFiles(dir / "a"), (std::vector<std::string>{"refs.json", "vault.sqlite"}));
    EXPECT_EQ(readFile(dir / "a/refs.json"), "{\"blobs\":[]}");

    // The stored key takes the place of the password and must lead to the same entries.
    auto withKey = VaultArchive::readSnapshot(path, key, dir / "b");
    ASSERT_OK(withKey);
    EXPECT_EQ(withKey->entries, withPassword->entries);

    // Differs from the right password in the case of one letter.
    auto wrong = VaultArchive::readSnapshot(path, "Backup pw", dir / "c");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().description(), "that password does not open this archive");
    EXPECT_TRUE(listFiles(dir / "c").empty());

    // Same files, same key: a fresh snapshot salt makes other ciphertext.
    ASSERT_OK(VaultArchive::writeSnapshot(files.list(), rootKey, 1, identity, key, std::nullopt,
                                          VaultArchive::neverCancelled, dir / "twin.pelksnap"));
    EXPECT_NE(VaultArchive::inspect(dir / "twin.pelksnap")->snapshotSalt, manifest->snapshotSalt);
    const Bytes one = readBytes(path), two = readBytes(dir / "twin.pelksnap");
    const auto r1 = recordOffsets(one), r2 = recordOffsets(two);
    // Compares from the first record on. The manifests already differ by their salts, so comparing
    // whole files would prove nothing about the ciphertext.
    EXPECT_NE(Bytes(one.begin() + static_cast<std::ptrdiff_t>(r1[0]), one.end()),
              Bytes(two.begin() + static_cast<std::ptrdiff_t>(r2[0]), two.end()));
}

TEST(SnapshotArchiveTest, KeysOfOtherGenerationsAndOtherArchivesAreRefused)
{
    TempDir dir;
    const SnapshotFiles files = makeFiles(dir);
    const BackupKey first = keyFromPassword("one", 1, 1);
    const BackupKey second = keyFromPassword("two", 2, 2);
    const auto path = dir / "snap.pelksnap";
    ASSERT_OK(VaultArchive::writeSnapshot(files.list(), rootKey, 1, identity, second, std::nullopt,
                                          VaultArchive::neverCancelled, path));

    // These two copies keep the key bytes of `second` and change one label each. The bytes could
    // still decrypt the snapshot, so a refusal shows that salt and rounds are compared as well as
    // the generation.
    BackupKey sameNumberOtherSalt = second;
    sameNumberOtherSalt.salt = saltOf(9);
    BackupKey sameNumberOtherRounds = second;
    sameNumberOtherRounds.rounds = 200000;
    struct Case {
        const char* name;
        const BackupKey* key;
    } cases[] = {{"older generation", &first},
                 {"same generation, other salt", &sameNumberOtherSalt},
                 {"same generation, other rounds", &sameNumberOtherRounds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = VaultArchive::readSnapshot(path, *c.key, dir / "out");
        ASSERT_FALSE(r.ok());
        // The number is that of the archive, so it reads 2 even for the keys that are themselves
        // labelled generation 2.
        EXPECT_EQ(r.error().description(), "that snapshot was made with an earlier backup password (generation 2)");
        // The refusal comes before the destination is created, which is also why the cases can
        // share one path.
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }

    // A whole-drawer archive is not a snapshot, before any key is derived.
    for (bool withPassword : {true, false}) {
        // Covers both overloads. The password is the fixture's own, so the refusal can be due to
        // the kind of archive alone.
        auto r = withPassword ? VaultArchive::readSnapshot(fixture("whole-drawer.pelk"), fixturePassword, dir / "w")
                              : VaultArchive::readSnapshot(fixture("whole-drawer.pelk"), first, dir / "w");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description(), "that file is a whole-drawer archive, not a snapshot from a backup folder");
        EXPECT_FALSE(std::filesystem::exists(dir / "w"));
    }

    // The writer refuses a snapshot without schema version.
    Status noSchema = VaultArchive::writeSnapshot(files.list(), rootKey, std::nullopt, identity, first, std::nullopt,
                                                  VaultArchive::neverCancelled, dir / "x.pelksnap");
    ASSERT_FALSE(noSchema.ok());
    // The writer reports the missing value with the same wording that a reader uses for a damaged
    // file.
    EXPECT_EQ(noSchema.error().description(), "that archive is damaged: legacy archive schema is absent");
}

TEST(SnapshotArchiveTest, RewrapKeepsIdentityAndContentUnderTheNewKey)
{
    TempDir dir;
    const SnapshotFiles files = makeFiles(dir);
    const BackupKey first = keyFromPassword("one", 1, 1);
    const BackupKey second = keyFromPassword("two", 2, 2);
    // A folder of its own, so that the listings below hold the snapshot and nothing from the
    // sources.
    std::filesystem::create_directories(dir / "backups");
    const auto path = dir / "backups/snap.pelksnap";
    ASSERT_OK(VaultArchive::writeSnapshot(files.list(), rootKey, 7, identity, first, std::nullopt,
                                          VaultArchive::neverCancelled, path));
    const auto before = VaultArchive::inspect(path).value();

    // The clock counts in seconds and the manifest in milliseconds: 1800000000.0004 s is
    // 1800000000000.4 ms and is stored as 1800000000000.
    const test::ManualClock clock(Date{1800000000.0004});
    ASSERT_OK(VaultArchive::rewrapSnapshot(path, first, second, VaultArchive::neverCancelled, clock));
    EXPECT_EQ(folderEntriesOf(dir / "backups"), std::vector<std::string>{"snap.pelksnap"});

    const auto after = VaultArchive::inspect(path).value();
    // Identity and schema version carry over, while generation, salt and snapshot salt are
    // replaced and the time of the re-wrap is added.
    EXPECT_EQ(after.snapshot(), identity);
    EXPECT_EQ(after.schemaVersion, 7);
    EXPECT_EQ(after.keyGeneration, 2);
    EXPECT_EQ(after.salt, second.salt);
    EXPECT_EQ(after.rewrappedAt, 1800000000000);
    EXPECT_NE(after.snapshotSalt, before.snapshotSalt);

    auto opened = VaultArchive::readSnapshot(path, second, dir / "o");
    ASSERT_OK(opened);
    EXPECT_EQ(opened->rootKey.copyBytes(), rootKey);
    EXPECT_EQ(readFile(dir / "o/vault.sqlite"), readFile(files.database));
    auto old = VaultArchive::readSnapshot(path, first, dir / "p");
    ASSERT_FALSE(old.ok());
    EXPECT_TRUE(old.error().is<VaultArchiveError>(VaultArchiveError::Code::otherGeneration));

    // Re-wrapping again from the old key changes nothing.
    const Bytes bytes = readBytes(path);
    // The file now carries generation 2 and `first` is generation 1, so opening it fails before
    // anything is rewritten.
    Status again = VaultArchive::rewrapSnapshot(path, first, second, VaultArchive::neverCancelled, clock);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().description(), "that snapshot was made with an earlier backup password (generation 2)");
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(folderEntriesOf(dir / "backups"), std::vector<std::string>{"snap.pelksnap"});
}

TEST(SnapshotArchiveTest, CancelledRewrapLeavesTheOldSnapshot)
{
    TempDir dir;
    const SnapshotFiles files = makeFiles(dir);
    const BackupKey first = keyFromPassword("one", 1, 1);
    const BackupKey second = keyFromPassword("two", 2, 2);
    std::filesystem::create_directories(dir / "backups");
    const auto path = dir / "backups/snap.pelksnap";
    ASSERT_OK(VaultArchive::writeSnapshot(files.list(), rootKey, 1, identity, first, std::nullopt,
                                          VaultArchive::neverCancelled, path));
    const Bytes bytes = readBytes(path);

    // Once while opening, once while writing the new archive.
    for (int cancelAt : {2, 6}) {
        SCOPED_TRACE(cancelAt);
        // Starts from zero in each round, so cancelAt counts the polls of one re-wrap. The second
        // round also relies on the first having left the old snapshot in place.
        int polls = 0;
        // The check returns true exactly once: with cancelAt 2 it answers false, true, then false
        // again. A single true must therefore be enough to stop the work, because a re-wrap that
        // carried on would succeed and change the file.
        Status s = VaultArchive::rewrapSnapshot(
            path, first, second, [&] { return ++polls == cancelAt; }, SystemClock::shared());
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(isCancellation(s.error()));
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(folderEntriesOf(dir / "backups"), std::vector<std::string>{"snap.pelksnap"});
    }
}

} // namespace snapshotArchiveTest
