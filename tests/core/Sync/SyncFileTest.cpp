/*
 * Pins the sync file format and the rules around it, by running encode, peek, decode, verify and
 * the naming functions on a golden file, on files sealed by hand and on tables of cases. A file is
 * a clear prefix, a JSON header and a sealed box of deflated payload JSON. The refusals checked
 * here follow that path: prefix first, then header, then authentication, then inflating and
 * reading the payload. The helpers share one fixed group key and nonce, so the bytes they build
 * repeat from run to run. Writer and reader are also tested apart, since a round trip alone would
 * miss a change made to both.
 */
#include "core/Sync/SyncFile.h"

#include "core/Platform/Deflate.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace syncFileTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Passed to encode, this makes its output repeat byte for byte, which the golden comparison needs.
// GCM wants a nonce used once per key, so a constant one belongs in tests only.
const GcmNonce fixedNonce = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xab};
// Stamped by deviceB although the golden header's writer is deviceA: a snapshot may carry an epoch
// begun on another device. A restore may not, as the end of the verify test shows.
const SyncStamp epoch{SyncHLC(0x0000018bcfe56800u), deviceB};

const SyncKeys& groupKeys()
{
    // Made on first use and kept for the process, so the tests seal and open under the same keys
    // and can hold the returned reference.
    static const SyncKeys keys = keysOf(fixedGroupKey());
    return keys;
}

// The inputs of the golden file: a snapshot with an epoch, registers of every
// value kind and cursors.
SyncFileHeader goldenHeader()
{
    // The numbers are snapshot id 3, covered log number 41 and the creation time. The header's
    // text is stored in the file and authenticated with it, so a change to one of these values
    // needs a new golden file.
    return SyncFileHeader::snapshot(groupA, deviceA, groupKeys().keyID(), 3, 41, 1700000000000, epoch);
}

SyncPayload goldenPayload()
{
    SyncPayload payload;
    const std::string card = "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";
    // The title holds a slash and a non-ASCII letter, so the golden bytes also pin how the payload
    // JSON writes those two.
    payload.registers = {
        makeRegister(SyncEntity::card, card, "title", SyncValue::string("Bank / Savings é"), 0x18bcfe5680000002u,
                     deviceA),
        makeRegister(SyncEntity::card, card, "favourite", SyncValue::boolean(true), 0x18bcfe5680000003u, deviceA),
        makeRegister(SyncEntity::card, card, "createdAt", SyncValue::integer(1700000000000), 0x18bcfe5680000004u,
                     deviceB),
        makeRegister(SyncEntity::card, card, "itemOrder", SyncValue::strings({"a", "b"}), 0x18bcfe5680000005u, deviceA),
        makeRegister(SyncEntity::field, "3c2b1a0f-8e7d-4c6b-9a59-4e3d2c1b0a9f", "note", SyncValue::null(), 7, deviceB),
    };
    // The key is the lower-case form of the UUID, the same spelling that headers use when written.
    payload.cursors = std::map<std::string, std::int64_t>{{deviceB.lower(), 12}};
    return payload;
}

// A small log, for changing every byte.
Bytes smallLog()
{
    SyncPayload payload;
    payload.registers = {makeRegister(SyncEntity::card, "c", "title", SyncValue::string("x"), 9, deviceA)};
    // With the nonce fixed, an offset named in a failure trace points at the same byte in the next
    // run. One short register keeps the file small, as the caller decodes it twice per byte.
    return SyncFile::encode(SyncFileHeader::log(groupA, deviceA, groupKeys().keyID(), 1, 5), payload, groupKeys(),
                            fixedNonce)
        .value();
}

// A file built by hand: any prefix, header text and box plaintext, sealed
// as the format seals.
Bytes sealed(std::uint16_t format, std::string_view header, ByteView plaintext, const SyncKeys& keys = groupKeys())
{
    // Skips the checks that encode makes, so a test can build what encode would refuse or has no
    // way to write: format 0, an empty header, or a box whose plaintext is not deflate. The box is
    // still authentic, so a refusal points at the part that was varied.
    return sealedByHand(format, header, plaintext, keys, fixedNonce);
}

