/*
 * Pins down the ledger that remembers what verification found out about blobs and snapshots: its
 * exact JSON text, its way through a file and back, and its handling of bad input. Two entrances
 * behave differently: decode returns an error that names the fault, while load turns an unreadable
 * file into an empty ledger. One bad record is enough to lose the whole ledger, whereas members it
 * does not know are passed over. The pace test covers the arithmetic that spreads the remaining
 * bytes over the runs left.
 */
#include "core/Backup/VerificationLedger.h"
#include "tests/doubles/HostileText.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

namespace verificationLedgerTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// Contains hex letters, so its upper and lower case spellings differ, and it sorts before b. The
// tests on key order and case rely on both.
const Uuid a = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
const Uuid b = *Uuid::parse("BBBBBBBB-2222-4333-8444-555555555555");

// One blob has its optional values and the other lacks them. b is inserted before a, yet the
// expected text shows a first, because the records are written in key order.
VerificationLedger sample()
{
    VerificationLedger ledger;
    // The order is digest, size, modified, verifiedAt, state. Size and modified are neighbouring
    // integers, so swapping them would compile without complaint.
    ledger.blobs[b.upper()] = {std::string("ab"), 10, 1700000000123, 1700000000999,
                               VerificationLedger::State::unrepairable};
    ledger.blobs[a.upper()] = {std::nullopt, 5, 0, std::nullopt, VerificationLedger::State::unreferenced};
    // Size, modified, verifiedAt, readable, failure.
    ledger.snapshots["s.pelksnap"] = {100, 200, 300, false, std::string("damaged")};
    ledger.cycleStartedAt = 7;
    // Revision, time, total size, missing ids, damaged ids, snapshot name. The golden text shows
    // the empty damaged list written as [] and not left out.
    ledger.lastBackup = VerificationLedger::Status{42, 1700000000000, 999, {a}, {}, std::string("s.pelksnap")};
    return ledger;
}

} // namespace

TEST(VerificationLedgerTest, GoldenBytesLeaveAbsentKeysOut)
{
    // The two maps are written even when empty; the optional members leave no trace, not even a
    // null.
    EXPECT_EQ(VerificationLedger{}.encoded(), R"({"blobs":{},"snapshots":{}})");
    // Keys stand in alphabetical order at each level, with no spaces, so equal ledgers give equal
    // bytes. A renamed or added member shows here first.
    EXPECT_EQ(sample().encoded(),
              R"({"blobs":{"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9":{"modified":0,"size":5,"state":"unreferenced"},)"
              R"("BBBBBBBB-2222-4333-8444-555555555555":{"digest":"ab","modified":1700000000123,"size":10,)"
              R"("state":"unrepairable","verifiedAt":1700000000999}},"cycleStartedAt":7,)"
              R"("lastBackup":{"at":1700000000000,"damaged":[],"missing":["0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"],)"
              R"("revision":42,"snapshot":"s.pelksnap","totalSize":999},)"
              R"("snapshots":{"s.pelksnap":{"failure":"damaged","modified":200,"readable":false,"size":100,)"
              R"("verifiedAt":300}}})");
}

TEST(VerificationLedgerTest, SavesIntoNewFoldersAndLoadsBack)
{
    TempDir tmp;
    // Neither folder on the way exists yet; save has to create both.
    const fs::path url = tmp / "ledgers/deep/one.json";
    ASSERT_OK(sample().save(url));
    EXPECT_EQ(VerificationLedger::load(url), sample());
    EXPECT_EQ(readFile(url), sample().encoded());

    // A plain file stands where a folder would be needed, so the path cannot be made and save must
    // report that.
    writeFile(tmp / "blocker", "");
    EXPECT_FALSE(VerificationLedger{}.save(tmp / "blocker/ledger.json").ok());
}

