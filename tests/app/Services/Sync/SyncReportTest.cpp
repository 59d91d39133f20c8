/*
 * Pins the wording of the sync diagnostics report, first piece by piece and then as a whole. The
 * text tests call the static functions of SyncDiagnostics with hand-made values or a folder tree
 * of known file sizes. The last test runs a service through its fixture and reads the report with
 * sync off, after joining a group, and with the drawer locked. That report arrives through a
 * callback, so the main queue has to be drained before it can be read.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Services/Sync/SyncDiagnostics.h"

#include "core/Sync/SyncFile.h"

#include <QLocale>

#include <fstream>

namespace pelk::syncReportTest {
namespace {

using namespace test;

// The report shortens an id to its first eight digits in lower case, so these differ there:
// 11111111, aaaaaaaa and bbbbbbbb.
const Uuid groupId = *Uuid::parse("11111111-2222-4333-8444-555555555555");
const Uuid deviceA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid deviceB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");

// Creates the parent folders too, so a test can write the tree in whatever order it likes. The
// content is filler; the listing is checked for names and sizes.
void writeFile(const std::filesystem::path& path, std::size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Pins the default locale, so that expected texts such as "41.0 kB" do not depend on the machine.
// It is process-wide state, hence the reset to the system's locale after each test.
class SyncReportTextsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(SyncReportTextsTest, RangesAndOtherNames)
{
    EXPECT_EQ(SyncDiagnostics::ranges({}), "none");
    // The input is unsorted on purpose: the numbers are put in order before runs are joined. Two
    // neighbours already make a range, so 7 and 8 become 7–8, while 5 stands alone.
    EXPECT_EQ(SyncDiagnostics::ranges({8, 1, 2, 3, 5, 7}), QString::fromUtf8("1\u20133, 5, 7\u20138"));
    EXPECT_EQ(SyncDiagnostics::ranges({4}), "4");

    EXPECT_EQ(SyncDiagnostics::otherNames({"a", "b"}), "a, b");
    // Five names are shown and the rest counted: 7 - 5 = 2 more.
    EXPECT_EQ(SyncDiagnostics::otherNames({"1", "2", "3", "4", "5", "6", "7"}), "1, 2, 3, 4, 5 and 2 more");
    // One character over the limit: 60 are kept and an ellipsis replaces the rest.
    QString longName(61, QChar('n'));
    EXPECT_EQ(SyncDiagnostics::otherNames({longName}), QString(60, QChar('n')) + QChar(0x2026));
}

TEST_F(SyncReportTextsTest, RecordsAndDrawers)
{
    EXPECT_EQ(SyncDiagnostics::record(std::nullopt), QStringList{"writer record: none"});
    SyncWriterRecord record(groupId, deviceA);
    record.lastSeq = 7;
    record.prunedThrough = 4;
    record.snapshot = 2;
    record.lastAllocatedSnapshotId = 3;
    record.pendingLog = 8;
    // 1,800,000,000,000 milliseconds after 1970 is 2027-01-15T08:00:00Z, the time the expected
    // line shows.
    record.rotation = SyncStamp{SyncHLC::fromMilliseconds(1'800'000'000'000), deviceB};
    EXPECT_EQ(SyncDiagnostics::record(record),
              QStringList{"this computer: device aaaaaaaa, group 11111111, wrote logs through 7, pruned through 4, "
                          "snapshot 2 (allocated 3), log 8 being written, password set 2027-01-15T08:00:00Z by "
                          "bbbbbbbb"});

    // A default drawer has nothing to tell and still gives its heading.
    EXPECT_EQ(SyncDiagnostics::drawer({}), QStringList{"drawer:"});
    SyncDiagnostics::Drawer drawer;
    drawer.unsent = 3;
    drawer.seeded = false;
    drawer.clock = SyncHLC::zero;
    // The two maps name different devices. The report has one line for each device found in
    // either, in id order, and shows 0 for the map that lacks it.
    drawer.cursors = {{deviceB, 9}};
    drawer.snapshotsRead = {{deviceA, 2}};
    EXPECT_EQ(SyncDiagnostics::drawer(drawer),
              (QStringList{"drawer: 3 unsent, not seeded yet", "  read from aaaaaaaa: log 0, snapshot 2",
                           "  read from bbbbbbbb: log 9, snapshot 0"}));
}

TEST_F(SyncReportTextsTest, AFolderListingShowsNamesAndSizesOnly)
{
    TempDir chosen;
    std::filesystem::path group = SyncEngine::groupFolder(chosen.path(), groupId);
    // A folder whose name is not a group id is still listed, by its full name.
    std::filesystem::create_directories(chosen.path() / "pelk Sync" / "stray");
    writeFile(group / "group.json", 120);
    std::filesystem::path a = group / deviceA.upper();
    writeFile(a / "device.json", 90);
    writeFile(a / "key-0000000000000001-aaaa.json", 300);
    writeFile(a / "notes.txt", 1);
    for (int i = 1; i <= 40; ++i)
        writeFile(a / "log" / SyncFile::name(i), 1000);
    // Leaving out 41 makes a gap, so the listing must read 1–40, 42. That is 41 files of 1000
    // bytes, 41.0 kB; the .DS_Store file is named as other and not counted.
    writeFile(a / "log" / SyncFile::name(42), 1000);
    writeFile(a / "log" / ".DS_Store", 5);
    writeFile(a / "snapshot" / SyncFile::name(2), 2500);
    writeFile(a / "blobs" / "ab" / "blob1", 4000);
    // Named as other, with its subfolder, and left out of the blob count.
    writeFile(a / "blobs" / "ab" / ".partial", 1);
    // An empty device folder: its three subfolders are reported as absent and the listing goes on.
    std::filesystem::create_directories(group / deviceB.upper());

    QStringList expected{
        "groups: 11111111 (this one), stray",
        "aaaaaaaa (this computer) \"Mac A\"",
        "  device.json: 90 bytes",
        "  key-0000000000000001-aaaa.json: 300 bytes",
        "  other: notes.txt",
        QString::fromUtf8("  log: 1\u201340, 42 (41 files, 41.0 kB), other: .DS_Store"),
        "  snapshot: 2 (1 files, 2.5 kB)",
        "  blobs: 1 files, 4.0 kB, other: ab/.partial",
        "bbbbbbbb",
        "  log: absent",
        "  snapshot: absent",
        "  blobs: absent",
        "group.json: 120 bytes",
    };
    auto listing = SyncDiagnostics::folder(chosen.path(), groupId, deviceA, {{deviceA, "Mac A"}});
    // Listing order is the names' text order: upper-case device folders
    // come before "group.json".
    EXPECT_EQ(listing, expected);

    EXPECT_EQ(SyncDiagnostics::folder(chosen.path() / "none", groupId, std::nullopt, {}),
              QStringList{"pelk Sync/ cannot be listed"});
    // A device id stands in for a group that has no folder here. The existing groups are still
    // listed, now without the "(this one)" mark.
    EXPECT_EQ(SyncDiagnostics::folder(chosen.path(), deviceB, std::nullopt, {}),
              (QStringList{"groups: 11111111, stray", "this group's directory cannot be listed"}));
}

TEST_F(SyncReportTextsTest, TheHeaderSaysWhenAndWhere)
{
    // The offset is given in seconds and shown in minutes: 19,800 s is 330 min.
    auto header = SyncDiagnostics::header(Date{1'800'000'000.0}, 5 * 3600 + 30 * 60);
    ASSERT_EQ(header.size(), 4);
    EXPECT_EQ(header[0], "pelk sync diagnostics");
    EXPECT_EQ(header[1], "made: 2027-01-15T08:00:00Z  (local offset 330 min)");
    EXPECT_TRUE(header[2].startsWith("pelk ") && header[2].contains(", direct, Linux ")) << header[2].toStdString();
    EXPECT_EQ(header[3], "sync file format 1");
    EXPECT_TRUE(SyncDiagnostics::header(Date{}, -(3 * 3600 + 30 * 60))[1].endsWith("(local offset -210 min)"));
}

TEST(SyncReportTest, TheReportOfAServiceWithSyncOffOrOn)
{
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs dialogs;
    ServiceDevice a("Mac A", queue, volumes, reads, dialogs);
    a.service->events().note("something happened");
    // The report, once the sync queue has listed the folder.
    auto report = [&] {
        std::optional<QString> made;
        a.service->diagnostics([&made](const QString& text) { made = text; });
        EXPECT_TRUE(drainUntil(queue, [&] { return made.has_value(); }));
        return made.value_or(QString()).split('\n');
    };
    QStringList off = report();
    // Four header lines, the state, a blank line, the heading of the events and the one event
    // noted above.
    ASSERT_EQ(off.size(), 8);
    EXPECT_EQ(off[4], "state: off");
    EXPECT_EQ(off[5], "");
    EXPECT_EQ(off[6], "recent events (oldest first):");
    EXPECT_TRUE(off[7].endsWith("  something happened"));

    TempDir chosen;
    SecretBytes key = newGroupKey();
    auto group = SyncEngine::create(chosen.path(), key, a.device.clock.now());
    ASSERT_OK(group);
    a.join(chosen.path(), *group, key);
    QStringList on = report();
    // Joining saves the record but starts no round, so the state still reads off, now with the
    // details of a joined group below it.
    EXPECT_EQ(on[4], "state: off, last round never this session");
    EXPECT_EQ(on[5], "folder: this computer's disk, group " + SyncDiagnostics::shortId(*group));
    EXPECT_EQ(on[6], "computers: 0 syncing, 0 seen; 0 files still arriving");
    EXPECT_EQ(on[7], "problems: none");
    EXPECT_EQ(on[8], "keyring: sync key present, writer record missing");
    EXPECT_EQ(on[9], "writer record: none");
    EXPECT_TRUE(on[10].startsWith("drawer:")) << on[10].toStdString();
    EXPECT_TRUE(on.contains("groups: " + SyncDiagnostics::shortId(*group) + " (this one)"));
    // The report never carries the key.
    QByteArray keyText = QByteArray(reinterpret_cast<const char*>(key.data()), 32).toBase64();
    EXPECT_FALSE(on.join('\n').contains(QString::fromLatin1(keyText)));

    a.drawer.lock();
    QStringList locked = report();
    EXPECT_TRUE(locked.contains("drawer: locked"));
}

} // namespace
} // namespace pelk::syncReportTest