// The baseline header of the hand-built files: log number 1, created at 5. Tests edit this text or
// pad it.
std::string logHeaderText() { return SyncFileHeader::log(groupA, deviceA, groupKeys().keyID(), 1, 5).json(); }

// The second argument bounds the size of the input, so the text's own length is just enough.
Bytes deflated(std::string_view text) { return Deflate::compress(asBytes(text), text.size()).value(); }

// A failed ASSERT in here returns from this helper and not from the test that called it. The
// caller goes on, so code after a call still has to cope with a result of the wrong kind.
template <class T> void expectFileError(const Result<T>& result, SyncFileError::Code code)
{
    ASSERT_FALSE(result.ok());
    // The type of the error depends on T, so the call needs the template keyword to be parsed as a
    // template.
    const auto* e = result.error().template as<SyncFileError>();
    ASSERT_NE(e, nullptr) << result.error().description();
    EXPECT_EQ(e->code, code) << result.error().description();
}

} // namespace

// Encoding and decoding are both held against stored bytes. If writer and reader changed together,
// a round trip would still pass, but files already written would no longer open. The box holds
// compressed data, so a deflate implementation that packs the same JSON differently also fails the
// first comparison.
TEST(SyncFileTest, GoldenFileIsWrittenAndReadByteForByte)
{
    const Bytes golden = readBytes(syncData("snapshot.pelksync"));
    auto written = SyncFile::encode(goldenHeader(), goldenPayload(), groupKeys(), fixedNonce);
    ASSERT_OK(written);
    EXPECT_EQ(*written, golden);

    auto read = SyncFile::decode(golden, groupKeys());
    ASSERT_OK(read);
    EXPECT_EQ(read->header, goldenHeader());
    EXPECT_EQ(read->payload, goldenPayload());

    auto peeked = SyncFile::peek(golden);
    ASSERT_OK(peeked);
    EXPECT_EQ(peeked->header, goldenHeader());
    // The 14 bytes are 8 of magic, 2 of format and 4 of header length. The authenticated part is
    // this prefix plus the header, so aadLength is also the offset at which the box starts.
    EXPECT_EQ(peeked->aadLength, 14 + goldenHeader().json().size());
    // The length follows the magic (bytes 0 to 7) and the format (bytes 8 and 9), most significant
    // byte first.
    EXPECT_EQ(readBigEndian32(golden.data() + 10), goldenHeader().json().size());
}

// Without a nonce argument encode draws its own. Header, payload and key are the same in both
// calls, so a repeated nonce would give two equal files.
TEST(SyncFileTest, FreshNoncesGiveOtherBoxesOfTheSameContents)
{
    const Bytes first = SyncFile::encode(goldenHeader(), goldenPayload(), groupKeys()).value();
    const Bytes second = SyncFile::encode(goldenHeader(), goldenPayload(), groupKeys()).value();
    EXPECT_NE(first, second);
    for (const Bytes* file : {&first, &second}) {
        auto read = SyncFile::decode(*file, groupKeys());
        ASSERT_OK(read);
        EXPECT_EQ(read->payload, goldenPayload());
    }
}

