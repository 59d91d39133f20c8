/*
 * Runs the writing half of sync against real files. Device A writes numbered logs and snapshots,
 * the relay copies them between folders, and another device reads them back. A's saved record and
 * the files in its folder have to agree, so a round first recovers the record and classifies the
 * files, and only then writes. The crash tests stop A at a named point, repeat the round and check
 * that the reader gets each card. The others cover when a snapshot is due, how pending or replaced
 * logs are judged, and the upper limit for numbers.
 */
#include "tests/core/Sync/SyncEngineFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::test::syncWritingTest {
namespace {

class SyncWritingTest : public SyncEngineFixture {
public:
    // What a round does before it writes: recover, classify, delete stale.
    SyncWriterRecord settle(SyncEngine& engine)
    {
        SyncEngineSteps steps(engine);
        const SyncWriterRecord record = begin(engine);
        auto verdict = steps.classify(record);
        EXPECT_OK(verdict);
        EXPECT_EQ(verdict->kind, SyncOwnListing::Verdict::Kind::consistent) << verdict->reason;
        // Stale files are ones the record no longer counts, such as a pruned log that came back.
        // They must go before expectOwnFilesMatch, which fails on a log the record has no digest
        // for.
        for (std::int64_t n : verdict->staleLogs)
            std::filesystem::remove(*steps.logURL(record.deviceId, n, "log"));
        for (std::int64_t n : verdict->staleSnapshots)
            std::filesystem::remove(*steps.logURL(record.deviceId, n, "snapshot"));
        return record;
    }
    // Every file in A's folder is the one its record names.
    void expectOwnFilesMatch(const SyncWriterRecord& record)
    {
        SyncEngineSteps steps(*engineA);
        auto logs = SyncEngine::numbered(steps.deviceFolder(record.deviceId) / "log");
        ASSERT_OK(logs);
        for (const auto& [n, path] : *logs) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(record.logDigests.contains(n));
            // The digest is taken over the whole file as it lies on disk, so a log that was cut
            // short or replaced fails here.
            EXPECT_EQ(*SyncFile::digest(asBytes(readText(path))), record.logDigests.at(n));
        }
    }
    // Sets the counters without creating any log files, and saves the record so that the stored
    // copy and the returned one agree.
    SyncWriterRecord withLogs(std::int64_t lastSeq, std::int64_t prunedThrough)
    {
        SyncWriterRecord record = begin(*engineA);
        record.lastSeq = lastSeq;
        record.prunedThrough = prunedThrough;
        a.writer->setStored(record);
        return record;
    }
    // This is more than a query: a due snapshot is really written, which moves the stored record
    // on. The threshold test therefore calls withLogs again before each check.
    bool due(const SyncWriterRecord& record)
    {
        SyncRoundReport report;
        auto after = SyncEngineSteps(*engineA).snapshotIfDue(record, report);
        EXPECT_OK(after);
        return report.snapshotWritten;
    }
    std::filesystem::path ownLog(const SyncWriterRecord& record, std::int64_t n)
    {
        return *SyncEngineSteps(*engineA).logURL(record.deviceId, n, "log");
    }
};

class SyncSendCrashTest : public SyncWritingTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(SyncSendCrashTest, NextRoundDeliversEveryRegisterWithoutReusingANumber)
{
    a.addCard("first");
    SyncRoundReport report;
    sendAll(*engineA, report);
    a.addCard("second");
    const std::string point = GetParam();
    // The save points make the first or second save of the record fail. The other points stop the
    // engine between its steps through failAtA.
    if (point.starts_with("save"))
        a.writer->failSave(point == "save.begin" ? 1 : 2);
    else
        failAtA = point;
    SyncEngineSteps steps(*engineA);
    SyncRoundReport failed;
    EXPECT_FALSE(steps.send(begin(*engineA), failed, {}).ok());
    // Left set, it would stop the retry at the same point.
    failAtA.clear();

    // Recovery decides what became of the interrupted log. After "log.written" the file is whole
    // and can be committed, so the send that follows may have nothing left to deliver.
    const SyncWriterRecord record = settle(*engineA);
    SyncRoundReport next;
    auto sent = steps.send(record, next, {});
    ASSERT_OK(sent);
    expectOwnFilesMatch(*sent);
    relay.deliverAll("a", "b");
    readAll(*engineB);
    // The list is exact, so a lost card and a card delivered as an extra one both fail.
    EXPECT_EQ(b.titles(), (std::vector<std::string>{"first", "second"}));
}

