#include "tests/core/Sync/SyncEngineFixture.h"
#include "tests/core/Sync/SyncRoundFixture.h"

#include "core/Platform/Base64.h"
#include "core/Platform/Deflate.h"

#include <algorithm>
#include <limits>

namespace pelk::test::syncBadFileTest {
namespace {

const Uuid writerX = uuid("cccccccc-1111-4222-8333-444444444444");
const Uuid writerY = uuid("dddddddd-1111-4222-8333-444444444444");

// What one member's bug or malice may put in the group folder, read by the
// others' rounds: none of it may stop them, and nothing typed may be lost.
class SyncBadFileTest : public SyncEngineFixture {
public:
    std::filesystem::path fileOf(const std::string& replica, const Uuid& device, const std::string& sub, std::int64_t n)
    {
        return SyncEngine::deviceFolder(folderOf(replica), device) / sub / SyncFile::name(n);
    }
    void place(const std::filesystem::path& path, ByteView file) { writeText(path, std::string(asText(file))); }
    std::int64_t cursorOn(SyncTestDevice& device, const Uuid& of)
    {
        auto cursors = device.database->cursors();
        EXPECT_OK(cursors);
        return cursors.ok() && cursors->contains(of) ? cursors->at(of) : 0;
    }
    static bool holds(const std::vector<std::string>& titles, const std::string& title)
    {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }
    SyncRoundReport round(SyncEngine& engine)
    {
        auto report = engine.round();
        EXPECT_OK(report);
        return report.ok() ? *report : SyncRoundReport{};
    }
};

// An authentic log and snapshot whose payloads expand past what a file may
// hold: refused as soon as the bound is passed, reported as damaged from
// their writers at once (they will never read otherwise), and the round
// reads the rest and sends.
TEST_F(SyncBadFileTest, AFileOverTheLimitsIsDamagedAtOnceAndTheRoundSends)
{
    a.addCard("from A");
    SyncRoundReport sentByA;
    sendAll(*engineA, sentByA);
    relay.deliverAll("a", "b");

    auto deflater = Deflater::create(SyncFile::maxPayloadBytes + (std::size_t{2} << 20), 1);
    ASSERT_OK(deflater);
    ASSERT_OK(deflater->write(asBytes(R"({"registers":[)")));
    const std::string spaces(std::size_t{1} << 20, ' ');
    for (std::size_t i = 0; i <= SyncFile::maxPayloadBytes >> 20; ++i)
        ASSERT_OK(deflater->write(asBytes(spaces)));
    const Bytes bomb = deflater->finish().value();
    const std::string keyId = engineB->keys().keyID();
    place(fileOf("b", writerX, "log", 1), sealedByHand(1, SyncFileHeader::log(groupId, writerX, keyId, 1, 5).json(),
                                                       bomb, engineB->keys(), Crypto::randomNonce().value()));
    place(fileOf("b", writerY, "snapshot", 1),
          sealedByHand(1, SyncFileHeader::snapshot(groupId, writerY, keyId, 1, 0, 5).json(), bomb, engineB->keys(),
                       Crypto::randomNonce().value()));

    b.addCard("from B");
    const SyncRoundReport report = round(*engineB);
    EXPECT_EQ(report.problems,
              (std::vector<SyncProblem>{SyncProblem::damaged(writerX, 1), SyncProblem::damaged(writerY, 1)}));
    EXPECT_FALSE(report.incomplete);
    EXPECT_EQ(report.downloadsPending, 0);
    EXPECT_TRUE(report.sendRan);
    EXPECT_GT(report.sent, 0);
    EXPECT_TRUE(holds(b.titles(), "from A"));
}

// The same bounds hold on both sides: what a device would refuse to read it
// never writes, counted in bytes of text and in registers. Braces, quotes
// and backslashes inside the values are text, not registers.
TEST_F(SyncBadFileTest, WritersAndReadersShareTheBounds)
{
    const SyncKeys& keys = engineB->keys();
    const SyncFileHeader header = SyncFileHeader::log(groupId, writerX, keys.keyID(), 1, 5);
    SyncPayload payload;
    for (int i = 0; i < 3; ++i)
        payload.registers.push_back(makeRegister(SyncEntity::card, Uuid::random().lower(), "title",
                                                 SyncValue::string(R"(t {"a":[{}]} " \{)"), 9, writerX));
    const std::size_t bytes = payload.json().size();
    struct Case {
        const char* name;
        std::size_t bytes;
        std::size_t registers;
        bool fits;
    };
    const Case cases[] = {
        {"at both bounds", bytes, 3, true},
        {"one byte over", bytes - 1, 3, false},
        {"one register over", bytes, 2, false},
    };
    const Bytes file = SyncFile::encode(header, payload, keys).value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = SyncFile::encode(header, payload, keys, std::nullopt, c.bytes, c.registers);
        const auto read = SyncFile::decode(file, keys, c.bytes, c.registers);
        EXPECT_EQ(written.ok(), c.fits);
        EXPECT_EQ(read.ok(), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(SyncFile::isTooLarge(written.error()));
            EXPECT_TRUE(SyncFile::isTooLarge(read.error()));
        }
    }
    // Damage is no size: it is waited for, not refused for good.
    Bytes cut = Deflate::compress(asBytes(payload.json()), bytes).value();
    cut.pop_back();
    const auto damaged =
        SyncFile::decode(sealedByHand(1, header.json(), cut, keys, Crypto::randomNonce().value()), keys);
    ASSERT_FALSE(damaged.ok());
    EXPECT_FALSE(SyncFile::isTooLarge(damaged.error()));
}

// One attachment whose content key does not open is set aside, waiting with
// its reason; the rest of its log and the next log are applied, the cursor
// moves and this device's own changes go out.
TEST_F(SyncBadFileTest, AContentKeyThatDoesNotOpenIsSetAsideAndTheRoundGoesOn)
{
    const auto [card, attachment] = a.addCardWithAttachment("with a file", patternBytes(1000));
    SyncRoundReport sentByA;
    const SyncWriterRecord record = sendAll(*engineA, sentByA);
    a.addCard("next");
    sendAll(*engineA, sentByA);
    relay.deliverAll("a", "b");

    const auto path = fileOf("b", record.deviceId, "log", 1);
    SyncFile::Contents contents = SyncFile::decode(readBytes(path), engineA->keys()).value();
    int replaced = 0;
    for (SyncRegister& reg : contents.payload.registers) {
        if (reg.key.name == "contentKey") {
            reg.value = SyncValue::string(base64Encode(patternBytes(60)));
            ++replaced;
        }
    }
    ASSERT_EQ(replaced, 1);
    place(path, SyncFile::encode(contents.header, contents.payload, engineA->keys()).value());

    b.addCard("from B");
    const SyncRoundReport report = round(*engineB);
    EXPECT_EQ(report.unusableKeys, std::set<Uuid>{attachment});
    EXPECT_GE(report.waiting, 1);
    EXPECT_TRUE(report.sendRan);
    EXPECT_GT(report.sent, 0);
    EXPECT_EQ(cursorOn(b, record.deviceId), 2);
    const auto titles = b.titles();
    EXPECT_TRUE(holds(titles, "with a file"));
    EXPECT_TRUE(holds(titles, "next"));
}

// A device joining with cards of its own finds a last log of a writer that
// forked away: it waits the day a damaged log is given, then reports it,
// seeds and sends.
TEST_F(SyncBadFileTest, AJoiningDeviceStopsWaitingForALastLogOfASilentWriter)
{
    SyncTestDevice c{"Mac C"};
    c.addCard("from C");
    relay.deliverAll("a", "c");
    auto engineC = c.engine(folderOf("c"), groupId, key, reads, {}, SyncTestDevice::quickTimings(), false);
    writeText(fileOf("c", writerX, "log", 1), "a log that never opens");

    SyncRoundReport report = round(*engineC);
    EXPECT_TRUE(report.incomplete);
    EXPECT_FALSE(report.sendRan);
    EXPECT_FALSE(c.database->isSeeded().value());

    c.clock.advance(SyncEngine::damageGrace + 60);
    report = round(*engineC);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::damaged(writerX, 1)});
    EXPECT_FALSE(report.incomplete);
    EXPECT_TRUE(report.sendRan);
    EXPECT_GT(report.sent, 0);
    EXPECT_TRUE(c.database->isSeeded().value());
}

// A snapshot may claim to have read other devices' logs; a claim past what
// that device has written is cut to it, so its later logs are still read.
TEST_F(SyncBadFileTest, SnapshotCursorsStopAtWhatTheirDeviceWrote)
{
    a.addCard("one");
    SyncRoundReport sentByA;
    const SyncWriterRecord record = sendAll(*engineA, sentByA);
    relay.deliverAll("a", "b");
    const Uuid self = begin(*engineB).deviceId;

    SyncPayload payload;
    payload.cursors =
        std::map<std::string, std::int64_t>{{record.deviceId.lower(), std::numeric_limits<std::int64_t>::max()},
                                            {self.lower(), std::numeric_limits<std::int64_t>::max()}};
    const auto header =
        SyncFileHeader::snapshot(groupId, writerX, engineB->keys().keyID(), 1, 0, b.clock.now().toMillis());
    place(fileOf("b", writerX, "snapshot", 1), SyncFile::encode(header, payload, engineB->keys()).value());
    readAll(*engineB);
    EXPECT_LE(cursorOn(b, record.deviceId), 1);
    EXPECT_EQ(cursorOn(b, self), 0);

    a.addCard("two");
    sendAll(*engineA, sentByA);
    relay.deliverAll("a", "b");
    readAll(*engineB);
    EXPECT_TRUE(holds(b.titles(), "two"));
    EXPECT_EQ(cursorOn(b, record.deviceId), 2);
}

// A snapshot of this version's format whose payload holds a cursor past 64
// signed bits: damage, not a newer format (no update would read it). It
// waits the grace, is then named, and keeps no one incomplete.
TEST_F(SyncBadFileTest, ACursorPastSixtyFourBitsIsDamageNotANewerFormat)
{
    const std::string json = R"({"cursors":{")" + writerY.lower() + R"(":18446744073709551615},"registers":[]})";
    const Bytes plain = Deflate::compress(asBytes(json), std::size_t{1} << 20).value();
    place(fileOf("b", writerX, "snapshot", 1),
          sealedByHand(1, SyncFileHeader::snapshot(groupId, writerX, engineB->keys().keyID(), 1, 3, 5).json(), plain,
                       engineB->keys(), Crypto::randomNonce().value()));

    b.addCard("from B");
    SyncRoundReport report = round(*engineB);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::waitingOnDamaged(
                                   writerX, "snapshot", b.clock.now().addingSeconds(SyncEngine::damageGrace))});
    EXPECT_TRUE(report.incomplete);
    EXPECT_TRUE(report.sendRan);

