/*
 * Checks that SyncWriterRecord behaves as a plain value and keeps its JSON form. A record counts
 * the logs and snapshots one device has written for a group, and each step on it returns a changed
 * copy, so the tests chain steps and compare whole records. Logs and snapshots are first made
 * pending, then committed or abandoned, under different numbering rules. The JSON tests write a
 * record, read it back, and then damage single fields of a valid document to see which
 * DecodingError results.
 */
#include "core/Sync/SyncWriterRecord.h"

#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace syncWriterRecordTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Every byte equals n, so digests made from different numbers compare unequal and a mixed-up entry
// shows in a comparison.
Bytes digest(std::uint8_t n) { return Bytes(8, n); }

SyncWriterRecord fresh() { return SyncWriterRecord(groupA, deviceA); }

} // namespace

TEST(SyncWriterRecordTest, NewRecordIsEmpty)
{
    const SyncStamp rotation{SyncHLC(5), deviceB};
    const SyncWriterRecord record(groupA, deviceA, rotation);
    EXPECT_EQ(record.groupId, groupA);
    EXPECT_EQ(record.deviceId, deviceA);
    EXPECT_EQ(record.lastSeq, 0);
    EXPECT_EQ(record.prunedThrough, 0);
    EXPECT_EQ(record.snapshot, 0);
    EXPECT_EQ(record.lastAllocatedSnapshotId, 0);
    EXPECT_TRUE(record.logDigests.empty());
    EXPECT_EQ(record.rotation, rotation);
    EXPECT_FALSE(record.pendingLog || record.pendingLogDigest || record.pendingSnapshot || record.snapshotDigest
                 || record.restoring);
    // Log numbers start at 1, so a lastSeq of 0 can mean that no log has been committed.
    EXPECT_EQ(record.nextSeq(), 1);
}

TEST(SyncWriterRecordTest, LogsAreBegunThenCommittedOrAbandoned)
{
    const SyncWriterRecord start = fresh();
    // Beginning a log only proposes the number lastSeq + 1. lastSeq itself stays at 0 until
    // committingLog.
    auto [pending, seq] = start.beginningLog(digest(1));
    EXPECT_EQ(seq, 1);
    EXPECT_EQ(pending.pendingLog, 1);
    EXPECT_EQ(pending.pendingLogDigest, digest(1));
    EXPECT_EQ(start, fresh()); // the receiver is left as it was

    // A new beginning replaces an earlier pending log.
    auto [replaced, sameSeq] = pending.beginningLog(digest(2));
    // The number was not used up by the first beginning, so it is 1 again and only the digest
    // changes.
    EXPECT_EQ(sameSeq, 1);
    EXPECT_EQ(replaced.pendingLogDigest, digest(2));

    // Committing moves the pending number into lastSeq, files the pending digest under it and
    // clears both pending fields.
    const SyncWriterRecord committed = replaced.committingLog();
    EXPECT_EQ(committed.lastSeq, 1);
    EXPECT_EQ(committed.logDigests, (std::map<std::int64_t, Bytes>{{1, digest(2)}}));
    EXPECT_FALSE(committed.pendingLog || committed.pendingLogDigest);
    // Nothing pending: nothing to commit or abandon.
    EXPECT_EQ(committed.committingLog(), committed);
    EXPECT_EQ(committed.abandoningPendingLog(), committed);
    // A pending number without its digest is not enough to commit: the record comes back
    // unchanged, and no log is listed without a digest.
    SyncWriterRecord half = committed;
    half.pendingLog = 2;
    EXPECT_EQ(half.committingLog(), half);

    // Log 2 is begun and dropped. lastSeq is still 1 afterwards, so the next beginning would offer
    // 2 again.
    const SyncWriterRecord abandoned = committed.beginningLog(digest(3)).first.abandoningPendingLog();
    EXPECT_EQ(abandoned, committed);

    // The caller names the number here, and only lastSeq + 1 is taken. With lastSeq 1, 2 is
    // accepted, 3 would leave a gap and 1 would repeat a log.
    auto appended = committed.appending(2, digest(4));
    ASSERT_OK(appended);
    EXPECT_EQ(appended->lastSeq, 2);
    EXPECT_EQ(appended->logDigests.at(2), digest(4));
    EXPECT_FALSE(committed.appending(3, digest(4)).ok());
    EXPECT_FALSE(committed.appending(1, digest(4)).ok());
}

