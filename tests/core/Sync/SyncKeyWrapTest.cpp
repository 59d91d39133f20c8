/*
 * Pins how the group key is stored under a password. A wrap holds the group key in a box sealed by
 * a key stretched from the password, and a MAC made with keys of the group key itself. Unwrap goes
 * from password to box to group key and then checks the MAC, while a device that already holds the
 * key checks the MAC alone and lets effective choose among several wraps. Most tests start from
 * one shared wrap and change a copy, which avoids repeated key stretching.
 */
#include "core/Sync/SyncKeyWrap.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace syncKeyWrapTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The least stretching the derivation accepts keeps each opening short.
constexpr std::uint32_t testRounds = 100000;
// Milliseconds 1 and counter 2 make the clock 0x10002, which shows up as 0000000000010002 in the
// JSON and in the file name.
const SyncStamp rotation{SyncHLC::fromMilliseconds(1, 2), deviceA};
const GcmNonce fixedNonce = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// 32 bytes is the length a salt must have; 31 is refused further down.
Bytes fixedSalt() { return Bytes(32, 0x5a); }

const SyncKeys& groupKeys()
{
    static const SyncKeys keys = keysOf(fixedGroupKey());
    return keys;
}

// One wrap made once: each derivation costs a noticeable moment.
const SyncKeyWrap& madeWrap()
{
    // Salt and nonce are fixed so that the result can be compared with the golden file. With no
    // writer given, it comes out as deviceA, the device of the rotation.
    static const SyncKeyWrap wrap = SyncKeyWrap::make(fixedGroupKey(), "correct horse", groupA, rotation, std::nullopt,
                                                      testRounds, fixedSalt(), fixedNonce)
                                        .value();
    return wrap;
}

// The wrap with other fields and a MAC made for them: authentic without a
// key derivation.
SyncKeyWrap variant(SyncStamp r, Uuid writer, std::string_view kdf = SyncKeyWrap::pbkdf2)
{
    SyncKeyWrap wrap = madeWrap();
    wrap.rotation = r;
    wrap.writer = writer;
    // Computes the MAC anew over the changed fields. The box stays as madeWrap sealed it, since no
    // password is at hand here, so these copies serve to test the choice among wraps and not to
    // recover the key.
    return wrap.named(std::string(kdf), groupKeys(), groupA).value();
}

bool failsWith(const Result<SecretBytes>& result, SyncKeyWrapError::Code code)
{
    // Tests ok first, because the error is there only when the result failed.
    return !result.ok() && result.error().is<SyncKeyWrapError>(code);
}

} // namespace

TEST(SyncKeyWrapTest, GoldenWrapIsWrittenAndOpened)
{
    const std::string golden = readFile(syncData("key-wrap.json"));
    EXPECT_EQ(madeWrap().json(), golden);
    auto read = SyncKeyWrap::decode(golden);
    ASSERT_OK(read);
    EXPECT_EQ(*read, madeWrap());
    EXPECT_EQ(read->writer, deviceA);
    // The two ways to check a wrap: by the group keys, with no password and no stretching, and
    // below by the password, with no key known beforehand.
    EXPECT_TRUE(read->isAuthentic(groupKeys(), groupA));
    auto key = read->unwrap("correct horse", groupA);
    ASSERT_OK(key);
    EXPECT_EQ(*key, fixedGroupKey());
}