    b.clock.advance(SyncEngine::damageGrace + 60);
    report = round(*engineB);
    EXPECT_EQ(report.problems, std::vector<SyncProblem>{SyncProblem::damaged(writerX, 1)});
    EXPECT_FALSE(report.incomplete);
}

// A member able to write the shared folder puts a link where one of this
// device's own folders lies: the round writes nothing through it and fails
// saying so; with the folder back, it sends again.
TEST_F(SyncBadFileTest, WritesRefuseALinkInPlaceOfAnOwnFolder)
{
    b.addCard("first");
    EXPECT_GT(round(*engineB).sent, 0);
    const auto own = SyncEngine::deviceFolder(folderOf("b"), b.writer->stored()->deviceId);
    for (const char* sub : {"", "log", "snapshot", "blobs"}) {
        SCOPED_TRACE(std::string("folder: ") + sub);
        const std::filesystem::path folder = *sub ? own / sub : own;
        const std::filesystem::path moved = folder.string() + ".moved";
        TempDir elsewhere;
        std::filesystem::rename(folder, moved);
        std::filesystem::create_directory_symlink(elsewhere.path(), folder);
        b.addCard(std::string("while linked ") + sub);
        const auto refused = engineB->round();
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().is<SyncWriteError>(SyncWriteError::Code::linkInFolder))
            << refused.error().description();
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
        std::filesystem::remove(folder);
        std::filesystem::rename(moved, folder);
        EXPECT_GT(round(*engineB).sent, 0);
    }
}

