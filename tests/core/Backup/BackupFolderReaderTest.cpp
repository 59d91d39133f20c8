/*
 * Checks how snapshots are found when the user picks a folder at some level of a backup, and how a
 * snapshot leads back to its backup folder. The helpers write only a header with a manifest, since
 * that is as far as a listing reads. Two writers share one destination, and their snapshots have
 * to come out as one list, newest first. Files that are no readable snapshot are passed over, and
 * a choice with nothing left to list is an error that names the chosen folder.
 */
#include "core/Backup/BackupFolderReader.h"
#include "core/Model/BackupError.h"
#include "core/Platform/FileTree.h"
#include "tests/core/Archive/ArchiveTestSupport.h"

namespace backupFolderReaderTest {

using namespace pelk;
using namespace pelk::test;
using namespace pelk::test::archive;
namespace fs = std::filesystem;

namespace {

const Uuid writerA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid writerB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");

// A snapshot file as far as a listing reads it: header and manifest.
fs::path writeSnapshot(const BackupFolder& folder, std::int64_t createdAt, std::int64_t revision,
                       std::optional<std::string> reason = std::nullopt, const char* name = nullptr)
{
    VaultArchive::Manifest m = snapshotManifest();
    m.createdAt = createdAt;
    m.revision = revision;
    // Derived from the revision so that the two numbers differ and cannot be swapped unnoticed:
    // revision 1 gives generation 2, and revision 3 gives 1.
    m.keyGeneration = revision % 3 + 1;
    m.snapshotID = Uuid::random();
    m.reason = std::move(reason);
    // Without a name of its own the file is called what a backup would call it, from its time and
    // id. The tests pass a name to plant a hidden file.
    const fs::path url =
        folder.snapshots() / (name ? std::string(name) : BackupFolder::snapshotName(m.created(), *m.snapshotID));
    writeBytes(url, header(VaultArchive::snapshotFormat, asBytes(m.encoded())));
    return url;
}

struct Backups {
    TempDir tmp;
    fs::path destination = tmp / "Disk";
    BackupFolder a{destination, writerA};
    BackupFolder b{destination, writerB};
    fs::path a1, a2, b1;

