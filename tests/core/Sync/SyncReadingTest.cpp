#include "tests/core/Sync/SyncEngineFixture.h"

#include <cmath>
#include <limits>

namespace pelk::test::syncReadingTest {
namespace {

class SyncReadingTest : public SyncEngineFixture {
public:
    // A publishes one card per title, one log each.
    SyncWriterRecord publish(std::initializer_list<const char*> titles)
    {
        SyncWriterRecord record;
        for (const char* title : titles) {
            a.addCard(title);
            SyncRoundReport report;
            record = sendAll(*engineA, report);
            EXPECT_EQ(report.sent > 0, true);
        }
        return record;
    }
    std::int64_t cursorOfA(const SyncWriterRecord& record)
    {
        auto cursors = b.database->cursors();
        EXPECT_OK(cursors);
        return cursors->contains(record.deviceId) ? cursors->at(record.deviceId) : 0;
    }
};

TEST_F(SyncReadingTest, LogsApplyInOrderOnceEach)
{
    const auto record = publish({"one", "two", "three"});
    EXPECT_EQ(record.lastSeq, 3);
    relay.deliverAll("a", "b");
    const auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 3);
    EXPECT_TRUE(report.changed);
    EXPECT_FALSE(report.incomplete);
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(cursorOfA(record), 3);

    // Delivered twice, or beside conflicted copies: applied once, never read.
    relay.deliver("a", "b", relativeOf(record, "log", 3));
    relay.deliverConflict("a", "b", relativeOf(record, "log", 3),
                          "0000000000000004 (conflicted copy 2026-01-02).pelksync");
    relay.deliverConflict("a", "b", relativeOf(record, "log", 3),
                          "0000000000000004.sync-conflict-20260102-101010-ABCDEFG.pelksync");
    const auto again = readAll(*engineB);
    EXPECT_EQ(again.applied, 0);
    EXPECT_FALSE(again.incomplete);
}

TEST_F(SyncReadingTest, GapStopsReadingAndMarksTheRoundIncomplete)
{
    const auto record = publish({"one", "two", "three"});
    relay.deliverAll("a", "b");
    relay.deliverDeletion("b", relativeOf(record, "log", 2));
    const auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 1);
    EXPECT_TRUE(report.incomplete);
    EXPECT_EQ(cursorOfA(record), 1);
    // The late log arrives: reading goes on after it.
    relay.deliver("a", "b", relativeOf(record, "log", 2));
    EXPECT_EQ(readAll(*engineB).applied, 2);
    EXPECT_EQ(cursorOfA(record), 3);
}

TEST_F(SyncReadingTest, TruncatedLogWaitsThenIsDamagedOnlyWhileTheNextExists)
{
    const auto record = publish({"one"});
    relay.deliverAll("a", "b");
    relay.deliver("a", "b", relativeOf(record, "log", 1), 40);

    // Arrived and does not open: named with the end of its wait, and not
    // counted as a download.
    const Date first = b.clock.now();
    setModified(folderOf("b") / record.deviceId.lower() / "log" / SyncFile::name(1), first);
    const auto waiting = [&](Date until) {
        return std::vector<SyncProblem>{SyncProblem::waitingOnDamaged(record.deviceId, "log", until)};
    };
    auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 0);
    EXPECT_TRUE(report.incomplete);
    EXPECT_EQ(report.problems, waiting(first.addingSeconds(SyncEngine::damageGrace)));
    EXPECT_EQ(report.downloadsPending, 0);

    // A day later with no later log, its writer still at work: still only
    // waiting, now until a day after its writer's last file.
    b.clock.advance(SyncEngine::damageGrace);
    setModified(folderOf("b") / record.deviceId.lower() / "log" / SyncFile::name(1), b.clock.now());
    report = readAll(*engineB);
    const Date written{std::trunc(b.clock.now().secondsSince1970)}; // as setModified keeps it
    EXPECT_EQ(report.problems, waiting(written.addingSeconds(SyncEngine::damageGrace)));
    EXPECT_TRUE(report.incomplete);

    // With log 2 there, the day-old sighting makes it damaged.
    publish({"two"});
    relay.deliver("a", "b", relativeOf(record, "log", 2));
    b.clock.advance(-1);
    EXPECT_EQ(readAll(*engineB).problems, waiting(first.addingSeconds(SyncEngine::damageGrace)))
        << "the first sighting is kept across rounds";
    b.clock.advance(1);
    report = readAll(*engineB);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::damaged(record.deviceId, 1)});
    EXPECT_FALSE(report.incomplete);

    // Whole at last: applied, its sighting forgotten.
    relay.deliver("a", "b", relativeOf(record, "log", 1));
    report = readAll(*engineB);
    EXPECT_EQ(report.applied, 2);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(engineB->unreadableSince().empty());
}