TEST(SyncKeyWrapTest, OnlyTheRightPasswordAndGroupOpenTheWrap)
{
    EXPECT_TRUE(failsWith(madeWrap().unwrap("wrong horse", groupA), SyncKeyWrapError::Code::wrongPassword));
    // The box is bound to the group: another group looks like a wrong password.
    EXPECT_TRUE(failsWith(madeWrap().unwrap("correct horse", groupB), SyncKeyWrapError::Code::wrongPassword));

    const SecretBytes otherKey = Crypto::randomKey().value();
    // The named writer takes the place of the rotation's device, and with no salt given a random
    // one of 32 bytes is drawn.
    auto fresh = SyncKeyWrap::make(otherKey, "pässword", groupB, rotation, deviceB, testRounds);
    ASSERT_OK(fresh);
    EXPECT_EQ(fresh->writer, deviceB);
    EXPECT_EQ(fresh->salt.size(), 32u);
    EXPECT_NE(fresh->salt, fixedSalt());
    auto opened = fresh->unwrap("pässword", groupB);
    ASSERT_OK(opened);
    EXPECT_EQ(*opened, otherKey);
    EXPECT_EQ(failsWith(fresh->unwrap("pässword", groupA), SyncKeyWrapError::Code::wrongPassword), true);
}

TEST(SyncKeyWrapTest, WrapWhoseMacIsNotOfTheGroupKeyIsNotAuthentic)
{
    // The right password, but a MAC made under another group key: someone who
    // knows a password but not the group key.
    SyncKeyWrap planted = madeWrap();
    // Just the MAC is taken from the wrap authenticated under the foreign key; the box still opens
    // with the password.
    planted.mac = madeWrap().named(std::string(SyncKeyWrap::pbkdf2), keysOf(Crypto::randomKey().value()), groupA)->mac;
    EXPECT_FALSE(planted.isAuthentic(groupKeys(), groupA));
    auto opened = planted.unwrap("correct horse", groupA);
    // The password is right, so the box does open and yields a key. The MAC is then checked with
    // keys of that key, and its failure gives an answer distinct from wrongPassword.
    EXPECT_TRUE(failsWith(opened, SyncKeyWrapError::Code::notAuthentic));
    EXPECT_EQ(opened.error().description(), "the sync key file was not written by this sync group");
    const std::vector<SyncKeyWrap> wraps = {planted};
    // A device that holds the group key drops such a wrap when choosing, so it cannot stand in for
    // a real rotation.
    EXPECT_EQ(SyncKeyWrap::effective(wraps, groupKeys(), groupA), std::nullopt);
}