// Every single-byte change of a file is refused, each with the class of
// its place: the magic, the format, and then a header that either no longer
// parses or no longer authenticates, and the box.
TEST(SyncFileTest, EveryChangedByteIsRefusedByItsPlace)
{
    const Bytes file = smallLog();
    // Taken from the intact file. A change to bytes 10 to 13 alters the stored header length and
    // so moves where a reader looks for the box, but the expected class still goes by the original
    // layout.
    const std::size_t aadLength = SyncFile::peek(file).value().aadLength;
    for (std::size_t offset = 0; offset < file.size(); ++offset) {
        // One flip changes a single bit and the other inverts the byte. Neither is zero, so the
        // byte differs from the original in both rounds.
        for (const std::uint8_t flip : {0x01, 0xff}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " flip " << int(flip));
            Bytes changed = file;
            changed[offset] ^= flip;
            auto read = SyncFile::decode(changed, groupKeys());
            // The magic is compared before anything else is read, so damage here is reported as a
            // foreign file and not as a damaged one.
            if (offset < 8) {
                expectFileError(read, SyncFileError::Code::notSyncFile);
            } else if (offset < 10) {
                // The file's format is 1, stored as 00 01. Flipping offset 9 gives 0 or 254,
                // flipping offset 8 gives 257 or 65281. Only 0 counts as malformed; the others are
                // taken for formats of a later pelk, and the error carries the number.
                const int format = (changed[8] << 8) | changed[9];
                if (format == 0) {
                    expectFileError(read, SyncFileError::Code::malformedHeader);
                } else {
                    expectFileError(read, SyncFileError::Code::newerFormat);
                    EXPECT_EQ(read.error().as<SyncFileError>()->format, format);
                }
            } else if (offset < aadLength) {
                // A header that still parses fails to authenticate.
                const bool parses = SyncFile::peek(changed).ok();
                expectFileError(read, parses ? SyncFileError::Code::unreadable : SyncFileError::Code::malformedHeader);
            } else {
                // The header is intact here, so the refusal comes from the authentication of the
                // box.
                expectFileError(read, SyncFileError::Code::unreadable);
            }
        }
    }
}

TEST(SyncFileTest, ClearPrefixIsCheckedBeforeTheHeader)
{
    const Bytes file = smallLog();
    // One byte short of the 14-byte prefix, so there is no full prefix to judge, though the magic
    // itself is right.
    expectFileError(SyncFile::peek(ByteView(file).first(13)), SyncFileError::Code::notSyncFile);
    Bytes otherMagic(file.begin(), file.begin() + 14);
    // The copy ends right after the prefix, with no header behind it. The wrong magic is still
    // what gets reported, so it is checked before the header length is held against the file's
    // size.
    otherMagic[0] = 'Q';
    expectFileError(SyncFile::peek(otherMagic), SyncFileError::Code::notSyncFile);

    const Bytes plain = deflated(R"({"registers":[]})");
    // Zero is no format at all, so it is malformed and not newer, although the header and the box
    // behind it are in order.
    expectFileError(SyncFile::peek(sealed(0, logHeaderText(), plain)), SyncFileError::Code::malformedHeader);
    // Header and box would pass under format 1, yet the number alone decides. A reader must stop
    // here, because it cannot know how a later format lays out the rest.
    auto newer = SyncFile::decode(sealed(2, logHeaderText(), plain), groupKeys());
    expectFileError(newer, SyncFileError::Code::newerFormat);
    EXPECT_EQ(newer.error().description(), "written by a newer pelk (sync format 2)");
    // The control: the same header and payload open under format 1, so the two refusals above are
    // due to the prefix number.
    EXPECT_OK(SyncFile::decode(sealed(1, logHeaderText(), plain), groupKeys()));
}

TEST(SyncFileTest, HeaderLengthIsBounded)
{
    const Bytes plain = deflated(R"({"registers":[]})");
    // Trailing white space still reads as the same JSON: a header exactly at
    // the bound opens.
    std::string atBound = logHeaderText();
    // Pads with blanks to exactly maxHeaderBytes, the largest length that is still accepted.
    atBound.resize(SyncFile::maxHeaderBytes, ' ');
    auto opened = SyncFile::decode(sealed(1, atBound, plain), groupKeys());
    ASSERT_OK(opened);
    EXPECT_EQ(opened->header.seq, 1);

    std::string pastBound = atBound + " ";
    expectFileError(SyncFile::peek(sealed(1, pastBound, plain)), SyncFileError::Code::malformedHeader);
    // An empty header is no JSON object, so it is refused as well.
    expectFileError(SyncFile::peek(sealed(1, "", plain)), SyncFileError::Code::malformedHeader);

    // A length that runs past the end of the file.
    Bytes cut = sealed(1, std::string(100, ' '), plain);
    // The prefix still promises 100 header bytes, but 99 are left behind it. A reader that took
    // the length on faith would read beyond the buffer.
    cut.resize(14 + 99);
    expectFileError(SyncFile::peek(cut), SyncFileError::Code::malformedHeader);
}