TEST_F(SyncReadingTest, PrunedLogsAreReadThroughTheSnapshot)
{
    publish({"one", "two"});
    SyncEngineSteps steps(*engineA);
    SyncRoundReport report;
    auto record = steps.writeSnapshot(begin(*engineA), report);
    ASSERT_OK(record);
    EXPECT_TRUE(report.snapshotWritten);
    record = publish({"three"});
    EXPECT_FALSE(std::filesystem::exists(relay.replica("a") / relativeOf(*record, "log", 1)));

    // The snapshot not downloaded yet: nothing read, one pending.
    relay.deliverAll("a", "b");
    const auto snapshotPath = relativeOf(*record, "snapshot", 1);
    relay.deliverDeletion("b", snapshotPath);
    auto first = readAll(*engineB);
    EXPECT_EQ(first.applied, 0);
    EXPECT_TRUE(first.incomplete);

    relay.deliver("a", "b", snapshotPath);
    const auto second = readAll(*engineB);
    EXPECT_EQ(second.applied, 2);
    EXPECT_FALSE(second.incomplete);
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(cursorOfA(*record), 3);
}

TEST_F(SyncReadingTest, ClocksAheadAreReportedOrRefused)
{
    // The drawer stamps by the system clock: B's clock stands behind.
    b.clock.advance(-600);
    auto record = publish({"ahead"});
    relay.deliverAll("a", "b");
    auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 1);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::clockAhead(record.deviceId)});

    b.clock.advance(-2 * 86400);
    record = publish({"far ahead"});
    relay.deliverAll("a", "b");
    report = readAll(*engineB);
    EXPECT_EQ(report.applied, 0);
    EXPECT_TRUE(report.incomplete);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::clockRefused(record.deviceId)});
}

TEST_F(SyncReadingTest, GenerationsOlderPassNewerWait)
{
    const auto record = publish({"one"});
    relay.deliverAll("a", "b");
    // B's drawer is of a later generation: A's log is passed, not applied.
    ASSERT_OK(b.database->setEpoch(SyncStamp{SyncHLC(1000), deviceA}));
    auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 1);
    EXPECT_TRUE(b.titles().empty());
    EXPECT_EQ(cursorOfA(record), 1);

    ASSERT_OK(a.database->setEpoch(SyncStamp{SyncHLC(2000), deviceA}));
    publish({"two"});
    relay.deliverAll("a", "b");
    report = readAll(*engineB);
    EXPECT_EQ(report.applied, 0);
    EXPECT_TRUE(report.incomplete);
}

TEST_F(SyncReadingTest, OwnFolderIsReadOnlyUpToTheLastCommittedLog)
{
    failAtA = "log.written";
    a.addCard("pending");
    SyncRoundReport report;
    SyncEngineSteps steps(*engineA);
    auto sent = steps.send(begin(*engineA), report, {});
    ASSERT_FALSE(sent.ok());
    failAtA.clear();
    // Log 1 is on disk but still pending in the record: never read back.
    auto record = a.writer->stored();
    ASSERT_TRUE(record && record->pendingLog == 1);
    SyncRoundReport own;
    ASSERT_OK(steps.read(*record, own, {}));
    EXPECT_EQ(own.applied, 0);
}

// Other devices' snapshot values may be any 64-bit number.
TEST_F(SyncReadingTest, SnapshotCursorsAtTheLimitsChangeNothingUnsafe)
{
    const Uuid writer = uuid("cccccccc-1111-4222-8333-444444444444");
    const auto folder = folderOf("b") / writer.lower();
    std::filesystem::create_directories(folder / "log");
    SyncPayload payload;
    payload.cursors = std::map<std::string, std::int64_t>{{deviceA.lower(), std::numeric_limits<std::int64_t>::max()},
                                                          {deviceB.lower(), std::numeric_limits<std::int64_t>::min()},
                                                          {"not a uuid", 5}};
    const auto header = SyncFileHeader::snapshot(groupId, writer, engineB->keys().keyID(), 1,
                                                 std::numeric_limits<std::int64_t>::max(), 0);
    auto file = SyncFile::encode(header, payload, engineB->keys());
    ASSERT_OK(file);
    std::filesystem::create_directories(folder / "snapshot");
    writeText(folder / "snapshot" / SyncFile::name(1), std::string(asText(*file)));
    writeText(folder / "log" / SyncFile::name(SyncWriterRecord::maxNumber), "stray");

    auto report = readAll(*engineB);
    EXPECT_EQ(report.applied, 1);
    auto cursors = b.database->cursors();
    ASSERT_OK(cursors);
    EXPECT_EQ(cursors->at(writer), std::numeric_limits<std::int64_t>::max());
    // A device that wrote nothing here gets no cursor from another's claim.
    EXPECT_FALSE(cursors->contains(deviceA));
    EXPECT_FALSE(cursors->contains(deviceB));
    // The next round has nothing more to list for that device.
    report = readAll(*engineB);
    EXPECT_EQ(report.applied, 0);
    EXPECT_FALSE(report.incomplete);
}

} // namespace
} // namespace pelk::test::syncReadingTest