TEST(SyncWriterRecordTest, SnapshotsAreAllocatedOnceAndCommittedOverTheirLogs)
{
    SyncWriterRecord record = fresh();
    for (std::int64_t seq = 1; seq <= 11; ++seq)
        record = record.appending(seq, digest(static_cast<std::uint8_t>(seq))).value();
    record.prunedThrough = 8;
    // upper_bound(8) is the first key above 8, so digests 1 to 8 go and 9, 10 and 11 stay, in line
    // with prunedThrough.
    record.logDigests.erase(record.logDigests.begin(), record.logDigests.upper_bound(8));

    // Unlike a log number, a snapshot id is used up when it is allocated: the second call gives 2
    // although 1 was never committed.
    auto [first, id1] = record.allocatingSnapshot();
    auto [second, id2] = first.allocatingSnapshot();
    EXPECT_EQ(id1, 1);
    EXPECT_EQ(id2, 2);
    EXPECT_EQ(second.pendingSnapshot, 2);
    // Abandoning clears the pending id but leaves the counter at 2, so the next allocation gives 3
    // and no id is handed out twice.
    const SyncWriterRecord abandoned = second.abandoningPendingSnapshot();
    EXPECT_FALSE(abandoned.pendingSnapshot);
    EXPECT_EQ(abandoned.lastAllocatedSnapshotId, 2);
    EXPECT_EQ(abandoned.allocatingSnapshot().second, 3);

    // The last argument is the highest log the snapshot covers. Covering through 10 removes
    // digests 9 and 10 and leaves 11 to be read as a log.
    auto committed = second.committingSnapshot(2, digest(0xee), 10);
    ASSERT_OK(committed);
    EXPECT_EQ(committed->snapshot, 2);
    EXPECT_EQ(committed->snapshotDigest, digest(0xee));
    EXPECT_EQ(committed->prunedThrough, 10);
    EXPECT_EQ(committed->logDigests, (std::map<std::int64_t, Bytes>{{11, digest(11)}}));
    EXPECT_FALSE(committed->pendingSnapshot);

    EXPECT_FALSE(second.committingSnapshot(1, digest(0), 10).ok()); // not the pending id
    EXPECT_FALSE(second.committingSnapshot(2, digest(0), 7).ok());  // below prunedThrough
    EXPECT_FALSE(second.committingSnapshot(2, digest(0), 12).ok()); // beyond lastSeq
    // Both ends of the range are allowed: 8 equals prunedThrough and prunes nothing further, 11
    // equals lastSeq and covers each log.
    EXPECT_OK(second.committingSnapshot(2, digest(0), 8));
    EXPECT_OK(second.committingSnapshot(2, digest(0), 11));
}

TEST(SyncWriterRecordTest, JsonRoundTripsWithAndWithoutOptionalFields)
{
    SyncWriterRecord full = fresh().appending(1, digest(1)).value().appending(2, digest(2)).value();
    // The snapshot covers log 1, so only digest 2 is left. The next line then makes snapshot 2 and
    // log 3 pending.
    full = full.allocatingSnapshot().first.committingSnapshot(1, digest(9), 1).value();
    full = full.allocatingSnapshot().first.beginningLog(digest(3)).first;
    full.rotation = SyncStamp{SyncHLC(7), deviceB};
    full.restoring = SyncStamp{SyncHLC(8), deviceA};
    for (const SyncWriterRecord& record : {fresh(), full}) {
        SCOPED_TRACE(record.json());
        auto back = SyncWriterRecord::decode(record.json());
        ASSERT_OK(back);
        EXPECT_EQ(*back, record);
    }
    const Json written = parseJson(full.json()).value();
    EXPECT_EQ(written.at("groupId"), groupA.upper());
    // Log numbers become object keys and are written without padding, while the hlc below is
    // padded to 16 characters.
    EXPECT_EQ(written.at("logDigests"), Json({{"2", base64Encode(digest(2))}}));
    EXPECT_EQ(written.at("restoring"), Json({{"device", deviceA.upper()}, {"hlc", "0000000000000008"}}));
    // An unset optional field is left out when written, not written as null.
    EXPECT_FALSE(parseJson(fresh().json()).value().contains("pendingLog"));

    // Optional fields may also be null.
    Json nulls = parseJson(fresh().json()).value();
    for (const char* key :
         {"snapshotDigest", "pendingSnapshot", "pendingLog", "pendingLogDigest", "rotation", "restoring"})
        nulls[key] = nullptr;
    auto read = SyncWriterRecord::decode(dumpJson(nulls));
    ASSERT_OK(read);
    EXPECT_EQ(*read, fresh());
}