TEST(SyncKeyWrapTest, ChangingAnyCoveredFieldBreaksTheMac)
{
    // The controls: the wrap is authentic as made, and the group id is covered by the MAC although
    // it is no field of the wrap.
    EXPECT_TRUE(madeWrap().isAuthentic(groupKeys(), groupA));
    EXPECT_FALSE(madeWrap().isAuthentic(groupKeys(), groupB));
    // Each change is as small as it can be, one step or one bit, or swaps the device. Index 31 is
    // the last byte of the MAC, so a comparison that stopped early would show. A field added to
    // the MAC belongs in this list too.
    const std::vector<std::pair<const char*, void (*)(SyncKeyWrap&)>> changes = {
        {"rounds", [](SyncKeyWrap& w) { w.rounds += 1; }},
        {"salt", [](SyncKeyWrap& w) { w.salt[0] ^= 1; }},
        {"writer", [](SyncKeyWrap& w) { w.writer = deviceB; }},
        {"rotation clock", [](SyncKeyWrap& w) { w.rotation.hlc = SyncHLC(w.rotation.hlc.rawValue() + 1); }},
        {"rotation device", [](SyncKeyWrap& w) { w.rotation.device = deviceB; }},
        {"wrapped", [](SyncKeyWrap& w) { w.wrapped[40] ^= 1; }},
        {"mac", [](SyncKeyWrap& w) { w.mac[31] ^= 1; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy per round, so that one change cannot hide behind the one before it.
        SyncKeyWrap changed = madeWrap();
        change(changed);
        EXPECT_FALSE(changed.isAuthentic(groupKeys(), groupA));
    }
}

// A default wrap's MAC does not cover its label: a label changed afterwards
// is read back as the wrap its writer made.
TEST(SyncKeyWrapTest, RelabelledWrapIsReadAsWritten)
{
    SyncKeyWrap relabelled = madeWrap();
    relabelled.kdf = "argon2id";
    EXPECT_FALSE(relabelled.isReadable());
    // Under a label other than the default, the MAC is expected to cover that label, and this one
    // was made without it.
    EXPECT_FALSE(relabelled.isAuthentic(groupKeys(), groupA));
    // The stored MAC fits the wrap once the default label is put back, which shows what the writer
    // made, so asWritten returns it with that label. Effective and unwrap below accept the wrap in
    // the same way.
    EXPECT_EQ(relabelled.asWritten(groupKeys(), groupA), madeWrap());
    const std::vector<SyncKeyWrap> wraps = {relabelled};
    EXPECT_EQ(SyncKeyWrap::effective(wraps, groupKeys(), groupA), madeWrap());
    auto key = relabelled.unwrap("correct horse", groupA);
    ASSERT_OK(key);
    EXPECT_EQ(*key, fixedGroupKey());
}

// A wrap whose writer chose another derivation is never opened by guessing.
TEST(SyncKeyWrapTest, RenamedWrapNeedsANewerPelk)
{
    // Unlike an edited label, the new one goes through named, so the MAC covers it and asWritten
    // has nothing to put back.
    auto renamed = madeWrap().named("argon2id", groupKeys(), groupA);
    ASSERT_OK(renamed);
    EXPECT_TRUE(renamed->isAuthentic(groupKeys(), groupA));
    EXPECT_EQ(renamed->asWritten(groupKeys(), groupA), *renamed);
    auto opened = renamed->unwrap("correct horse", groupA);
    // The box inside is still the one sealed through PBKDF2, so the password would open it. The
    // refusal rests on the label that the MAC vouches for.
    ASSERT_TRUE(failsWith(opened, SyncKeyWrapError::Code::newerFormat));
    EXPECT_EQ(opened.error().description(), "the sync key file is sealed with argon2id, which this pelk does not know");
}

TEST(SyncKeyWrapTest, EffectiveTakesTheLatestRotationThenDeviceThenReadable)
{
    // One step of the counter is enough to make a rotation later.
    const SyncStamp later{SyncHLC(rotation.hlc.rawValue() + 1), deviceA};
    const SyncStamp otherDevice{rotation.hlc, deviceB}; // "aaaa..." above "1111..."
    const SyncKeyWrap base = variant(rotation, deviceA);
    const SyncKeyWrap newer = variant(later, deviceA);
    const SyncKeyWrap greaterDevice = variant(otherDevice, deviceA);
    const SyncKeyWrap renamed = variant(rotation, deviceB, "argon2id");
    const SyncKeyWrap secondWriter = variant(rotation, deviceB);
    // It carries the later rotation and would win if the MAC were not checked first.
    SyncKeyWrap unauthentic = newer;
    unauthentic.mac[0] ^= 1;

    struct Case {
        const char* name;
        std::vector<SyncKeyWrap> wraps;
        std::optional<SyncKeyWrap> expected;
    };
    // The pairs appear in both orders, so the choice must not hang on the order in which files
    // were listed. The exception is a complete tie, where rotation and readability are equal:
    // there the first one stays, whoever wrote it.
    const Case cases[] = {
        {"later clock first", {newer, base}, newer},
        {"later clock last", {base, newer}, newer},
        {"greater device first", {greaterDevice, base}, greaterDevice},
        {"greater device last", {base, greaterDevice}, greaterDevice},
        {"readable over renamed", {renamed, base}, base},
        {"readable stays before renamed", {base, renamed}, base},
        {"complete tie keeps the first", {base, secondWriter}, base},
        {"complete tie keeps the first, swapped", {secondWriter, base}, secondWriter},
        {"unauthentic ignored", {base, unauthentic}, base},
        {"none authentic", {unauthentic}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncKeyWrap::effective(c.wraps, groupKeys(), groupA), c.expected);
    }
}

TEST(SyncKeyWrapTest, JsonReadsStrictlyAndDefaultsTheKdf)
{
    Json written = parseJson(madeWrap().json()).value();
    // Every field is written, the default derivation label included, even though readers do
    // without that one.
    EXPECT_EQ(written.size(), 8u);
    EXPECT_EQ(written.at("device"), deviceA.lower());
    EXPECT_EQ(written.at("rotation"), "0000000000010002");

    // Changes one key of the written JSON and decodes the result. A discarded value means to
    // remove the key; null cannot serve as that mark, because a null field is itself a case to
    // test.
    const auto edited = [&](const char* key, Json value) {
        Json copy = written;
        if (value.is_discarded())
            copy.erase(key);
        else
            copy[key] = std::move(value);
        return SyncKeyWrap::decode(dumpJson(copy));
    };
    const Json erase = Json(Json::value_t::discarded);
    // Absent and null both read as the default label, and the wrap then equals the written one, so
    // its MAC still fits.
    for (const Json& kdf : {erase, Json(nullptr)}) {
        auto read = edited("kdf", kdf);
        ASSERT_OK(read);
        EXPECT_EQ(read->kdf, SyncKeyWrap::pbkdf2);
        EXPECT_EQ(*read, madeWrap());
    }
    // UUIDs are read in either case, though written in lower case.
    auto upper = edited("writer", deviceA.upper());
    ASSERT_OK(upper);
    EXPECT_EQ(upper->writer, deviceA);

    struct Case {
        const char* name;
        const char* key;
        Json value;
    };
    // The values are well-formed strings and Base64, but do not fit: a salt is 32 bytes, a box 60
    // (nonce 12, key 32, tag 16) and a MAC 32. UUIDs must be bare, without braces. Failures of
    // this sort carry the wrap's own malformed code.
    const Case malformed[] = {
        {"short salt", "salt", base64Encode(Bytes(31, 1))},        {"short box", "wrapped", base64Encode(Bytes(59, 1))},
        {"long mac", "mac", base64Encode(Bytes(33, 1))},           {"device no UUID", "device", "device"},
        {"writer no UUID", "writer", "{" + deviceA.lower() + "}"},
    };
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.name);
        auto read = edited(c.key, c.value);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<SyncKeyWrapError>(SyncKeyWrapError::Code::malformed)) << read.error().description();
        EXPECT_EQ(read.error().description(), "the sync key file is malformed");
    }
    // Here the JSON value itself cannot be read as the field's type, so the error is a
    // DecodingError. 4294967296 is 2 to the 32nd, one more than an unsigned 32-bit count can hold.
    const Case decoding[] = {
        {"missing rounds", "rounds", erase},
        {"rounds as text", "rounds", "100000"},
        {"rounds beyond 32 bits", "rounds", 4294967296},
        {"upper-case clock", "rotation", "000000000001000A"},
        {"salt not Base64", "salt", "*"},
        {"missing mac", "mac", erase},
    };
    for (const Case& c : decoding) {
        SCOPED_TRACE(c.name);
        auto read = edited(c.key, c.value);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<DecodingError>()) << read.error().description();
    }

    // Readers take "/" escaped as well.
    std::string escaped = madeWrap().json();
    // The replacement puts a backslash at the found place and moves the slash to the next one.
    // Going on from at + 2 steps over both; from at + 1 the same slash would be found again
    // without end.
    for (std::size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2))
        escaped.replace(at, 1, "\\/");
    auto read = SyncKeyWrap::decode(escaped);
    ASSERT_OK(read);
    EXPECT_EQ(*read, madeWrap());
}

