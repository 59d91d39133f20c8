/*
 * Checks the sync register types: how keys and stamps order, how stamps and registers turn into
 * text and back, which malformed input is refused, and how hashing follows equality. Each test
 * builds its own values, so tests share only constants and helpers, and their order doesn't
 * matter. Text is pinned in both directions: exact strings fix what is written, and decoding those
 * strings or close variants fixes what is accepted. Refusals go through one helper that looks at
 * the error's code and key, and at its description where a case gives one.
 */
#include "core/Sync/SyncRegister.h"

#include "core/Platform/DecodingError.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace syncRegisterTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Kept in lower case because a key built from a UUID is compared with this very string.
const std::string cardID = "0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";

// An empty `description` means the text is not compared; code and key always are. The ASSERT
// inside leaves only this helper, so a caller's loop goes on to its next case.
void expectDecodingError(const Error& error, DecodingError::Code code, std::string_view key,
                         std::string_view description = {})
{
    const auto* e = error.as<DecodingError>();
    // Stops here on an error of another type, since the lines below dereference the pointer.
    ASSERT_NE(e, nullptr) << error.description();
    EXPECT_EQ(e->code, code) << error.description();
    EXPECT_EQ(e->key, key);
    if (!description.empty()) {
        EXPECT_EQ(error.description(), description);
    }
}

} // namespace

TEST(SyncRegisterTest, KeysOrderByEntityTextThenIdThenName)
{
    // Shuffled so that each part of the key has to decide somewhere: "attachment" comes first by
    // entity text although its id is "z", card "a" precedes card "b" by id, and "deleted" precedes
    // "title" within card "a".
    std::vector<SyncRegisterKey> keys = {
        {SyncEntity::vault, "vault", "cardOrder"}, {SyncEntity::field, "b", "value"},
        {SyncEntity::card, "b", "title"},          {SyncEntity::card, "a", "title"},
        {SyncEntity::attachment, "z", "deleted"},  {SyncEntity::card, "a", "deleted"},
    };
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> texts;
    for (const auto& key : keys)
        texts.push_back(key.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"attachment/z/deleted", "card/a/deleted", "card/a/title", "card/b/title",
                                               "field/b/value", "vault/vault/cardOrder"}));

    // A key made from a UUID holds its lower-case text.
    EXPECT_EQ(SyncRegisterKey(SyncEntity::card, uuid(cardID), "title").id, cardID);
    EXPECT_TRUE(SyncRegisterKey(SyncEntity::card, cardID, "purged").isTerminal());
    EXPECT_TRUE(SyncRegisterKey(SyncEntity::field, cardID, "deleted").isTerminal());
    // The name is matched by exact case, so "Deleted" is an ordinary name.
    EXPECT_FALSE(SyncRegisterKey(SyncEntity::field, cardID, "Deleted").isTerminal());
    // Every entity must survive the trip through its text, which is what keys sort by and
    // registers store under "e".
    for (const SyncEntity entity : allSyncEntities)
        EXPECT_EQ(syncEntity(rawValue(entity)), entity);
    EXPECT_EQ(syncEntity("Card"), std::nullopt);
}

TEST(SyncRegisterTest, StampsOrderByClockThenDeviceText)
{
    // The earlier stamp carries the device that sorts later, so this passes only if the clock is
    // compared before the device.
    const SyncStamp early{SyncHLC(5), deviceB};
    const SyncStamp late{SyncHLC(6), deviceA};
    const SyncStamp lateOther{SyncHLC(6), deviceB};
    EXPECT_LT(early, late);
    EXPECT_LT(late, lateOther); // "1111..." sorts before "aaaa..."
    EXPECT_EQ(late, (SyncStamp{SyncHLC(6), deviceA}));
}