    // The times are interleaved between the writers: a1 at 1, b1 at 2 and a2 at 3 seconds past the
    // same moment. Listing one writer after the other would therefore give the wrong order.
    Backups()
    {
        EXPECT_OK(a.prepare());
        EXPECT_OK(b.prepare());
        a1 = writeSnapshot(a, 1700000001000, 1, std::string("before-join"));
        a2 = writeSnapshot(a, 1700000003000, 2);
        b1 = writeSnapshot(b, 1700000002000, 3, std::string("not-a-reason"));
    }
};

std::vector<fs::path> urls(const std::vector<BackupSnapshotListing>& listings)
{
    std::vector<fs::path> out;
    for (const auto& l : listings)
        out.push_back(l.url);
    return out;
}

} // namespace

TEST(BackupFolderReaderTest, ListsFromEveryLevelNewestFirst)
{
    Backups backups;
    // The upper levels show both writers, with or without a trailing slash. From a writer's folder
    // downwards only that writer's snapshots appear.
    const struct {
        const char* name;
        fs::path folder;
        std::vector<fs::path> expected;
    } cases[] = {
        {"chosen folder", backups.destination, {backups.a2, backups.b1, backups.a1}},
        {"pelk Backups", backups.destination / "pelk Backups", {backups.a2, backups.b1, backups.a1}},
        {"pelk Backups/", backups.destination / "pelk Backups/", {backups.a2, backups.b1, backups.a1}},
        {"writer folder", backups.a.directory(), {backups.a2, backups.a1}},
        {"snapshots folder", backups.b.snapshots(), {backups.b1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = BackupFolderReader::snapshots(c.folder);
        ASSERT_OK(listed);
        EXPECT_EQ(urls(*listed), c.expected);
    }

    const auto all = BackupFolderReader::snapshots(backups.destination);
    ASSERT_OK(all);
    // The last entry is the oldest, a1, written with revision 1 and so with generation 2.
    const BackupSnapshotListing& first = all->back();
    EXPECT_EQ(first.created, Date::fromMillis(1700000001000));
    EXPECT_EQ(first.revision, 1);
    EXPECT_EQ(first.generation, 2);
    EXPECT_EQ(first.writer, writerA.upper());
    EXPECT_EQ(first.reason, VaultArchive::SnapshotReason::beforeJoin);
    EXPECT_FALSE((*all)[0].reason);
    EXPECT_FALSE((*all)[1].reason); // a text that is no known reason
}

TEST(BackupFolderReaderTest, SkipsDamagedHiddenAndOtherArchives)
{
    Backups backups;
    // The name ends like a snapshot's but the content is no archive. It is passed over, and the
    // good snapshots beside it are still listed.
    writeFile(backups.a.snapshots() / "damaged.pelksnap", "ZUZARAVO garbage");
    // A valid snapshot with a later time than the others. If hidden files were listed, it would
    // stand at the top.
    writeSnapshot(backups.a, 1800000000000, 9, std::nullopt, ".hidden.pelksnap");
    // Two well-formed archives of other kinds follow under a snapshot's extension. The format in
    // the header decides, not the file name.
    VaultArchive::Manifest portable;
    portable.format = VaultArchive::format;
    portable.createdAt = 1800000000000;
    portable.salt = saltOf(1);
    portable.rounds = 100000;
    portable.kind = VaultArchive::Manifest::Kind::portable;
    writeBytes(backups.a.snapshots() / "portable.pelksnap", header(VaultArchive::format, asBytes(portable.encoded())));
    const VaultArchive::Manifest whole = wholeDrawerManifest();
    writeBytes(backups.a.snapshots() / "whole.pelksnap",
               header(VaultArchive::wholeDrawerFormat, asBytes(whole.encoded())));
    // Nobody writes to this FIFO, so a listing that opened it in blocking mode would hang here
    // instead of failing.
    ASSERT_TRUE(makeFifo(backups.a.snapshots() / "fifo.pelksnap"));

    const auto listed = BackupFolderReader::snapshots(backups.a.directory());
    ASSERT_OK(listed);
    EXPECT_EQ(urls(*listed), (std::vector<fs::path>{backups.a2, backups.a1}));
}

TEST(BackupFolderReaderTest, NoSnapshotIsNotABackupFolder)
{
    TempDir tmp;
    const BackupFolder folder(tmp / "Disk", writerA);
    // The folders are complete, but the one file in them cannot be read as a snapshot, so the
    // result is the same as for a folder that does not exist.
    ASSERT_OK(folder.prepare());
    writeFile(folder.snapshots() / "bad.pelksnap", "nothing");
    // A "snapshots" folder without "blobs" beside it is an ordinary folder.
    fs::create_directories(tmp / "loose/snapshots");
    // The snapshot itself is valid here, and only the missing "blobs" folder rules the choice out.
    writeSnapshot(BackupFolder::atWriterDirectory(tmp / "loose"), 1700000000000, 1);

    for (const fs::path& chosen : {tmp / "Disk", tmp / "nowhere", tmp / "loose/snapshots"}) {
        SCOPED_TRACE(chosen.string());
        const auto listed = BackupFolderReader::snapshots(chosen);
        ASSERT_FALSE(listed.ok());
        ASSERT_TRUE(listed.error().is<BackupError>(BackupError::Code::notABackupFolder));
        // The error carries the path as it was chosen, not a folder derived from it on the way.
        EXPECT_EQ(listed.error().as<BackupError>()->url, chosen);
    }
}

TEST(BackupFolderReaderTest, EqualTimesKeepTheWritersListingOrder)
{
    Backups backups;
    const fs::path tieA = writeSnapshot(backups.a, 1900000000000, 10);
    const fs::path tieB = writeSnapshot(backups.b, 1900000000000, 11);
    // The order between equal times comes from the order in which the writers are listed, so the
    // test asks for that order instead of assuming that A precedes B.
    const auto names = FileTree::listNames(backups.destination / "pelk Backups");
    ASSERT_OK(names);
    const bool aFirst = names->front() == writerA.upper();
    const auto listed = BackupFolderReader::snapshots(backups.destination);
    ASSERT_OK(listed);
    ASSERT_GE(listed->size(), 2u);
    // The tied pair is later than the three snapshots made by Backups and so takes the first two
    // places.
    EXPECT_EQ((*listed)[0].url, aFirst ? tieA : tieB);
    EXPECT_EQ((*listed)[1].url, aFirst ? tieB : tieA);
}

TEST(BackupFolderReaderTest, FolderContainingASnapshot)
{
    Backups backups;
    const auto found = BackupFolderReader::folder(backups.a2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->directory(), backups.a.directory());
    // The detour through ".." has to lead to the same writer folder as the direct path.
    const auto dotted = BackupFolderReader::folder(backups.a.snapshots() / ".." / "snapshots" / backups.a2.filename());
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->directory(), backups.a.directory());

    // The place is right but the file is unreadable; below, the file is good but lies outside a
    // backup folder. Either way there is no answer, so both conditions have to hold.
    writeFile(backups.a.snapshots() / "damaged.pelksnap", "x");
    EXPECT_FALSE(BackupFolderReader::folder(backups.a.snapshots() / "damaged.pelksnap"));
    fs::copy_file(backups.a1, backups.tmp / "loose.pelksnap");
    EXPECT_FALSE(BackupFolderReader::folder(backups.tmp / "loose.pelksnap"));
}

} // namespace backupFolderReaderTest
