/*
 * Writes real archives into temporary folders and reads them back, checking both the result and
 * what is left on disk after success, refusal or cancellation. makeDrawer() lays down three source
 * files under src, drawerFiles() pairs them with archive names, and VaultArchive::write() packs
 * them for read(), open() or inspect(). An archive that is later read by password must be written
 * with passwordKey() on the same manifest, because the salt and rounds stored there decide the
 * key. FailingFileMover makes chosen file operations fail, and folderEntries() reveals work files
 * that were not removed.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/SystemError.h"
#include "tests/core/Archive/ArchiveTestSupport.h"
#include "tests/doubles/FailingFileMover.h"

#include <cerrno>
#include <sys/stat.h>

namespace vaultArchiveFilesTest {

using namespace pelk;
using namespace pelk::test;
using namespace pelk::test::archive;

namespace {

const std::string damaged = "that archive is damaged: ";

// Paths of the three source files, with the database contents also kept in memory so a restored
// copy can be compared without trusting the file on disk. The paths stay valid only while the
// TempDir given to makeDrawer() lives.
struct Drawer {
    std::filesystem::path database;
    std::filesystem::path attachment;
    std::filesystem::path empty;
    std::string databaseBytes;
};

// A database larger than two chunks, so a write spans several records.
Drawer makeDrawer(const TempDir& dir)
{
    std::filesystem::create_directories(dir / "src");
    Drawer d{dir / "src/vault.sqlite", dir / "src/blob", dir / "src/empty", {}};
    // 2 * 1048576 + 12345 is 2109497 bytes, so the size is not a whole number of chunks and the
    // last record is a partial one.
    d.databaseBytes.resize(2 * 1048576 + 12345);
    for (std::size_t i = 0; i < d.databaseBytes.size(); ++i)
        d.databaseBytes[i] = static_cast<char>((i * 31) >> 3);
    writeFile(d.database, d.databaseBytes);
    writeFile(d.attachment, "attachment bytes");
    writeFile(d.empty, "");
    return d;
}

// The order here is the order of the entries that read() reports, so tests index them as 0 for the
// database, 1 for the attachment and 2 for the empty file. One attachment name is in lower case
// and the other in upper case, which exercises the normalising of names.
std::vector<VaultArchive::FileToArchive> drawerFiles(const Drawer& d)
{
    return {{"vault.sqlite", d.database},
            {"attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b", d.attachment},
            {"attachments/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", d.empty}};
}

// Whole-drawer archives are only read by the system; tests write them with
// the raw writer and the password's key.
SecretBytes passwordKey(const VaultArchive::Manifest& m, const char* password)
{
    // The salt and rounds must pass the key stretching checks, since value() is taken without
    // looking at the result first.
    return VaultArchive::derive(password, m.salt, m.rounds).value();
}

// Lists one level only, folders and hidden names included, so a forgotten work folder shows up as
// an extra name. Sorting is needed because directory_iterator promises no order. The sources live
// in src, which is why the expected lists contain that name.
std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Follows one archive the whole way: write it, check the header bytes by hand, inspect the
// manifest without a password, then restore it and compare contents.
TEST(VaultArchiveFilesTest, WrittenArchiveOpensWithItsPassword)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    const auto manifest = wholeDrawerManifest();
    const Bytes rootKey(32, 0x5A);
    ASSERT_OK(VaultArchive::write(drawerFiles(d), rootKey, manifest, passwordKey(manifest, "pw"),
                                  VaultArchive::neverCancelled, dir / "drawer.pelk"));
    // Nothing but the archive is left in the destination folder.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));

    const Bytes bytes = readBytes(dir / "drawer.pelk");
    const std::string manifestText = manifest.encoded();
    // The offsets fix the header layout: 8 marker bytes at 0, a 16-bit format at 8, a 32-bit
    // manifest length at 10, and the manifest text from 14. Both numbers are big-endian, so a
    // change to field width or byte order fails here even if writer and reader still agree with
    // each other.
    EXPECT_EQ(asText(ByteView(bytes).first(8)), "ZUZARAVO");
    EXPECT_EQ(VaultArchive::readBigEndian16(ByteView(bytes).subspan(8, 2)), 1);
    EXPECT_EQ(VaultArchive::readBigEndian32(ByteView(bytes).subspan(10, 4)), manifestText.size());
    EXPECT_EQ(asText(ByteView(bytes).subspan(14, manifestText.size())), manifestText);
    // The database and the 16-byte attachment come to 2109513 bytes: two full chunks and a
    // remainder, hence three records. The count follows the total, not the number of files.
    EXPECT_EQ(recordOffsets(bytes).size(), 3u);

    auto inspected = VaultArchive::inspect(dir / "drawer.pelk");
    ASSERT_OK(inspected);
    EXPECT_EQ(*inspected, manifest);

    // Neither restore nor restore/work exists yet, so read() has to create the nested folders
    // itself.
    auto restored = VaultArchive::read(dir / "drawer.pelk", "pw", dir / "restore/work");
    ASSERT_OK(restored);
    EXPECT_EQ(restored->rootKey.copyBytes(), rootKey);
    ASSERT_EQ(restored->entries.size(), 3u);
    EXPECT_EQ(restored->entries[0].size, static_cast<std::int64_t>(d.databaseBytes.size()));
    EXPECT_EQ(restored->entries[2].size, 0);
    // A zero-length file still gets an entry and a digest, and is not dropped for having no
    // content.
    EXPECT_EQ(restored->entries[2].digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(readFile(dir / "restore/work/vault.sqlite"), d.databaseBytes);
    // The name went in with a lower-case UUID and comes out in upper case. On a case-sensitive
    // file system, looking for the original spelling would fail.
    EXPECT_EQ(readFile(dir / "restore/work/attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B"), "attachment bytes");
}

// Feeds write() one bad input at a time and requires both the exact message and an untouched
// destination folder. Checking has to come before the partial file is made, or the listing would
// show more than src.
TEST(VaultArchiveFilesTest, InputsAreRefusedBeforeAnythingIsCreated)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    // Nothing written here is ever opened, so a random key serves and no password needs
    // stretching.
    const SecretBytes key = Crypto::randomKey().value();
    auto noSchema = wholeDrawerManifest();
    noSchema.schemaVersion.reset();
    // Still has its schema version; only format and kind differ from a whole-drawer manifest. It
    // is refused with the same text as a manifest that lacks the version, so write() does not
    // accept portable archives even when the version is there.
    auto portable = wholeDrawerManifest();
    portable.format = 3;
    portable.kind = VaultArchive::Manifest::Kind::portable;

    // The duplicate case uses one UUID in two spellings. They differ as strings but name the same
    // file once normalised, so comparing the raw names would let both through.
    struct Case {
        const char* name;
        std::vector<VaultArchive::FileToArchive> files;
        VaultArchive::Manifest manifest;
        std::string error;
    } cases[] = {
        {"plain file name",
         {{"notes.txt", d.attachment}},
         wholeDrawerManifest(),
         "that archive contains something a vault does not: notes.txt"},
        {"refs.json without kind",
         {{"vault.sqlite", d.database}, {"refs.json", d.attachment}},
         wholeDrawerManifest(),
         "that archive contains something a vault does not: refs.json"},
        {"snapshot of a database alone",
         {{"vault.sqlite", d.database}},
         snapshotManifest(),
         damaged + "a snapshot has to hold a database and its list of files"},
        {"snapshot of nothing",
         {},
         snapshotManifest(),
         damaged + "a snapshot has to hold a database and its list of files"},
        {"same attachment twice",
         {{"attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b", d.attachment},
          {"attachments/0F5E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B", d.attachment}},
         wholeDrawerManifest(),
         damaged + "it names the same file twice"},
        {"no schema version", {{"vault.sqlite", d.database}}, noSchema, damaged + "legacy archive schema is absent"},
        {"portable manifest", {{"vault.sqlite", d.database}}, portable, damaged + "legacy archive schema is absent"},
        {"a folder as a file", {{"vault.sqlite", dir / "src"}}, wholeDrawerManifest(), "cannot read src"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status s =
            VaultArchive::write(c.files, Bytes(32), c.manifest, key, VaultArchive::neverCancelled, dir / "a.pelk");
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().description(), c.error);
        // Runs after each case in the same folder, so a leftover from one case would also fail the
        // cases after it.
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"src"}));
    }

    // A missing input is the platform's own error, still recognisable.
    Status missing = VaultArchive::write({{"vault.sqlite", dir / "gone"}}, Bytes(32), wholeDrawerManifest(), key,
                                         VaultArchive::neverCancelled, dir / "a.pelk");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));

    // Unlike read(), write() does not create a missing parent folder. The message gives the file
    // name alone, without the path.
    Status noFolder = VaultArchive::write({{"vault.sqlite", d.database}}, Bytes(32), wholeDrawerManifest(), key,
                                          VaultArchive::neverCancelled, dir / "absent/a.pelk");
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().description(), "cannot write a.pelk");
}

// Replacement is all or nothing: until the new archive is complete, the destination must keep its
// old bytes. The loop needs no knowledge of how many polls a write makes, because it raises
// cancelAt until a run ends before reaching it.
TEST(VaultArchiveFilesTest, ExistingArchiveIsReplacedOnlyWhenTheNewOneIsComplete)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    const SecretBytes key = Crypto::randomKey().value();
    const auto destination = dir / "drawer.pelk";
    writeFile(destination, "the previous archive");

    // Cancel at each poll in turn: hashing, sealing, before the final chunk
    // and after the flush. Each leaves the old archive and no work files.
    for (int cancelAt = 1;; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        int polls = 0;
        bool seenEverything = false;
        // The callback answers true at one poll only. If write() ignored that answer it would go
        // on to succeed, the loop would stop early, and the check on cancelAt below would catch
        // it.
        Status s = VaultArchive::write(
            drawerFiles(d), Bytes(32), wholeDrawerManifest(), key, [&] { return ++polls == cancelAt; }, destination);
        if (s.ok()) {
            seenEverything = true;
        } else {
            EXPECT_TRUE(isCancellation(s.error())) << s.error().description();
            EXPECT_EQ(readFile(destination), "the previous archive");
            EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));
        }
        if (seenEverything) {
            // With N polls in a full write, the first success comes at cancelAt = N + 1. More than
            // 6 therefore means at least six polls, enough to reach the stages named above.
            EXPECT_GT(cancelAt, 6);
            break;
        }
    }
    // The old contents were plain text with no archive header, so a manifest that can be read
    // proves the replacement took place.
    auto m = VaultArchive::inspect(destination);
    ASSERT_OK(m);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));
}

// partialFile() chooses where an archive is built before it is moved into place. It prefers a
// hidden folder next to the destination, and falls back to a hidden file there when the folder
// cannot be made.
TEST(VaultArchiveFilesTest, PartialFileFallsBackToTheHiddenSibling)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    const auto destination = dir / "drawer.pelk";

    auto candidate = VaultArchive::partialFile(destination);
    ASSERT_OK(candidate);
    // Must stop the test when no folder was made, because the following lines dereference it.
    ASSERT_TRUE(candidate->directory);
    EXPECT_EQ(candidate->file.parent_path(), *candidate->directory);
    EXPECT_EQ(candidate->file.filename(), "drawer.pelk");
    EXPECT_EQ(candidate->directory->parent_path(), dir.path());
    EXPECT_EQ(candidate->directory->filename().string().front(), '.');
    // Cleaning up falls to whoever called partialFile(). Left in place, the folder would appear in
    // the listing at the end of this test.
    std::filesystem::remove_all(*candidate->directory);

    FailingFileMover noFolder;
    noFolder.directoryFailure = EACCES;
    writeFile(dir / ".drawer.pelk.partial", "stale bytes from a crash");
    auto sibling = VaultArchive::partialFile(destination, noFolder);
    ASSERT_OK(sibling);
    EXPECT_EQ(sibling->file, dir / ".drawer.pelk.partial");
    EXPECT_FALSE(sibling->directory);
    // The stale bytes must be gone before writing starts, otherwise the tail of a longer old file
    // could survive behind a shorter new archive.
    EXPECT_EQ(std::filesystem::file_size(sibling->file), 0u);
    struct stat st { };
    ::stat(sibling->file.c_str(), &st);
    // Read and write for the owner and nothing for group or others, even though the file already
    // existed before the call.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A whole write through the sibling leaves nothing of it behind.
    ASSERT_OK(VaultArchive::write(drawerFiles(d), Bytes(32), wholeDrawerManifest(), Crypto::randomKey().value(),
                                  VaultArchive::neverCancelled, destination, noFolder));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));
}

// EXDEV is what rename reports when source and destination are on different file systems. It is
// the one rename failure shown here that leads to a copy, and that copy must work with and without
// an archive already at the destination.
TEST(VaultArchiveFilesTest, RenameAcrossVolumesFallsBackToACopy)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    const auto manifest = wholeDrawerManifest();
    const SecretBytes key = passwordKey(manifest, "pw");
    const auto destination = dir / "drawer.pelk";
    FailingFileMover acrossVolumes;
    acrossVolumes.renameFailure = EXDEV;

    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            writeFile(destination, "older");
        else
            std::filesystem::remove(destination);
        ASSERT_OK(VaultArchive::write(drawerFiles(d), Bytes(32, 1), manifest, key, VaultArchive::neverCancelled,
                                      destination, acrossVolumes));
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));
        auto restored = VaultArchive::read(destination, "pw", dir / (existing ? "o1" : "o0"));
        ASSERT_OK(restored);
        // Has to go before the next round, whose folder listing expects nothing but the archive
        // and src.
        std::filesystem::remove_all(dir / (existing ? "o1" : "o0"));
    }

    // Any other rename failure is reported and the old archive stays.
    const Bytes before = readBytes(destination);
    FailingFileMover refused;
    refused.renameFailure = EACCES;
    // The root key is filled with 2 where the earlier writes used 1, so this archive would differ
    // from the old one and an accidental replacement could not pass the byte comparison.
    Status s = VaultArchive::write(drawerFiles(d), Bytes(32, 2), manifest, key, VaultArchive::neverCancelled,
                                   destination, refused);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().description(), "cannot write drawer.pelk");
    EXPECT_EQ(readBytes(destination), before);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"drawer.pelk", "src"}));
}

// read() takes whole-drawer archives. Snapshots and portable archives must be turned away on their
// manifest, before the output folder is made.
TEST(VaultArchiveFilesTest, ReadRefusesArchivesOfAnotherKindBeforeCreatingAnything)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    // The key is random and unrelated to "pw", so the reply must name the wrong kind of archive
    // rather than a wrong password.
    VaultArchive::BackupKey backupKey{Crypto::randomKey().value(), saltOf(4), 100000, 1};
    ASSERT_OK(VaultArchive::writeSnapshot({{"vault.sqlite", d.database}, {"refs.json", d.attachment}}, Bytes(32), 1,
                                          {Uuid::random(), 1, 1, std::nullopt}, backupKey, std::nullopt,
                                          VaultArchive::neverCancelled, dir / "s.pelksnap"));
    auto snapshot = VaultArchive::read(dir / "s.pelksnap", "pw", dir / "out1");
    ASSERT_FALSE(snapshot.ok());
    EXPECT_EQ(snapshot.error().description(),
              "that file is one snapshot from a pelk backup folder, not a whole backup. Choose the backup folder it "
              "is in to restore from it.");
    EXPECT_FALSE(std::filesystem::exists(dir / "out1"));

    // Just a header and manifest with no records behind them, so read() has to decide from the
    // manifest alone.
    writeBytes(dir / "p.pelk", header(3, toBytes("{\"format\":3,\"kind\":\"portable\",\"createdAt\":1,\"salt\":\""
                                                 + base64Encode(saltOf(1)) + "\",\"rounds\":600000}")));
    auto portable = VaultArchive::read(dir / "p.pelk", "pw", dir / "out2");
    ASSERT_FALSE(portable.ok());
    const auto* e = portable.error().as<PortableError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, PortableError::Code::invalid);
    EXPECT_EQ(e->detail, "use the portable importer");
    EXPECT_FALSE(std::filesystem::exists(dir / "out2"));

    auto missing = VaultArchive::read(dir / "none.pelk", "pw", dir / "out3");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error()));
}

// Uses open(), the lower-level entry where the caller supplies the folder creator, the cancel
// check and a function that picks the key from the manifest. A failure must take away what open()
// made and leave what the caller had.
TEST(VaultArchiveFilesTest, OpeningFailuresLeaveTheDestinationAsFound)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    const auto manifest = wholeDrawerManifest();
    const SecretBytes key = passwordKey(manifest, "pw");
    ASSERT_OK(
        VaultArchive::write(drawerFiles(d), Bytes(32), manifest, key, VaultArchive::neverCancelled, dir / "a.pelk"));

    // Cancelled between records.
    int polls = 0;
    auto cancelled = VaultArchive::open(
        dir / "a.pelk", dir / "out", VaultArchive::createDirectories, [&] { return ++polls == 3; }, fixedKey(key));
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(isCancellation(cancelled.error()));
    EXPECT_TRUE(listFiles(dir / "out").empty());

    // A folder where a file must go is the caller's and stays; the error
    // names the file that could not be made.
    std::filesystem::create_directories(dir / "busy/vault.sqlite");
    writeFile(dir / "busy/keep.txt", "mine");
    auto blocked = VaultArchive::open(dir / "a.pelk", dir / "busy", VaultArchive::createDirectories,
                                      VaultArchive::neverCancelled, fixedKey(key));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().description(), "cannot write vault.sqlite");
    // Both names belong to the caller, so cleanup must not clear the whole destination folder.
    EXPECT_EQ(listFiles(dir / "busy"), (std::vector<std::string>{"keep.txt", "vault.sqlite"}));

    // The key chooser's error comes back unchanged and nothing is created.
    auto refused = VaultArchive::open(
        dir / "a.pelk", dir / "never", VaultArchive::createDirectories, VaultArchive::neverCancelled,
        [](const VaultArchive::Manifest&) -> Result<SecretBytes> { return VaultArchiveError::notASnapshot(); });
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<VaultArchiveError>(VaultArchiveError::Code::notASnapshot));
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
}

TEST(VaultArchiveFilesTest, SizeAndDigestOfFiles)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    auto size = VaultArchive::size(d.database);
    ASSERT_OK(size);
    EXPECT_EQ(*size, static_cast<std::int64_t>(d.databaseBytes.size()));
    auto digest = VaultArchive::digest(d.database);
    ASSERT_OK(digest);
    // The expected value hashes the bytes held in memory, independently of how digest() reads the
    // file.
    EXPECT_EQ(*digest, hexEncode(Crypto::sha256(asBytes(d.databaseBytes)).value()));
    auto cancelled = VaultArchive::digest(d.database, [] { return true; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().description(), "the backup was cancelled");
    // A folder can be found on disk but has no archive contents, so it is reported as unreadable
    // instead of being given a size.
    auto folder = VaultArchive::size(dir / "src");
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().is<VaultArchiveError>(VaultArchiveError::Code::cannotRead));
}

TEST(VaultArchiveFilesTest, OnlyRegularFilesAreOpenedAsArchives)
{
    TempDir dir;
    // A FIFO with no writer would block a plain open for ever.
    const auto fifo = dir / "chosen.pelk";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A regression here shows up as a hanging test rather than a failed check.
    auto fromFifo = VaultArchive::inspect(fifo);
    ASSERT_FALSE(fromFifo.ok());
    EXPECT_TRUE(fromFifo.error().is<FileError>(FileError::Code::fileReadUnknown));

    auto fromFolder = VaultArchive::inspect(dir.path());
    ASSERT_FALSE(fromFolder.ok());
}

TEST(VaultArchiveFilesTest, ManifestTheReaderWouldRefuseIsNotWritten)
{
    TempDir dir;
    const Drawer d = makeDrawer(dir);
    auto manifest = wholeDrawerManifest();
    // The reason alone fills the whole limit, so the encoded manifest, with its other fields and
    // punctuation, is sure to exceed it.
    manifest.reason = std::string(VaultArchive::maximumManifestBytes, 'r');
    auto r = VaultArchive::write(drawerFiles(d), Bytes(32, 1), manifest, passwordKey(manifest, "pw"),
                                 VaultArchive::neverCancelled, dir / "drawer.pelk");
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "drawer.pelk"));
}

} // namespace vaultArchiveFilesTest