TEST(SyncRegisterTest, TokensRoundTripAndRefuseOtherShapes)
{
    // Millisecond 1 and counter 2 give 0x10002: the milliseconds sit above the low 16 bits, which
    // hold the counter. The token is 16 hex digits, a hyphen and a 36-character UUID, 53 in all.
    const SyncStamp stamp{SyncHLC::fromMilliseconds(1, 2), deviceB};
    EXPECT_EQ(stamp.token(), "0000000000010002-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    EXPECT_EQ(stamp.token().size(), 53u);
    EXPECT_EQ(SyncStamp::parseToken(stamp.token()), stamp);

    // Tokens have a single accepted spelling. Refused here are an upper-case device, a missing
    // device, a clock of 15 digits, a UUID in braces or without hyphens, an empty clock, an empty
    // device and empty text.
    for (const char* refused : {"0000000000010002-AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "0000000000010002",
                                "000000000010002-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee",
                                "0000000000010002-{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}",
                                "0000000000010002-aaaaaaaabbbb4ccc8dddeeeeeeeeeeee",
                                "-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", "0000000000010002-", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SyncStamp::parseToken(refused), std::nullopt);
    }
}

TEST(SyncRegisterTest, StampJsonWritesUpperCaseAndReadsEither)
{
    // The same clock value as 0x10002 in the token test, but JSON writes the device in upper case
    // where the token uses lower case.
    const SyncStamp stamp{SyncHLC(0x10002), deviceB};
    EXPECT_EQ(dumpJson(stamp.toJson()),
              R"({"device":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","hlc":"0000000000010002"})");
    for (const char* text : {R"({"device":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","hlc":"0000000000010002"})",
                             R"({"device":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","hlc":"0000000000010002"})"}) {
        SCOPED_TRACE(text);
        auto read = SyncStamp::fromJson(parseJson(text).value(), "rotation");
        ASSERT_OK(read);
        EXPECT_EQ(*read, stamp);
    }
    // A missing member is reported under its own name, while a value that isn't an object is
    // reported under the name the caller passed in, "rotation".
    auto noDevice = SyncStamp::fromJson(parseJson(R"({"hlc":"0000000000010002"})").value(), "rotation");
    ASSERT_FALSE(noDevice.ok());
    expectDecodingError(noDevice.error(), DecodingError::Code::keyNotFound, "device");
    auto notObject = SyncStamp::fromJson(Json("0000000000010002"), "rotation");
    ASSERT_FALSE(notObject.ok());
    expectDecodingError(notObject.error(), DecodingError::Code::typeMismatch, "rotation");
}

TEST(SyncRegisterTest, RegisterJsonRoundTripsEveryValueKind)
{
    // The smallest 64-bit integer is written as a subtraction because 9223372036854775808 doesn't
    // fit the signed type before the minus applies. The empty list and the list holding an empty
    // string must also stay distinct.
    const SyncValue values[] = {
        SyncValue::null(),
        SyncValue::boolean(true),
        SyncValue::integer(-9223372036854775807 - 1),
        SyncValue::string("a/b \"quoted\" \\ \n\t\x01 é 日本"),
        SyncValue::strings({"x", "", "y/z"}),
        SyncValue::strings({}),
    };
    for (const SyncValue& value : values) {
        SCOPED_TRACE(value.encode());
        const SyncRegister reg = makeRegister(SyncEntity::field, cardID, "value", value, 0x1234, deviceB);
        const std::string text = reg.json();
        // The written value is its stored text, and the JSON library reads the
        // whole object back as it was meant.
        EXPECT_NE(text.find("\"v\":" + value.encode() + "}"), std::string::npos);
        const Json parsed = parseJson(text).value();
        // Holds only if the register writes its keys in the library's order and escapes strings
        // the same way.
        EXPECT_EQ(dumpJson(parsed), text);
        auto back = SyncRegister::decode(text);
        ASSERT_OK(back);
        EXPECT_EQ(*back, reg);
    }
    EXPECT_EQ(makeRegister(SyncEntity::card, cardID, "title", SyncValue::string("Bank"), 0x10002, deviceB).json(),
              R"({"d":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","e":"card","h":"0000000000010002",)"
              R"("i":"0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a","n":"title","v":"Bank"})");
}

TEST(SyncRegisterTest, RegisterReadingAcceptsUpperCaseDeviceAndIgnoresUnknownKeys)
{
    // Members come in reverse order, and the unknown "z" holds 1.5, a number that would be refused
    // under "v".
    auto read = SyncRegister::decode(
        R"({"v":[ "a","b" ],"x":{"deep":[1,{"y":null}]},"n":"tags","i":"id","h":"0000000000000009","e":"card",)"
        R"("d":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","z":1.5})");
    ASSERT_OK(read);
    EXPECT_EQ(*read, makeRegister(SyncEntity::card, "id", "tags", SyncValue::strings({"a", "b"}), 9, deviceB));

    // Whole numbers read as integers however they are written, as stored text does.
    auto whole = SyncRegister::decode(
        R"({"d":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","e":"card","h":"0000000000000009","i":"id","n":"n","v":2.0})");
    ASSERT_OK(whole);
    EXPECT_EQ(whole->value, SyncValue::integer(2));
}