TEST(SyncFileTest, HeadersFollowTheRulesOfTheirKind)
{
    // Shared by the cases below, with a trailing comma so that each case can append its own
    // fields. The group id is in upper case and the device id in lower case: headers are written
    // in lower case but read in either.
    const std::string common = R"("groupId":")" + groupA.upper() + R"(","deviceId":")" + deviceA.lower()
                               + R"(","format":1,"keyId":")" + groupKeys().keyID() + R"(","createdAt":5,)";
    // Sixteen hex digits, a dash and the device id in lower case. The upper-case case keeps the
    // first 17 characters, clock and dash, and changes only the spelling of the id, which an epoch
    // does not allow.
    const std::string token = epoch.token();
    struct Case {
        const char* name;
        std::string fields;
        bool accepted;
    };
    // A log needs a seq from 1 up and no snapshot id; a snapshot needs an id and a cover from 0 up
    // and no seq; a restore needs both an id and an epoch. A null field counts as absent. Numbers
    // must be JSON integers within 64 signed bits, so 1.0 and 9223372036854775808 are refused.
    // Unknown keys are let through, which leaves room for later fields.
    const Case cases[] = {
        {"log", R"("kind":"log","seq":1)", true},
        {"log with an epoch", R"("kind":"log","seq":1,"epoch":")" + token + "\"", true},
        {"log without seq", R"("kind":"log")", false},
        {"log with seq 0", R"("kind":"log","seq":0)", false},
        {"log with a snapshot id", R"("kind":"log","seq":1,"snapshotId":1)", false},
        {"log with a null snapshot id", R"("kind":"log","seq":1,"snapshotId":null)", true},
        {"snapshot covering nothing", R"("kind":"snapshot","snapshotId":1,"coversLogSeq":0)", true},
        {"snapshot covering -1", R"("kind":"snapshot","snapshotId":1,"coversLogSeq":-1)", false},
        {"snapshot without cover", R"("kind":"snapshot","snapshotId":1)", false},
        {"snapshot with seq", R"("kind":"snapshot","snapshotId":1,"coversLogSeq":0,"seq":1)", false},
        {"restore", R"("kind":"restore","snapshotId":2,"epoch":")" + token + "\"", true},
        {"restore without epoch", R"("kind":"restore","snapshotId":2)", false},
        {"restore without snapshot", R"("kind":"restore","epoch":")" + token + "\"", false},
        {"restore with an upper-case epoch",
         R"("kind":"restore","snapshotId":2,"epoch":")" + token.substr(0, 17) + deviceB.upper() + "\"", false},
        {"unknown kind", R"("kind":"journal","seq":1)", false},
        {"seq with a fraction", R"("kind":"log","seq":1.0)", false},
        {"seq beyond 64 bits", R"("kind":"log","seq":9223372036854775808)", false},
        {"seq as text", R"("kind":"log","seq":"1")", false},
        {"unknown keys", R"("kind":"log","seq":1,"later":{"x":[1]})", true},
    };
    const Bytes plain = deflated(R"({"registers":[]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header = "{" + common + c.fields + "}";
        // Peek reads no further than the header, so the rules hold without any key.
        auto peeked = SyncFile::peek(sealed(1, header, plain));
        if (c.accepted) {
            EXPECT_OK(peeked);
        } else {
            expectFileError(peeked, SyncFileError::Code::malformedHeader);
        }
    }

    // The header's own format must be the one this build reads, whatever the
    // prefix says; required fields must be there.
    const std::string format2 = "{" + common + R"("kind":"log","seq":1})";
    std::string twice = format2;
    twice.replace(twice.find("\"format\":1"), 10, "\"format\":2");
    expectFileError(SyncFile::peek(sealed(1, twice, plain)), SyncFileError::Code::malformedHeader);
    std::string noKey = format2;
    // Keys are matched by case. The renamed one is skipped as unknown, so the refusal comes from
    // the missing keyId.
    noKey.replace(noKey.find("\"keyId\""), 7, "\"keyID\"");
    expectFileError(SyncFile::peek(sealed(1, noKey, plain)), SyncFileError::Code::malformedHeader);
}