TEST(VerificationLedgerTest, AFailureIsKeptBesideTheLastBackupAndReadBack)
{
    TempDir tmp;
    VerificationLedger ledger = sample();
    ledger.lastFailure = VerificationLedger::Failure{1700000009000, "Failed — “disk” is full.\nTry again"};
    const std::string text = ledger.encoded();
    // In this raw string \n is two characters, a backslash and an n: the line break is escaped in
    // the JSON, while the dash and the curly quotes stay as they are.
    EXPECT_NE(text.find(R"("lastFailure":{"at":1700000009000,"text":"Failed — “disk” is full.\nTry again"})"),
              std::string::npos)
        << text;
    ASSERT_OK(ledger.save(tmp / "ledger.json"));
    EXPECT_EQ(VerificationLedger::load(tmp / "ledger.json"), ledger);

    // Members it does not know are passed over, as an older reader passes
    // over the failure itself; one it needs missing is a damaged ledger.
    auto withFailure = [&](const std::string& failure) {
        // Inserts before the last character, the closing brace of the outermost object, so the new
        // member lands at the top level after "snapshots".
        std::string changed = sample().encoded();
        changed.insert(changed.size() - 1, R"(,"lastFailure":)" + failure);
        return VerificationLedger::decode(changed);
    };
    const auto extra = withFailure(R"({"at":5,"later":[1,{"x":2}],"text":"full"})");
    ASSERT_OK(extra);
    EXPECT_EQ(extra->lastFailure, (VerificationLedger::Failure{5, "full"}));
    EXPECT_EQ(extra->blobs, sample().blobs);
    // A time missing, a text missing, a time of the wrong type and two values that are no object:
    // each refuses the whole ledger instead of dropping just the failure.
    for (const char* broken : {R"({"at":5})", R"({"text":"full"})", R"({"at":"5","text":"full"})", "[]", "7"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(withFailure(broken).ok());
    }
}

TEST(VerificationLedgerTest, AnythingUnreadableLoadsEmpty)
{
    // The flag says whether load must give back an empty ledger. The single false case shows which
    // members of a blob record may be absent.
    const struct {
        const char* name;
        const char* text;
        bool empty;
    } cases[] = {
        {"only the two maps", R"({"blobs":{},"snapshots":{}})", true},
        {"not JSON", "{", true},
        {"no snapshots", R"({"blobs":{}})", true},
        {"unknown state", R"({"blobs":{"X":{"modified":0,"size":1,"state":"fine"}},"snapshots":{}})", true},
        {"snapshot without readable", R"({"blobs":{},"snapshots":{"s":{"modified":0,"size":1}}})", true},
        {"bad missing id",
         R"({"blobs":{},"snapshots":{},"lastBackup":{"at":1,"damaged":[],"missing":["x"],)"
         R"("revision":1,"totalSize":1}})",
         true},
        {"blob without digest or verifiedAt", R"({"blobs":{"X":{"modified":3,"size":1,"state":"ok"}},"snapshots":{}})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        writeFile(tmp / "ledger.json", c.text);
        const VerificationLedger ledger = VerificationLedger::load(tmp / "ledger.json");
        if (c.empty) {
            EXPECT_EQ(ledger, VerificationLedger{});
        } else {
            // Guards the at() below, which would throw if the record had been dropped.
            ASSERT_EQ(ledger.blobs.count("X"), 1u);
            EXPECT_EQ(ledger.blobs.at("X"), (VerificationLedger::BlobRecord{std::nullopt, 1, 3, std::nullopt,
                                                                            VerificationLedger::State::ok}));
        }
    }
    TempDir tmp;
    EXPECT_EQ(VerificationLedger::load(tmp / "missing.json"), VerificationLedger{});
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The load
    // has to return an empty ledger instead of hanging.
    ASSERT_TRUE(makeFifo(tmp / "fifo.json"));
    EXPECT_EQ(VerificationLedger::load(tmp / "fifo.json"), VerificationLedger{});
}

TEST(VerificationLedgerTest, UnrepairableListsValidIdsInOrder)
{
    VerificationLedger ledger;
    // The subscript creates the record; only its state matters to this test.
    ledger.blobs[b.upper()].state = VerificationLedger::State::unrepairable;
    // The keys are plain strings, so a ledger can hold one that is no id. It is left out of the
    // list without an error.
    ledger.blobs["not-an-id"].state = VerificationLedger::State::unrepairable;
    // A lower-case key is parsed like any other and gives the same id as a.
    ledger.blobs[a.lower()].state = VerificationLedger::State::unrepairable;
    ledger.blobs["CCCCCCCC-2222-4333-8444-555555555555"].state = VerificationLedger::State::ok;
    EXPECT_EQ(ledger.unrepairable(), (std::vector<Uuid>{a, b}));
}

TEST(VerificationLedgerTest, PaceBudgetTable)
{
    // The remaining bytes are divided by the runs left and rounded up: 7000001 over 4 is
    // 1750000.25, so 1750001. The result is at least 1048576, even with nothing remaining, and
    // zero or negative runs count as one. INT64_MAX over 2 must round up without first adding to
    // the dividend, which would overflow.
    const struct {
        std::int64_t remaining, runsLeft, expected;
    } cases[] = {
        {0, 3, 1048576},       {7000001, 4, 1750001},    {10485761, 0, 10485761},
        {4194305, 4, 1048577}, {10485761, -5, 10485761}, {INT64_MAX, 2, INT64_MAX / 2 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remaining << " over " << c.runsLeft);
        EXPECT_EQ(VerificationPace::budget(c.remaining, c.runsLeft), c.expected);
    }
    // The third argument takes the place of the 1048576 minimum; with 4 there, 10 over one run
    // stays 10.
    EXPECT_EQ(VerificationPace::budget(10, 1, 4), 10);
    EXPECT_EQ(VerificationPace::cycle, 604800.0);
}

// A damaged or planted ledger is refused by the strict reader before a tree
// of it is built, and reads empty; a real one of a very large folder reads.
TEST(VerificationLedgerTest, HostileLedgersLoadEmptyAndLargeRealOnesRead)
{
    VerificationLedger large;
    // Each record takes about 196 bytes of JSON, so the 100,000 come to nearly 20 million bytes,
    // well below the 64 MiB bound used in the table.
    for (int i = 0; i < 100000; ++i)
        large.blobs[Uuid::random().upper()] = {std::string(64, 'a'), 123456, 1700000000000, 1700000000000,
                                               VerificationLedger::State::ok};
    large.snapshots["snapshot.pelksnap"] = {4096, 1700000000000, std::nullopt, true, std::nullopt};
    // Ends in a comma, so that a case can append one more member and the closing brace.
    const std::string head = R"({"blobs":{},"snapshots":{},)";
    // The sizes sit just past what is allowed: 64 MiB plus one byte, and 2,000,000 repeats of "0,"
    // plus a last 0, which makes 2,000,001 values.
    const struct {
        const char* name;
        std::string text;
        bool empty;
    } cases[] = {
        {"32 MiB of [", std::string(32 * 1024 * 1024, '['), true},
        {"one byte over the size bound", std::string(64 * 1024 * 1024 + 1, ' '), true},
        {"nesting deeper than any ledger", head + R"("extra":)" + repeated("[", 40) + repeated("]", 40) + "}", true},
        {"a duplicate key", R"({"blobs":{},"blobs":{},"snapshots":{}})", true},
        {"two million and one small values", head + R"("extra":[)" + repeated("0,", 2000000) + "0]}", true},
        {"100,000 blobs", large.encoded(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        writeFile(tmp / "ledger.json", c.text);
        const VerificationLedger ledger = VerificationLedger::load(tmp / "ledger.json");
        if (c.empty)
            EXPECT_EQ(ledger, VerificationLedger{});
        else
            EXPECT_EQ(ledger, large);
    }
}

// The ledger is read from the JSON library's events, a record at a time:
// what it refuses, it refuses with the error a reader of the whole tree
// gives (the maps' records met in key order, not in the file's), and what
// it passes over costs nothing.
TEST(VerificationLedgerTest, DecodeRefusesAsTheMemberReadersDo)
{
    const std::string okBlob = R"({"modified":0,"size":1,"state":"ok"})";
    // Holds the id a, which the readable case expects back in lastBackup's missing list.
    const std::string ids = R"(["0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"])";
    // In the first case all three records are bad, and the file has them as c, a, b. The error
    // must be that of a, the smallest key. A record that is itself no object is reported under the
    // name of its map, a bad member under its own name. A null counts as absent, hence "key not
    // found" for "snapshots" and not a type mismatch.
    const struct {
        const char* name;
        std::string text;
        std::string error; // empty: read
    } cases[] = {
        {"the bad record of the smallest key, wherever it stands",
         R"({"blobs":{"c":{"modified":0,"size":1},"a":{"modified":0,"size":1,"state":"fine"},"b":7},"snapshots":{}})",
         "not a verification state"},
        {"a record that is an array", R"({"blobs":{"a":[)" + okBlob + R"(]},"snapshots":{}})",
         R"(type mismatch at "blobs": expected an object)"},
        {"a container in place of a size", R"({"blobs":{"a":{"modified":0,"size":{},"state":"ok"}},"snapshots":{}})",
         R"(type mismatch at "size": expected a 64-bit integer)"},
        {"a bad blob before a missing snapshots map", R"({"blobs":{"a":{"size":1,"state":"ok"}}})",
         R"(key not found: "modified")"},
        {"blobs an array", R"({"blobs":[],"snapshots":{}})", R"(type mismatch at "blobs": expected an object)"},
        {"snapshots null", R"({"blobs":{},"snapshots":null})", R"(key not found: "snapshots")"},
        {"a bad snapshot", R"({"blobs":{},"snapshots":{"s":{"modified":0,"readable":1,"size":1}}})",
         R"(type mismatch at "readable": expected a Boolean)"},
        {"a cycle time that is text", R"({"blobs":{},"cycleStartedAt":"1","snapshots":{}})",
         R"(type mismatch at "cycleStartedAt": expected a 64-bit integer)"},
        {"the last backup an array", R"({"blobs":{},"lastBackup":[],"snapshots":{}})",
         R"(type mismatch at "lastBackup": expected an object)"},
        {"a missing revision before a bad id",
         R"({"blobs":{},"lastBackup":{"at":1,"damaged":[],"missing":["x"],"totalSize":1},"snapshots":{}})",
         R"(key not found: "revision")"},
        {"missing before damaged",
         R"({"blobs":{},"lastBackup":{"at":1,"damaged":[1],"missing":[{}],"revision":1,"totalSize":1},"snapshots":{}})",
         R"(type mismatch at "missing": expected a string)"},
        {"damaged absent",
         R"({"blobs":{},"lastBackup":{"at":1,"missing":)" + ids
             + R"(,"revision":1,"totalSize":1},)"
               R"("snapshots":{}})",
         R"(key not found: "damaged")"},
        {"unknown members of every kind, anywhere",
         R"({"blobs":{"X":{"extra":{"state":[]},"modified":3,"size":1,"state":"ok"}},"more":{"blobs":[1]},)"
         R"("lastBackup":{"at":1,"damaged":[],"missing":)"
             + ids
             + R"(,"n":[[{}]],"revision":1,"totalSize":1},)"
               R"("snapshots":{}})",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<VerificationLedger> decoded = VerificationLedger::decode(c.text);
        if (c.error.empty()) {
            ASSERT_OK(decoded);
            // The unknown members of this text include a "state" inside "extra" and a "blobs"
            // inside "more". Reading the right values here shows that names at another depth are
            // not taken for the ledger's own.
            EXPECT_EQ(decoded->blobs.at("X").modified, 3);
            ASSERT_TRUE(decoded->lastBackup);
            EXPECT_EQ(decoded->lastBackup->missing, std::vector<Uuid>{a});
            continue;
        }
        ASSERT_FALSE(decoded.ok());
        // The whole description is compared, so the wording of these errors is part of what the
        // test fixes.
        EXPECT_EQ(decoded.error().description(), c.error);
    }
}

} // namespace verificationLedgerTest