TEST(SyncRegisterTest, RegisterReadingFailsWithTheDecodingError)
{
    // Fragments without braces or joining commas; each case adds those, so it can drop or replace
    // one member and leave the others valid.
    const std::string device = R"("d":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee")";
    const auto object = [&](std::string_view members) { return "{" + std::string(members) + "}"; };
    const std::string rest = R"("e":"card","h":"0000000000000009","i":"id","n":"title")";
    struct Case {
        std::string text;
        DecodingError::Code code;
        const char* key;
        const char* description;
    };
    // The integer case is one above the largest signed 64-bit value. The "[1]" case has no member
    // to blame, so its key is empty.
    const Case cases[] = {
        {object(rest + R"(,"v":1)"), DecodingError::Code::keyNotFound, "d", nullptr},
        {object(device + R"(,"h":"0000000000000009","i":"id","n":"title","v":1)"), DecodingError::Code::keyNotFound,
         "e", nullptr},
        {object(device + R"(,"e":"card","h":"0000000000000009","i":"id","n":"title")"),
         DecodingError::Code::keyNotFound, "v", nullptr},
        {object(R"("d":"not-a-uuid",)" + rest + R"(,"v":1)"), DecodingError::Code::dataCorrupted, "d", "not a UUID"},
        {object(device + R"(,"e":"folder","h":"0000000000000009","i":"id","n":"title","v":1)"),
         DecodingError::Code::dataCorrupted, "e", nullptr},
        {object(device + R"(,"e":"card","h":"000000000000000G","i":"id","n":"title","v":1)"),
         DecodingError::Code::dataCorrupted, "h", "not a 16-digit lowercase hex stamp"},
        {object(device + "," + rest + R"(,"v":1.5)"), DecodingError::Code::dataCorrupted, "v",
         "unsupported register value"},
        {object(device + "," + rest + R"(,"v":9223372036854775808)"), DecodingError::Code::dataCorrupted, "v",
         "unsupported register value"},
        {object(device + "," + rest + R"(,"v":{"a":1})"), DecodingError::Code::dataCorrupted, "v",
         "unsupported register value"},
        {object(device + "," + rest + R"(,"v":["a",1])"), DecodingError::Code::dataCorrupted, "v",
         "unsupported register value"},
        {object(device + "," + rest + R"(,"v":[["a"]])"), DecodingError::Code::dataCorrupted, "v",
         "unsupported register value"},
        {object(device + R"(,"e":"card","h":"0000000000000009","i":7,"n":"title","v":1)"),
         DecodingError::Code::typeMismatch, "i", nullptr},
        {object(device + "," + rest + R"(,"v":1,"n":"again")"), DecodingError::Code::dataCorrupted, "n",
         "duplicate key"},
        {"[1]", DecodingError::Code::typeMismatch, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = SyncRegister::decode(c.text);
        ASSERT_FALSE(read.ok());
        // A null description becomes "", because a string_view can't be made from a null pointer.
        expectDecodingError(read.error(), c.code, c.key, c.description ? c.description : "");
    }
    // Text that isn't one complete JSON document fails with JsonError instead of DecodingError;
    // that includes a valid register followed by a second object.
    const std::string whole = makeRegister(SyncEntity::card, "id", "n", SyncValue::null(), 1, deviceA).json();
    for (const std::string& broken : {std::string(), std::string("{"), std::string(R"({"d":)"), whole + " {}"}) {
        SCOPED_TRACE(broken);
        auto read = SyncRegister::decode(broken);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<JsonError>()) << read.error().description();
    }
}

TEST(SyncRegisterTest, HashesAgreeWithEquality)
{
    const SyncRegister a = makeRegister(SyncEntity::card, cardID, "title", SyncValue::string("x"), 1, deviceA);
    SyncRegister same = a;
    EXPECT_EQ(std::hash<SyncRegister>{}(a), std::hash<SyncRegister>{}(same));
    std::unordered_set<SyncRegister> set = {a, same};
    EXPECT_EQ(set.size(), 1u);
    // Changes only the device of the local copy; the set holds its own copies, so its stored
    // element keeps its hash and the insert adds a second one.
    same.stamp.device = deviceB;
    set.insert(same);
    EXPECT_EQ(set.size(), 2u);

    // Values of different kinds that look alike stay apart.
    std::unordered_set<SyncValue> values = {SyncValue::null(),     SyncValue::boolean(false), SyncValue::integer(0),
                                            SyncValue::string(""), SyncValue::strings({}),    SyncValue::strings({""}),
                                            SyncValue::integer(0)};
    // Seven values go in and six remain, since integer 0 is listed twice.
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(std::hash<SyncValue>{}(SyncValue::strings({"a", "b"})),
              std::hash<SyncValue>{}(SyncValue::strings({"a", "b"})));
}

} // namespace syncRegisterTest