TEST(SyncWriterRecordTest, CountersAndLogNumbersAreReadStrictly)
{
    const Json base = parseJson(fresh().json()).value();
    const auto withDigests = [&](Json digests) {
        Json copy = base;
        copy["logDigests"] = std::move(digests);
        copy["lastSeq"] = 20;
        return SyncWriterRecord::decode(dumpJson(copy));
    };
    const std::string d = base64Encode(digest(1));
    // A plus sign and leading zeros are both accepted, so one number can be spelled in several
    // ways.
    auto plus = withDigests(Json{{"+7", d}});
    ASSERT_OK(plus);
    EXPECT_EQ(plus->logDigests, (std::map<std::int64_t, Bytes>{{7, digest(1)}}));
    auto padded = withDigests(Json{{"0000000000000007", d}});
    ASSERT_OK(padded);
    EXPECT_EQ(padded->logDigests.count(7), 1u);

    struct Case {
        const char* name;
        Json digests;
    };
    // "7" and "07" are different JSON keys but the same log, so reading both would let one digest
    // hide the other. 10000000000000000 is one digit longer than the 16 allowed.
    const Case badKeys[] = {
        {"letters", Json{{"seven", d}}},
        {"negative", Json{{"-3", d}}},
        {"17 digits", Json{{"10000000000000000", d}}},
        {"a number named twice", Json{{"7", d}, {"07", d}}},
        {"empty", Json{{"", d}}},
        {"sign alone", Json{{"+", d}}},
    };
    for (const Case& c : badKeys) {
        SCOPED_TRACE(c.name);
        auto read = withDigests(c.digests);
        ASSERT_FALSE(read.ok());
        ASSERT_TRUE(read.error().is<DecodingError>(DecodingError::Code::dataCorrupted)) << read.error().description();
        EXPECT_EQ(read.error().as<DecodingError>()->key, "logDigests");
        EXPECT_EQ(read.error().description(), "seq");
    }

    struct Counter {
        const char* key;
        Json value;
        bool accepted;
    };
    // lastSeq and lastAllocatedSnapshotId must leave room for a next number, so they stop at
    // 9999999999999998. snapshot may use all 16 digits. For the largest 64-bit value, adding 1
    // would overflow.
    const Counter counters[] = {
        {"lastSeq", 9999999999999998, true},
        // Its successor would need a 17-digit name.
        {"lastSeq", 9999999999999999, false},
        {"lastAllocatedSnapshotId", 9999999999999999, false},
        {"lastAllocatedSnapshotId", 9999999999999998, true},
        {"snapshot", 9999999999999999, true},
        {"pendingLog", 10000000000000000, false},
        {"prunedThrough", -1, false},
        {"pendingSnapshot", -1, false},
        {"lastSeq", 9223372036854775807, false},
        {"lastSeq", 0, true},
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value.dump());
        Json copy = base;
        copy[c.key] = c.value;
        auto read = SyncWriterRecord::decode(dumpJson(copy));
        if (c.accepted) {
            EXPECT_OK(read);
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().description(), "seq");
        // The description is "seq" for each bad counter, so the key is what tells them apart.
        EXPECT_EQ(read.error().as<DecodingError>()->key, c.key);
    }
}

TEST(SyncWriterRecordTest, MissingOrMistypedFieldsFail)
{
    const Json base = parseJson(fresh().json()).value();
    // These fields are required, unlike the optional ones, which may be absent or null.
    for (const char* key :
         {"groupId", "deviceId", "lastSeq", "prunedThrough", "snapshot", "lastAllocatedSnapshotId", "logDigests"}) {
        SCOPED_TRACE(key);
        Json copy = base;
        copy.erase(key);
        auto read = SyncWriterRecord::decode(dumpJson(copy));
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<DecodingError>(DecodingError::Code::keyNotFound));
    }
    Json text = base;
    text["lastSeq"] = "3";
    EXPECT_TRUE(SyncWriterRecord::decode(dumpJson(text)).error().is<DecodingError>(DecodingError::Code::typeMismatch));
    // Even an empty array is a type mismatch, because logDigests has to be an object.
    Json list = base;
    list["logDigests"] = Json::array();
    EXPECT_TRUE(SyncWriterRecord::decode(dumpJson(list)).error().is<DecodingError>(DecodingError::Code::typeMismatch));
}

} // namespace syncWriterRecordTest