TEST(SyncFileTest, HeaderJsonTellsTheReasonOfARefusal)
{
    SyncFileHeader log = SyncFileHeader::log(groupA, deviceA, "k", 1, 5);
    // The json method writes a header without checking it, so clearing or changing a field yields
    // text that decode must refuse.
    log.seq.reset();
    auto read = SyncFileHeader::decode(log.json());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().description(), "log header fields");
    SyncFileHeader snapshot = SyncFileHeader::snapshot(groupA, deviceA, "k", 1, 0, 5);
    snapshot.coversLogSeq = -1;
    EXPECT_EQ(SyncFileHeader::decode(snapshot.json()).error().description(), "snapshot header fields");
    SyncFileHeader restore = SyncFileHeader::restore(groupA, deviceA, "k", epoch, 2, 5);
    restore.epoch.reset();
    EXPECT_EQ(SyncFileHeader::decode(restore.json()).error().description(), "restore header fields");

    std::string badEpoch = SyncFileHeader::restore(groupA, deviceA, "k", epoch, 2, 5).json();
    // Sixteen characters replace the sixteen clock digits, so the token keeps its length and dash
    // and fails on the digits alone.
    badEpoch.replace(badEpoch.find(epoch.token()), 16, "zzzzzzzzzzzzzzzz");
    EXPECT_EQ(SyncFileHeader::decode(badEpoch).error().description(), "not a generation");
    // The seq of this log was cleared above, so the text has two faults. The UUID is the one
    // reported: ids are read before the fields of the kind are checked.
    std::string badGroup = log.json();
    badGroup.replace(badGroup.find(groupA.lower()), 36, "group");
    EXPECT_EQ(SyncFileHeader::decode(badGroup).error().description(), "not a UUID");

    // Pins the written form: keys in alphabetical order, no white space, ids in lower case and the
    // slash left unescaped.
    EXPECT_EQ(SyncFileHeader::restore(groupA, deviceA, "k/1", epoch, 2, 5).json(),
              R"({"createdAt":5,"deviceId":")" + deviceA.lower() + R"(","epoch":")" + epoch.token()
                  + R"(","format":1,"groupId":")" + groupA.lower()
                  + R"(","keyId":"k/1","kind":"restore","snapshotId":2})");
}