TEST(SyncKeyWrapTest, RoundsOutsideTheDerivationsRangeFail)
{
    // One round fewer than the least that the derivation accepts. Make hands on the error of the
    // archive's derivation as it is.
    auto tooFew = SyncKeyWrap::make(fixedGroupKey(), "p", groupA, rotation, std::nullopt, 99999);
    ASSERT_FALSE(tooFew.ok());
    ASSERT_TRUE(tooFew.error().is<VaultArchiveError>(VaultArchiveError::Code::damaged));
    EXPECT_EQ(tooFew.error().as<VaultArchiveError>()->reason, "it asks for too little key stretching");
    auto shortSalt = SyncKeyWrap::make(fixedGroupKey(), "p", groupA, rotation, std::nullopt, testRounds, Bytes(31, 1));
    ASSERT_FALSE(shortSalt.ok());
    EXPECT_TRUE(shortSalt.error().is<VaultArchiveError>(VaultArchiveError::Code::damaged));

    // A file asking for rounds the derivation refuses cannot be opened.
    SyncKeyWrap stored = variant(rotation, deviceA);
    // Above what the derivation allows. An upper limit keeps a file from demanding an endless
    // computation before the password can even be tried.
    stored.rounds = 6000001;
    // The MAC is remade for the new count, so the rounds are the one thing wrong with this wrap.
    // Unwrap reports that as its own malformed code and not as the archive error that make
    // returns.
    stored = stored.named(std::string(SyncKeyWrap::pbkdf2), groupKeys(), groupA).value();
    EXPECT_TRUE(failsWith(stored.unwrap("correct horse", groupA), SyncKeyWrapError::Code::malformed));
}

