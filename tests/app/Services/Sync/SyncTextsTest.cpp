/*
 * Pins down the exact wording that sync leaves for people to read: event log entries and the
 * one-line texts for problems, rounds, errors and folder places. The log tests feed notes through
 * cleaning, folding and trimming, then look at the entries, the printed lines or the saved JSON.
 * The diagnostic tests build a value and compare the whole string, so changing a separator or the
 * order of parts breaks them. Time comes from a manual clock and mounts from a fake table, which
 * keeps the expected strings the same on each run.
 */
#include "app/Services/Sync/SyncDiagnostics.h"

#include "app/Design/Strings.h"
#include "app/Services/Sync/SyncEventLog.h"
#include "app/Services/Sync/SyncServiceErrors.h"

#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/VaultKeyError.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>

namespace pelk::syncTextsTest {
namespace {

using test::ManualClock;
using test::TempDir;

// Both ids are written in upper case, while the expected texts show their first eight digits in
// lower case. This one sorts before deviceB, which the sorted lists in the round tests rely on.
const Uuid deviceA = *Uuid::parse("0A1B2C3D-0000-4000-8000-000000000001");
const Uuid deviceB = *Uuid::parse("FFEE0011-0000-4000-8000-000000000002");

// A file that can't be opened reads as empty bytes, so a missing log shows up as a failed
// comparison with the expected JSON.
QByteArray fileBytes(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// --- Event log

TEST(SyncEventLogTest, FoldsRepeatsOfTheLastTextOnly)
{
    ManualClock clock(Date{1'800'000'000.0});
    SyncEventLog log(std::nullopt, clock, {});
    log.note("round failed: x");
    // The repeat 30 seconds later moves the entry's last time to ...030 and its count to 2; the
    // first time stays.
    clock.advance(30);
    log.note("round failed: x");
    clock.advance(5);
    log.note("other");
    // Same text as the first entry, but "other" lies between, so it opens a third entry instead of
    // raising the first count to 3.
    log.note("round failed: x");
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].count, 2);
    EXPECT_EQ(log.entries()[0].last.secondsSince1970, 1'800'000'030.0);
    // The count and last time are added only for an entry that was repeated; the line for "other"
    // below has neither.
    EXPECT_EQ(log.lines()[0],
              QString::fromUtf8("2027-01-15T08:00:00Z  round failed: x  (\u00D72, last 2027-01-15T08:00:30Z)"));
    EXPECT_EQ(log.lines()[1], QString("2027-01-15T08:00:35Z  other"));
}

TEST(SyncEventLogTest, CleansTexts)
{
    ManualClock clock;
    // "/h" is also the start of "/home/ann". If it were replaced inside the longer path, the
    // result would be "~ome/ann/Sync" instead of "~/Sync".
    SyncEventLog log(std::nullopt, clock, {"/home/ann", "/h", "x"});
    // The limit is 400 characters: exactly 400 pass untouched, while 401 are cut to 400 plus an
    // ellipsis.
    QString exact(400, QChar('a'));
    QString longer(401, QChar('b'));
    // A flag followed by its combining mark is one character.
    QString marks;
    // Each round adds two UTF-16 units that count as one character, so 401 pairs are 802 units.
    // The cut must keep 400 pairs, hence left(800); counting units would keep only 200 pairs.
    for (int i = 0; i < 401; ++i)
        marks += QString("e\u0301");
    // In the first case only the line feeds turn into spaces; the carriage return stays.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {"a\nb\r\nc", "a b\r c"},
        {"open /home/ann/Sync/pelk Sync failed", "open ~/Sync/pelk Sync failed"},
        {"x marks", "x marks"}, // a one-character "home" is not hidden
        {exact, exact},
        {longer, QString(400, QChar('b')) + QChar(0x2026)},
        {marks, marks.left(800) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.left(40).toStdString());
        EXPECT_EQ(log.cleaned(c.in), c.out);
    }
    // A line feed and a space fold into one entry.
    log.note("a\nb");
    log.note("a b");
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST(SyncEventLogTest, KeepsTheNewest500)
{
    ManualClock clock;
    SyncEventLog log(std::nullopt, clock, {});
    int firsts = 0;
    log.setOnFirst([&] { ++firsts; });
    // Texts "0" to "500" are all different, so nothing folds and the 501st note pushes out "0".
    // The callback still runs only once, not once per new entry.
    for (int i = 0; i < 501; ++i)
        log.note(QString::number(i));
    ASSERT_EQ(log.entries().size(), 500u);
    EXPECT_EQ(log.entries().front().text, "1");
    EXPECT_EQ(firsts, 1);
}

TEST(SyncEventLogTest, SavesNewEntriesAtOnceAndRepeatsEveryTenMinutes)
{
    TempDir dir;
    auto file = dir.path() / "pelk sync events.json";
    // The saved times count from the same reference as fromReference, so this start appears in the
    // JSON as 1000, not as seconds since 1970.
    ManualClock clock(Date::fromReference(1000));
    SyncEventLog log(file, clock, {});
    log.note("one");
    EXPECT_EQ(fileBytes(file), QByteArray(R"([{"first":1000,"last":1000,"count":1,"text":"one"}])"));
    // At 599 seconds after the last write the repeat is counted in memory only, and the file still
    // says 1.
    clock.advance(599);
    log.note("one");
    EXPECT_EQ(fileBytes(file), QByteArray(R"([{"first":1000,"last":1000,"count":1,"text":"one"}])"));
    // Now 600 seconds have passed, so this repeat is written together with the one held back: the
    // count jumps from 1 to 3.
    clock.advance(1);
    log.note("one");
    EXPECT_EQ(fileBytes(file), QByteArray(R"([{"first":1000,"last":1600,"count":3,"text":"one"}])"));
    clock.advance(1);
    // One second after a write this repeat would be held back again; save() writes it without
    // waiting for the interval.
    log.note("one");
    log.save(); // what the report does before it reads the lines
    EXPECT_EQ(fileBytes(file), QByteArray(R"([{"first":1000,"last":1601,"count":4,"text":"one"}])"));

    // Times and count must survive the trip through JSON for a log opened later to equal this one.
    SyncEventLog again(file, clock, {});
    EXPECT_EQ(again.entries(), log.entries());
}

TEST(SyncEventLogTest, LoadsOnlyWhatItWrote)
{
    TempDir dir;
    auto file = dir.path() / "log.json";
    ManualClock clock;
    // The temporary stream closes at the end of the statement, so the content is on disk before a
    // log is opened on it.
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
    // The 600 entries have another key order than the log writes and an unknown key; both are
    // accepted.
    std::string many = "[";
    for (int i = 0; i < 600; ++i)
        many += (i ? "," : "") + std::string(R"({"text":")") + std::to_string(i)
                + R"(","count":1,"first":5,"last":6,"extra":true})";
    many += "]";
    // A missing or fractional count, an object in place of the array, and text that isn't JSON
    // each give an empty log rather than an error.
    struct Case {
        std::string content;
        std::size_t entries;
    } cases[] = {
        {R"([{"first":1,"last":2,"text":"no count"}])", 0},
        {R"({"first":1})", 0},
        {"not json", 0},
        {R"([{"first":1,"last":2,"count":1.5,"text":"t"}])", 0},
        {many, 500},
        {std::string(SyncEventLog::maximumFileBytes + 1, ' '), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        write(c.content);
        SyncEventLog log(file, clock, {});
        EXPECT_EQ(log.entries().size(), c.entries);
    }
    SyncEventLog loaded(file, clock, {});
    ASSERT_EQ(loaded.entries().size(), 0u); // the oversized file is left alone
    write(many);
    SyncEventLog newest(file, clock, {});
    // Of texts "0" to "599" the newest 500 are kept, so the oldest left is "100".
    EXPECT_EQ(newest.entries().front().text, "100");
}

TEST(SyncEventLogTest, WithoutAFileWritesNothing)
{
    TempDir dir;
    ManualClock clock;
    SyncEventLog log(std::nullopt, clock, {});
    log.note("memory only");
    log.save();
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SyncEventLogTest, LivesBesideTheDrawerFolder)
{
    EXPECT_EQ(SyncEventLog::fileBeside("/data/pelk"), std::filesystem::path("/data/pelk sync events.json"));
    // With a trailing slash the path's last component is empty, so simply adding the suffix would
    // put the log inside the folder.
    EXPECT_EQ(SyncEventLog::fileBeside("/data/pelk/"), std::filesystem::path("/data/pelk sync events.json"));
}

// --- Diagnostic texts

TEST(SyncDiagnosticsTest, Problems)
{
    // Two time units meet here. waitingOnDamaged takes a Date in seconds, while the clock problems
    // take milliseconds: 600'400 prints as 600 s, and 1'800'000'000'000 gives the same moment as
    // Date{1'800'000'000}. Devices in oldPasswordStillOpens keep the order given.
    struct Case {
        SyncProblem problem;
        const char* text;
    } cases[] = {
        {SyncProblem::newerGroupFormat(3), "newerGroupFormat(3)"},
        {SyncProblem::ownFilesMissing("log 4"), "ownFilesMissing(log 4)"},
        {SyncProblem::identityForked(deviceA, deviceB), "identityForked(0a1b2c3d\u2192ffee0011)"},
        {SyncProblem::newerFormat(deviceA, 2), "newerFormat(0a1b2c3d, 2)"},
        {SyncProblem::damaged(deviceB, 17), "damaged(ffee0011 log 17)"},
        {SyncProblem::clockAhead(deviceA), "clockAhead(0a1b2c3d)"},
        {SyncProblem::clockRefused(deviceA), "clockRefused(0a1b2c3d)"},
        {SyncProblem::oldPasswordStillOpens({deviceB, deviceA}), "oldPasswordStillOpens(ffee0011, 0a1b2c3d)"},
        {SyncProblem::newerGroup(true), "newerGroup(needsUpdate)"},
        {SyncProblem::newerGroup(false), "newerGroup"},
        {SyncProblem::descriptionDamaged(deviceB), "descriptionDamaged(ffee0011)"},
        {SyncProblem::of(SyncProblem::Kind::groupMissing), "groupMissing"},
        {SyncProblem::of(SyncProblem::Kind::wrongGroup), "wrongGroup"},
        {SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere), "passwordChangedElsewhere"},
        {SyncProblem::of(SyncProblem::Kind::restoreUnverified), "restoreUnverified"},
        {SyncProblem::of(SyncProblem::Kind::restoreConflict), "restoreConflict"},
        {SyncProblem::waitingOnDamaged(deviceB, "snapshot", Date{1'800'000'000}),
         "waitingOnDamaged(ffee0011 snapshot until 2027-01-15T08:00:00Z)"},
        {SyncProblem::clockSlowHere(600'400), "clockSlowHere(600 s)"},
        {SyncProblem::clockDiffers(deviceB, 84'600'000), "clockDiffers(ffee0011, 84600 s)"},
        {SyncProblem::clockRefusedElsewhere(1'800'000'000'000), "clockRefusedElsewhere(until 2027-01-15T08:00:00Z)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SyncDiagnostics::problem(c.problem), QString::fromUtf8(c.text));
    }
}

TEST(SyncDiagnosticsTest, Rounds)
{
    SyncRoundReport nothing;
    EXPECT_EQ(SyncDiagnostics::round(nothing), "round: nothing to do");

    // Counts of zero and flags that are false leave no trace in the text.
    SyncRoundReport sent;
    sent.sent = 3;
    sent.snapshotWritten = true;
    EXPECT_EQ(SyncDiagnostics::round(sent), "round: sent 3, snapshot written");

    // Fills every kind of part used here to fix their order. Removed attachments appear only as a
    // number, unlisted devices come out sorted although given in reverse, and problems are joined
    // by semicolons because commas already separate the parts.
    SyncRoundReport all;
    all.sent = 1;
    all.applied = 2;
    all.overwritten = 3;
    all.waiting = 4;
    all.downloaded = 5;
    all.downloadsPending = 6;
    all.removedAttachments = {deviceA, deviceB};
    all.incomplete = true;
    all.unlisted = {deviceB, deviceA};
    all.restoreWaiting = SyncRestoreNotice{SyncStamp{SyncHLC(1), deviceB}, 0, std::nullopt};
    all.restored = SyncRestoreNotice{SyncStamp{SyncHLC(1), deviceA}, 0, std::nullopt};
    all.problems = {SyncProblem::clockAhead(deviceA), SyncProblem::of(SyncProblem::Kind::wrongGroup)};
    EXPECT_EQ(SyncDiagnostics::round(all),
              "round: sent 1, applied 2, overwritten 3, waiting 4, downloaded 5, downloads pending 6, "
              "files removed 2, incomplete, not listed: 0a1b2c3d, ffee0011, restore by ffee0011 waiting, "
              "restore by 0a1b2c3d taken on, problems: clockAhead(0a1b2c3d); wrongGroup");

    SyncRoundReport onlyProblems;
    onlyProblems.problems = {SyncProblem::of(SyncProblem::Kind::groupMissing)};
    EXPECT_EQ(SyncDiagnostics::round(onlyProblems), "round: problems: groupMissing");

    SyncRoundReport repaired;
    repaired.sent = 1;
    repaired.groupRepaired = true;
    EXPECT_EQ(SyncDiagnostics::round(repaired), "round: sent 1, damaged group file written again");

    // Attachments set aside say why, so the event log and the report do.
    SyncRoundReport setAside;
    setAside.applied = 1;
    setAside.waiting = 2;
    // Given in reverse, these too must come out sorted.
    setAside.unusableKeys = {deviceB, deviceA};
    EXPECT_EQ(SyncDiagnostics::round(setAside),
              "round: applied 1, waiting 2, set aside, content key does not open: 0a1b2c3d, ffee0011");
}

TEST(SyncDiagnosticsTest, Errors)
{
    const Strings strings{AppLanguage::english};
    EXPECT_EQ(SyncDiagnostics::error(SyncFolderNotResponding(strings)), "the folder is not responding");
    // The expected text is built from the error's own description, so rewording that doesn't break
    // this check; only the prefix is fixed.
    EXPECT_EQ(SyncDiagnostics::error(SyncEngineError::folderUnavailable()),
              QString("SyncEngineError: ")
                  + QString::fromStdString(SyncEngineError::folderUnavailable().description()));
    EXPECT_EQ(SyncDiagnostics::error(SyncLocationError(SyncLocationError::Code::forbidden, strings)),
              "LocationError: forbidden");
    EXPECT_EQ(SyncDiagnostics::error(SyncLocationError(SyncLocationError::Code::notWritable, strings)),
              "LocationError: notWritable");
    // 110 is the usual Linux value of ETIMEDOUT. The operation and the path, which contains a home
    // folder, must not appear in the text.
    Error timedOut(PosixError(ETIMEDOUT, "read", "/home/ann/x"));
    EXPECT_EQ(SyncDiagnostics::error(timedOut), "pelk::PosixError (POSIX 110)");
    Error wrapped(SyncEngineError::noGroup(), timedOut);
    EXPECT_TRUE(SyncDiagnostics::error(wrapped).startsWith("SyncEngineError: "));
    // The message "boom" is left out too; only the type is named, followed by the underlying
    // error, whose code then stands without parentheses.
    Error generic(GenericError{"boom"}, timedOut);
    EXPECT_EQ(SyncDiagnostics::error(generic), "pelk::GenericError, underlying pelk::PosixError POSIX 110");
    // Keyring failures are spelled out in words instead of a status number.
    Error locked(VaultKeyError::keychain(KeychainStatus::locked));
    EXPECT_EQ(SyncDiagnostics::error(locked), "pelk::VaultKeyError (keyring: the keyring collection is locked)");
    // Here the detail passed with the status is kept, after a second colon.
    Error unreachable(GenericError{"save"}, Error(KeychainError(KeychainStatus::noService, "Could not connect")));
    EXPECT_EQ(SyncDiagnostics::error(unreachable),
              "pelk::GenericError, underlying pelk::KeychainError keyring: no keyring could be reached through the "
              "Secret Service: Could not connect");
}

TEST(SyncDiagnosticsTest, Places)
{
    test::FakeVolumes volumes;
    volumes.mount("/media/ann/stick", "vfat", "/dev/sdb1");
    volumes.mount("/mnt/share", "cifs", "//nas/share");
    volumes.mount("/mnt/remote", "fuse.sshfs", "ann@host:");
    // The Dropbox folder lies on the root volume like the next case, so its path has to be looked
    // at before the disk. The last volume isn't mounted: it still counts as external, but with no
    // file system type to print.
    struct Case {
        const char* path;
        const char* volume;
        const char* place;
    } cases[] = {
        {"/home/ann/Dropbox/pelk", "/", "Dropbox (legacy folder)"},
        {"/home/ann/Sync", "/", "this computer's disk"},
        {"/media/ann/stick/Sync", "/media/ann/stick", "external volume, vfat"},
        {"/mnt/share/Sync", "/mnt/share", "network volume, cifs"},
        {"/mnt/remote/Sync", "/mnt/remote", "network volume, fuse.sshfs"},
        {"/mnt/gone/Sync", "/mnt/gone", "external volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SyncDiagnostics::place(c.path, c.volume, volumes), QString::fromUtf8(c.place));
    }
}

} // namespace
} // namespace pelk::syncTextsTest