TEST(SyncFileTest, EncodeRefusesWhatReadersRefuse)
{
    // A log that also names a snapshot. Encode applies the readers' rules, so such a file is
    // refused before it is written and not when another device reads it.
    SyncFileHeader broken = SyncFileHeader::log(groupA, deviceA, groupKeys().keyID(), 1, 5);
    broken.snapshotId = 3;
    expectFileError(SyncFile::encode(broken, {}, groupKeys()), SyncFileError::Code::malformedHeader);
    SyncFileHeader wide = SyncFileHeader::log(groupA, deviceA, groupKeys().keyID(), 1, 5);
    // One more than the prefix's two bytes can hold; cut to 16 bits it would be written as 0.
    wide.format = 65536;
    expectFileError(SyncFile::encode(wide, {}, groupKeys()), SyncFileError::Code::malformedHeader);
    // The key id fills the whole bound by itself, so the JSON around it pushes the header past it.
    SyncFileHeader long_ = SyncFileHeader::log(groupA, deviceA, std::string(SyncFile::maxHeaderBytes, 'k'), 1, 5);
    expectFileError(SyncFile::encode(long_, {}, groupKeys()), SyncFileError::Code::malformedHeader);

    // A payload past the bound is the compressor's refusal; at the bound it is
    // written and read back.
    const SyncFileHeader header = SyncFileHeader::log(groupA, deviceA, groupKeys().keyID(), 1, 5);
    const SyncPayload payload = goldenPayload();
    // The bound counts the payload's JSON before compression, not the size of the file.
    const std::size_t size = payload.json().size();
    auto over = SyncFile::encode(header, payload, groupKeys(), std::nullopt, size - 1);
    ASSERT_FALSE(over.ok());
    // Encode hands on the compressor's error as it is, whereas decode reports undecodable for a
    // payload past its bound.
    EXPECT_TRUE(over.error().is<DeflateError>(DeflateError::Code::tooLarge));
    auto at = SyncFile::encode(header, payload, groupKeys(), std::nullopt, size);
    ASSERT_OK(at);
    EXPECT_OK(SyncFile::decode(*at, groupKeys(), size));
    expectFileError(SyncFile::decode(*at, groupKeys(), size - 1), SyncFileError::Code::undecodable);
}

TEST(SyncFileTest, AnotherGroupsKeyCannotOpenTheFile)
{
    const SyncKeys other = keysOf(Crypto::randomKey().value());
    const Bytes golden = readBytes(syncData("snapshot.pelksync"));
    expectFileError(SyncFile::decode(golden, other), SyncFileError::Code::unreadable);
    // Even a header naming the other key cannot be opened without the key it
    // was sealed under.
    std::string header = logHeaderText();
    // The key id is 32 characters, swapped for another of the same length. The header now names
    // the key that the reader holds, so the id matches and the refusal has to come from the box,
    // sealed under the first group's key.
    header.replace(header.find(groupKeys().keyID()), 32, other.keyID());
    expectFileError(SyncFile::decode(sealed(1, header, deflated(R"({"registers":[]})")), other),
                    SyncFileError::Code::unreadable);
    // An empty plaintext leaves the shortest box there can be, just nonce and tag. One byte less
    // cannot hold both, and a reader has to notice that before it cuts the box into parts.
    Bytes shortBox = sealed(1, logHeaderText(), {});
    shortBox.pop_back();
    expectFileError(SyncFile::decode(shortBox, groupKeys()), SyncFileError::Code::unreadable);
}