TEST(SyncKeyWrapTest, FileNamesCarryTheRotation)
{
    EXPECT_EQ(madeWrap().fileName(), "key-0000000000010002-11111111-2222-4333-8444-555555555555.json");
    // "key-" is 4 characters, the clock 16, the dash 1, the UUID 36 and ".json" 5, which makes 62.
    EXPECT_EQ(madeWrap().fileName().size(), 62u);
    EXPECT_EQ(SyncKeyWrap::rotationFromName(madeWrap().fileName()), rotation);
    // The upper-case UUID is refused here although the JSON accepts one, so a rotation has a
    // single spelling in file names. The name with 17 clock digits and a UUID one digit short
    // still has 62 characters, so checking the length alone would not do.
    for (const char* refused : {"key-0000000000010002-11111111-2222-4333-8444-555555555555.JSON",
                                "key-0000000000010002-AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE.json",
                                "key-000000000010002-11111111-2222-4333-8444-555555555555.json",
                                "key-00000000000100020-11111111-2222-4333-8444-55555555555.json",
                                "key-0000000000010002_11111111-2222-4333-8444-555555555555.json",
                                "0000000000010002-11111111-2222-4333-8444-555555555555.json", "key-.json"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SyncKeyWrap::rotationFromName(refused), std::nullopt);
    }
}

TEST(SyncKeyWrapTest, BindingTiesGroupRotationAndWriter)
{
    // The writer differs from the rotation's device, so the two ids changing places would be
    // noticed.
    const Bytes binding = SyncKeyWrap::binding(groupA, rotation, deviceB);
    ASSERT_EQ(binding.size(), SyncKeyWrap::bindingBytes);
    // The label has 17 characters and a zero byte, which must be added by hand because a string
    // built from a literal drops the terminator. Then come group (16), clock (8), rotation device
    // (16) and writer (16), 74 bytes in all. Existing boxes are bound to this layout, so they
    // would stop opening if it changed.
    EXPECT_EQ(asText(ByteView(binding).first(18)), std::string("pelk.sync.wrap.v1") + '\0');
    EXPECT_EQ(Bytes(binding.begin() + 18, binding.begin() + 34), Bytes(groupA.bytes().begin(), groupA.bytes().end()));
    // Most significant byte first, so the bytes do not depend on the machine that made them.
    EXPECT_EQ(readBigEndian64(binding.data() + 34), rotation.hlc.rawValue());
    EXPECT_EQ(Bytes(binding.begin() + 42, binding.begin() + 58), Bytes(deviceA.bytes().begin(), deviceA.bytes().end()));
    EXPECT_EQ(Bytes(binding.begin() + 58, binding.end()), Bytes(deviceB.bytes().begin(), deviceB.bytes().end()));
}

} // namespace syncKeyWrapTest