INSTANTIATE_TEST_SUITE_P(Points, SyncSendCrashTest,
                         ::testing::Values("log.recorded", "log.written", "save.begin", "save.commit"),
                         [](const auto& param) {
                             // GoogleTest does not accept a dot in a test name, so "log.written"
                             // becomes "log_written".
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

class SyncSnapshotCrashTest : public SyncWritingTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(SyncSnapshotCrashTest, NextRoundPrunesAndNeverReusesAnId)
{
    a.addCard("one");
    SyncRoundReport report;
    sendAll(*engineA, report);
    a.addCard("two");
    sendAll(*engineA, report);
    relay.deliverAll("a", "b");

    // Logs 1 and 2 exist by now, so a snapshot that covers everything has to end with
    // prunedThrough 2.
    failAtA = GetParam();
    SyncEngineSteps steps(*engineA);
    EXPECT_FALSE(steps.writeSnapshot(begin(*engineA), report).ok());
    failAtA.clear();

    SyncWriterRecord record = settle(*engineA);
    auto written = steps.writeSnapshot(record, report);
    ASSERT_OK(written);
    // The interrupted attempt had used up id 1 at each of the points, even when its file was never
    // written, so the retry must get 2.
    EXPECT_EQ(written->lastAllocatedSnapshotId, 2);
    EXPECT_EQ(written->snapshot, 2);
    EXPECT_EQ(written->prunedThrough, 2);
    EXPECT_TRUE(written->logDigests.empty());
    // Settling once more removes what the new snapshot made stale. The exact listing below depends
    // on it.
    settle(*engineA);
    std::vector<std::filesystem::path> own;
    for (const auto& path : relay.files("a")) {
        // The relay lists the whole folder, so only paths that contain this device's id in lower
        // case are kept.
        if (path.string().find(written->deviceId.lower()) != std::string::npos)
            own.push_back(path.filename());
    }
    EXPECT_EQ(own, (std::vector<std::filesystem::path>{"device.json", SyncFile::name(2)}));

    // A reader whose log 1 is gone reads the snapshot instead.
    SyncTestDevice c{"Mac C"};
    relay.deliverAll("a", "c");
    auto engineC = c.engine(folderOf("c"), groupId, key, reads);
    readAll(*engineC);
    EXPECT_EQ(c.titles(), (std::vector<std::string>{"one", "two"}));
}

INSTANTIATE_TEST_SUITE_P(Points, SyncSnapshotCrashTest,
                         ::testing::Values("snapshot.allocated", "snapshot.written", "snapshot.committed"),
                         [](const auto& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(SyncWritingTest, SnapshotIsDueAtEachThreshold)
{
    // The count alone decides here: 500 logs past prunedThrough make a snapshot due and 499 do
    // not, although no log file exists.
    EXPECT_FALSE(due(withLogs(499, 0)));
    EXPECT_TRUE(due(withLogs(500, 0)));

    SyncWriterRecord record = withLogs(1, 0);
    record.prunedThrough = 0;
    const auto log = ownLog(record, 1);
    writeText(log, "");
    // truncate extends the empty file to the wanted size without writing that many bytes. It is
    // first one byte under the limit, then exactly at it.
    ASSERT_EQ(::truncate(log.c_str(), SyncEngine::snapshotBytes - 1), 0);
    record = withLogs(1, 0);
    EXPECT_FALSE(due(record));
    ASSERT_EQ(::truncate(log.c_str(), SyncEngine::snapshotBytes), 0);
    EXPECT_TRUE(due(withLogs(1, 0)));

    // A small file rules out the size limit, so only age can make the snapshot due below.
    writeText(log, "small");
    // Dates the log back from the test clock. The fraction goes into nanoseconds: 100.25 becomes
    // 100 seconds and 250000000 nanoseconds.
    auto age = [&](double seconds) {
        const double at = a.clock.now().secondsSince1970 - seconds;
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(at);
        times[0].tv_nsec = times[1].tv_nsec =
            static_cast<long>((at - static_cast<double>(static_cast<time_t>(at))) * 1e9);
        ASSERT_EQ(::utimensat(AT_FDCWD, log.c_str(), times, 0), 0);
    };
    // The limit is one day, 86400 seconds, and is reached at exactly that age.
    age(86399);
    EXPECT_FALSE(due(withLogs(1, 0)));
    age(86400);
    EXPECT_TRUE(due(withLogs(1, 0)));
}

TEST_F(SyncWritingTest, ErasuresBeforeAnythingWasPublishedNeedNoSnapshot)
{
    const Uuid card = a.addCard("gone");
    ASSERT_OK(a.repository->purge(card));
    ASSERT_GE(*a.database->erasures(), 1);
    // No published file can still hold the card, so no snapshot is needed. The erasure count is
    // reset all the same, or it would make a snapshot due after the first send.
    EXPECT_FALSE(due(begin(*engineA)));
    EXPECT_EQ(*a.database->erasures(), 0);

    // Once this device has published, an erasure makes a snapshot due.
    SyncRoundReport report;
    sendAll(*engineA, report);
    // This card is purged without ever being sent. That the device has published before is enough
    // to make the snapshot due.
    ASSERT_OK(a.repository->purge(a.addCard("also gone")));
    EXPECT_TRUE(due(begin(*engineA)));
    EXPECT_EQ(*a.database->erasures(), 0);
}

TEST_F(SyncWritingTest, PrunedLogBroughtBackIsStale)
{
    a.addCard("one");
    SyncRoundReport report;
    sendAll(*engineA, report);
    relay.deliverAll("a", "b");
    // The snapshot covers log 1 and prunes it at A, while B keeps the copy it was given earlier.
    auto written = SyncEngineSteps(*engineA).writeSnapshot(begin(*engineA), report);
    ASSERT_OK(written);
    // The file-sync tool undoes the deletion from B's replica.
    relay.deliver("b", "a", relativeOf(*written, "log", 1));
    auto verdict = SyncEngineSteps(*engineA).classify(*written);
    ASSERT_OK(verdict);
    // Log 1 is not above prunedThrough, so its return is harmless clutter to delete and no sign of
    // another writer.
    EXPECT_EQ(*verdict, SyncOwnListing::Verdict::consistent({1}, {}));
}

TEST_F(SyncWritingTest, ForeignVersionOfANewestLogIsForeign)
{
    a.addCard("one");
    SyncRoundReport report;
    const auto record = sendAll(*engineA, report);
    // The record still holds a digest for log 1, and these bytes do not match it.
    writeText(ownLog(record, 1), "another machine's bytes");
    auto verdict = SyncEngineSteps(*engineA).classify(record);
    ASSERT_OK(verdict);
    EXPECT_EQ(verdict->kind, SyncOwnListing::Verdict::Kind::foreign);
}

TEST_F(SyncWritingTest, RecoveryOfAPendingLog)
{
    SyncEngineSteps steps(*engineA);
    a.addCard("one");
    // Stops after the file is on disk but before the commit. Each case below starts from this same
    // pending record and changes only the file.
    failAtA = "log.written";
    SyncRoundReport report;
    EXPECT_FALSE(steps.send(begin(*engineA), report, {}).ok());
    failAtA.clear();
    const SyncWriterRecord pending = *a.writer->stored();
    const auto log = ownLog(pending, 1);
    const std::string whole = readText(log);

    // Whole with the recorded digest: committed.
    auto recovered = steps.recover(pending);
    ASSERT_OK(recovered);
    EXPECT_EQ(recovered->record.lastSeq, 1);
    EXPECT_FALSE(recovered->foreign || recovered->unresolved);

    // Torn: deleted, abandoned.
    writeText(log, whole.substr(0, 30));
    recovered = steps.recover(pending);
    ASSERT_OK(recovered);
    EXPECT_EQ(recovered->record.lastSeq, 0);
    EXPECT_FALSE(recovered->record.pendingLog);
    EXPECT_FALSE(std::filesystem::exists(log));

    // A whole log of this identity with other bytes: another machine.
    a.addCard("two");
    // The header names the same group, device and key, so the file decodes as a proper log and
    // only its digest differs from the recorded one. The record is then returned untouched, still
    // pending.
    auto other = SyncFile::encode(SyncFileHeader::log(groupId, pending.deviceId, engineA->keys().keyID(), 1, 5), {},
                                  engineA->keys());
    ASSERT_OK(other);
    writeText(log, std::string(asText(*other)));
    recovered = steps.recover(pending);
    ASSERT_OK(recovered);
    EXPECT_TRUE(recovered->foreign);
    EXPECT_EQ(recovered->record, pending);
}

TEST_F(SyncWritingTest, PrepareKeepsALargerReaderFormatAndDropsLeft)
{
    SyncEngineSteps steps(*engineA);
    const SyncWriterRecord record = begin(*engineA);
    const auto json = steps.deviceFolder(record.deviceId) / "device.json";
    EXPECT_EQ(readText(json), (SyncDeviceInfo{record.deviceId, "Mac A", 1, 1, std::nullopt}.json()));
    // Puts 3 where prepare would write 1, and sets the last field. Preparing must not lower the 3,
    // but it does clear that field.
    writeText(json, SyncDeviceInfo{record.deviceId, "Mac A", 1, 3, true}.json());
    ASSERT_OK(steps.prepare(record));
    EXPECT_EQ(readText(json), (SyncDeviceInfo{record.deviceId, "Mac A", 1, 3, std::nullopt}.json()));
}

TEST_F(SyncWritingTest, NumbersPastSixteenDigitsAreNeverWritten)
{
    SyncEngineSteps steps(*engineA);
    SyncWriterRecord record = begin(*engineA);
    // The next number would be one past the limit. The send has to fail before it saves a pending
    // log, which the stored record shows below.
    record.lastSeq = SyncWriterRecord::maxNumber;
    a.writer->setStored(record);
    a.addCard("one");
    SyncRoundReport report;
    auto sent = steps.send(record, report, {});
    ASSERT_FALSE(sent.ok());
    EXPECT_TRUE(sent.error().is<SyncWriteError>(SyncWriteError::Code::numberTooLarge));
    EXPECT_FALSE(a.writer->stored()->pendingLog);

    // With lastSeq back at 0, the snapshot id is the only counter at its limit and so the only
    // cause of the second failure.
    record.lastSeq = 0;
    record.lastAllocatedSnapshotId = SyncWriterRecord::maxNumber;
    a.writer->setStored(record);
    auto snapshot = steps.writeSnapshot(record, report);
    ASSERT_FALSE(snapshot.ok());
    EXPECT_TRUE(snapshot.error().is<SyncWriteError>(SyncWriteError::Code::numberTooLarge));
    EXPECT_FALSE(a.writer->stored()->pendingSnapshot);
}

} // namespace
} // namespace pelk::test::syncWritingTest