// The boxes here are sealed under the right key, so authentication passes and what fails comes
// after it. Callers can thus tell damage or a wrong key (unreadable) from contents that make no
// sense (undecodable).
TEST(SyncFileTest, AuthenticBoxesThatAreNoPayloadAreUndecodable)
{
    const std::string text = R"({"registers":[]})";
    Bytes trailing = deflated(text);
    trailing.push_back(0);
    const Bytes whole = deflated(text);
    struct Case {
        const char* name;
        Bytes plaintext;
    };
    // The first five are not exactly one complete deflate stream; a byte left over after the end
    // counts as an error too. The last two inflate well but hold JSON that is no payload: an
    // array, and an object without registers.
    const Case cases[] = {
        {"not deflate", Bytes{0xff, 0xff, 0xff, 0xff}},
        {"plain json", toBytes(text)},
        {"stream cut short", Bytes(whole.begin(), whole.end() - 1)},
        {"bytes after the stream", trailing},
        {"empty", {}},
        {"no payload", deflated("[]")},
        {"payload without registers", deflated("{}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = SyncFile::decode(sealed(1, logHeaderText(), c.plaintext), groupKeys());
        expectFileError(read, SyncFileError::Code::undecodable);
        EXPECT_EQ(read.error().description(), "sync file opened but was not understood (sync format 1)");
    }
}

// An authentic file of about a megabyte whose payload expands to
// 256 MiB: against a bound of 1 MiB, opening it takes about the bound.
TEST(SyncFileTest, ExpansionPastTheBoundStopsEarly)
{
    // 257 MiB leaves room for the 256 MiB of blanks and the few bytes written before them.
    auto deflater = Deflater::create(std::size_t{257} << 20, 1);
    ASSERT_OK(deflater);
    ASSERT_OK(deflater->write(asBytes(R"({"registers":[)")));
    const std::string spaces(1 << 20, ' ');
    for (int i = 0; i < 256; ++i)
        ASSERT_OK(deflater->write(asBytes(spaces)));
    // The array is left open and the JSON is never finished. That does not matter, since decode
    // has to give up at 1 MiB of output, long before a parser could see the end.
    const Bytes file = sealed(1, logHeaderText(), deflater->finish().value());
    // Guards the premise of the test: the file must be small beside what it expands to.
    ASSERT_LT(file.size(), std::size_t{2} << 20);

    rusage before{};
    // ru_maxrss is the highest memory use so far and does not fall again. The difference of the
    // two readings is therefore how far decode raised the peak; the file and the blanks are
    // already counted in the first.
    getrusage(RUSAGE_SELF, &before);
    auto read = SyncFile::decode(file, groupKeys(), std::size_t{1} << 20);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    expectFileError(read, SyncFileError::Code::undecodable);
    // The code says only that the contents were not understood; the cause underneath tells that
    // the size bound was the reason.
    const Error* cause = read.error().cause();
    ASSERT_NE(cause, nullptr);
    EXPECT_TRUE(cause->is<DeflateError>(DeflateError::Code::tooLarge));
    // 16 MiB allows for the 1 MiB bound and working buffers, while inflating the whole payload
    // would add about 256 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024); // KiB
}

TEST(SyncFileTest, VerifyTellsWhereAFileDoesNotBelong)
{
    const std::string key = groupKeys().keyID();
    const SyncFileHeader log = SyncFileHeader::log(groupA, deviceA, key, 7, 5);
    const SyncFileHeader snapshot = SyncFileHeader::snapshot(groupA, deviceA, key, 4, 2, 5);
    // Clock 99 is 63 in hex and 98 is 62, which is how the two appear in the expected reasons
    // below.
    const SyncStamp ownEpoch{SyncHLC(99), deviceA};
    const SyncFileHeader restore = SyncFileHeader::restore(groupA, deviceA, key, ownEpoch, 4, 5);
    struct Case {
        const char* name;
        Status status;
        const char* reason; // null: accepted
    };
    // Behind group and device come the expected log number, snapshot number and restore epoch, of
    // which a caller gives at most one here. With none given, a log or a snapshot of any number
    // passes but a restore does not, so a restore is accepted only where the caller asks for its
    // epoch.
    const Case cases[] = {
        {"own log", SyncFile::verify(log, groupA, deviceA, 7), nullptr},
        {"any log or snapshot", SyncFile::verify(snapshot, groupA, deviceA), nullptr},
        {"own snapshot", SyncFile::verify(snapshot, groupA, deviceA, std::nullopt, 4), nullptr},
        {"own restore", SyncFile::verify(restore, groupA, deviceA, std::nullopt, std::nullopt, ownEpoch), nullptr},
        {"other group", SyncFile::verify(log, groupB, deviceA, 7), "another sync group"},
        {"other device", SyncFile::verify(log, groupA, deviceB, 7), "another device's directory"},
        {"snapshot as log", SyncFile::verify(snapshot, groupA, deviceA, 7), "log 7"},
        {"other log number", SyncFile::verify(log, groupA, deviceA, 8), "log 8"},
        {"log as snapshot", SyncFile::verify(log, groupA, deviceA, std::nullopt, 4), "snapshot 4"},
        {"restore without epoch", SyncFile::verify(restore, groupA, deviceA),
         "a restore where a log or snapshot belongs"},
        {"restore of another epoch",
         SyncFile::verify(restore, groupA, deviceA, std::nullopt, std::nullopt, SyncStamp{SyncHLC(98), deviceA}),
         "restore 0000000000000062-11111111-2222-4333-8444-555555555555"},
        {"log where a restore belongs", SyncFile::verify(log, groupA, deviceA, std::nullopt, std::nullopt, ownEpoch),
         "restore 0000000000000063-11111111-2222-4333-8444-555555555555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reason) {
            EXPECT_OK(c.status);
            continue;
        }
        ASSERT_FALSE(c.status.ok());
        EXPECT_EQ(c.status.error().description(), std::string("sync file is not where it belongs: ") + c.reason);
    }
    // An epoch of another device, in this device's folder.
    const SyncStamp foreignEpoch{SyncHLC(99), deviceB};
    const SyncFileHeader foreignRestore = SyncFileHeader::restore(groupA, deviceA, key, foreignEpoch, 4, 5);
    // The header matches the epoch asked for, so the refusal is due to the epoch's device, which
    // must be the device whose folder holds the restore.
    EXPECT_FALSE(SyncFile::verify(foreignRestore, groupA, deviceA, std::nullopt, std::nullopt, foreignEpoch).ok());
}

TEST(SyncFileTest, DigestIsTheFirstEightBytesOfSha256)
{
    // "abc" is a well-known test message of SHA-256, so the expected digits do not depend on this
    // code. Eight bytes give 16 hex digits.
    auto digest = SyncFile::digest(asBytes("abc"));
    ASSERT_OK(digest);
    EXPECT_EQ(hexEncode(*digest), "ba7816bf8f01cfea");
}

TEST(SyncFileTest, NamesReadBackOnlyInTheirOwnShape)
{
    EXPECT_EQ(SyncFile::name(1), "0000000000000001.pelksync");
    EXPECT_EQ(SyncFile::name(42), "0000000000000042.pelksync");
    // The largest number that 16 decimal digits can hold. The padding to a fixed width makes names
    // sort in the order of their numbers.
    EXPECT_EQ(SyncFile::name(9999999999999999), "9999999999999999.pelksync");
    EXPECT_EQ(SyncFile::number(SyncFile::name(1)), 1);
    EXPECT_EQ(SyncFile::number(SyncFile::name(9999999999999999)), 9999999999999999);
    // Zero is refused because numbering starts at 1. The rest differ from the shape by one detail:
    // 15 or 17 digits, a leading dot, a letter, a sign that a lenient number parser would take, or
    // another ending such as that of a temporary file.
    for (const char* refused : {"0000000000000000.pelksync", "000000000000001.pelksync", "00000000000000001.pelksync",
                                ".0000000000000001.pelksync", "000000000000000a.pelksync", "+000000000000001.pelksync",
                                "0000000000000001.pelksync.tmp", "0000000000000001.json",
                                "restore-00000000000a0001.pelksync", ".pelksync", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SyncFile::number(refused), std::nullopt);
    }

    const SyncStamp e{SyncHLC(0xa0001), deviceB};
    // The name holds the epoch's clock in hex but not its device, so reading it back gives a clock
    // and not a full stamp.
    EXPECT_EQ(SyncFile::restoreName(e), "restore-00000000000a0001.pelksync");
    EXPECT_EQ(SyncFile::restoreClock("restore-00000000000a0001.pelksync"), SyncHLC(0xa0001));
    // Upper-case hex and 15 digits are refused too, so a clock has just one name.
    for (const char* refused : {"restore-00000000000A0001.pelksync", "restore-0000000000a0001.pelksync",
                                "restore-00000000000a0001.json", "0000000000000001.pelksync", "restore-.pelksync"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SyncFile::restoreClock(refused), std::nullopt);
    }
}

} // namespace syncFileTest