class SyncSentValueTest : public SyncRoundFixture { };

// B's edit goes out; A's later edit of the same field, made before A read
// B's, wins everywhere. B's typed text stays in B's overwritten history
// though it had been sent.
TEST_F(SyncSentValueTest, AReplacedValueThisDeviceSentIsKept)
{
    const Uuid card = a.addCard("shared");
    settle();
    editValue(b, card, "B's text");
    EXPECT_GT(mb.round().sent, 0);
    a.clock.advance(1);
    editValue(a, card, "A's text");
    ma.round();
    const SyncRoundReport report = mb.round();
    EXPECT_EQ(report.overwritten, 1);

    const auto history = b.database->overwritten(Date{0});
    ASSERT_OK(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ((*history)[0].value, SyncValue::string("B's text"));
    EXPECT_EQ((*history)[0].by, ma.id());
    EXPECT_EQ(cardOf(b, card).fields[0].value, "A's text");
}

// Whether a value B sent and A then replaced stays in B's history: only a
// value A had not read when it wrote is lost. A's log says which of B's logs
// A had read; a log that says nothing (as older versions write) keeps B's
// value as before.
struct SentEdit {
    const char* name;
    bool aReadsFirst;    // A reads B's log before typing over it
    bool cursorsLeftOut; // A's log reaches B without cursors
    bool kept;
};

class SyncSentEditTest : public SyncRoundFixture, public ::testing::WithParamInterface<SentEdit> { };

TEST_P(SyncSentEditTest, OnlyAValueTheWriterHadNotReadIsKept)
{
    const SentEdit& edit = GetParam();
    const Uuid card = a.addCard("shared");
    settle();
    editValue(b, card, "B's text");
    EXPECT_GT(mb.round().sent, 0);
    a.clock.advance(1);
    if (edit.aReadsFirst) {
        EXPECT_EQ(ma.round().applied, 1);
        EXPECT_EQ(cardOf(a, card).fields[0].value, "B's text");
        a.clock.advance(60);
    }
    editValue(a, card, "A's text");
    EXPECT_GT(ma.round().sent, 0);
    if (edit.cursorsLeftOut) {
        const auto logs = SyncEngine::numbered(SyncEngine::deviceFolder(folder(), ma.id()) / "log").value();
        ASSERT_FALSE(logs.empty());
        const auto url = logs.rbegin()->second;
        auto opened = SyncFile::decode(readBytes(url), ma.engine->keys());
        ASSERT_OK(opened);
        ASSERT_TRUE(opened->payload.cursors.has_value());
        opened->payload.cursors.reset();
        writeText(url,
                  std::string(asText(SyncFile::encode(opened->header, opened->payload, ma.engine->keys()).value())));
    }
    const SyncRoundReport report = mb.round();
    EXPECT_EQ(cardOf(b, card).fields[0].value, "A's text");
    EXPECT_EQ(report.overwritten, edit.kept ? 1 : 0);
    const auto history = b.database->overwritten(Date{0});
    ASSERT_OK(history);
    ASSERT_EQ(history->size(), edit.kept ? 1u : 0u);
    if (edit.kept) {
        EXPECT_EQ((*history)[0].value, SyncValue::string("B's text"));
        EXPECT_EQ((*history)[0].by, ma.id());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, SyncSentEditTest,
                         ::testing::Values(SentEdit{"concurrent", false, false, true},
                                           SentEdit{"sequential", true, false, false},
                                           SentEdit{"sequentialWithoutCursors", true, true, true},
                                           SentEdit{"concurrentWithoutCursors", false, true, true}),
                         [](const auto& edit) { return std::string(edit.param.name); });

} // namespace
} // namespace pelk::test::syncBadFileTest
