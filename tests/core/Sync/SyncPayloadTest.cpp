/*
 * Pins down the JSON text of a sync payload, which holds registers and, optionally, cursors and a
 * backup time. On the writing side keys come sorted, absent fields are left out and chunked output
 * equals the whole text. On the reading side unknown members and null optional ones are passed
 * over, while missing, mistyped or repeated members are refused with an error that names the key.
 * Text that is not well-formed JSON fails with a different error type.
 */
#include "core/Sync/SyncPayload.h"

#include "core/Platform/DecodingError.h"
#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace syncPayloadTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The register of sample() as text, so the two must change together. The clock 1 appears under "h"
// as sixteen hex digits, and the slash in "a/b" is not escaped.
const std::string registerText = R"({"d":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","e":"vault","h":"0000000000000001",)"
                                 R"("i":"vault","n":"cardOrder","v":["a/b"]})";

SyncPayload sample()
{
    SyncPayload payload;
    payload.registers = {
        makeRegister(SyncEntity::vault, "vault", "cardOrder", SyncValue::strings({"a/b"}), 1, deviceB)};
    return payload;
}

} // namespace

TEST(SyncPayloadTest, WritesSortedKeysAndLeavesAbsentFieldsOut)
{
    SyncPayload payload = sample();
    EXPECT_EQ(payload.json(), R"({"registers":[)" + registerText + "]}");
    // Entered with B before A; the map sorts by key, so A's cursor comes first in the text below.
    payload.cursors = std::map<std::string, std::int64_t>{{deviceB.lower(), 7}, {deviceA.lower(), -1}};
    payload.backupCreated = 1700000000000;
    EXPECT_EQ(payload.json(), R"({"backupCreated":1700000000000,"cursors":{")" + deviceA.lower() + R"(":-1,")"
                                  + deviceB.lower() + R"(":7},"registers":[)" + registerText + "]}");
    // The JSON library reads the same document.
    EXPECT_EQ(dumpJson(parseJson(payload.json()).value()), payload.json());
    // An empty register list is still written, because the reader refuses a payload without that
    // member.
    EXPECT_EQ(SyncPayload{}.json(), R"({"registers":[]})");
}

TEST(SyncPayloadTest, ChunksMakeTheSameText)
{
    SyncPayload payload;
    // Values run from 0 to 49 characters, so chunk borders fall at varying places inside the
    // registers. The whole text is far beyond 100,000 bytes, which makes more than ten chunks a
    // loose bound for a size of 4096.
    for (int i = 0; i < 2000; ++i)
        payload.registers.push_back(makeRegister(SyncEntity::field, std::to_string(i), "value",
                                                 SyncValue::string(std::string(static_cast<std::size_t>(i % 50), 'x')),
                                                 static_cast<std::uint64_t>(i), deviceA));
    std::string joined;
    int chunks = 0;
    ASSERT_OK(payload.write(
        [&](std::string_view chunk) {
            // The chunk is a view, so its text is copied at once.
            joined += chunk;
            ++chunks;
            return success();
        },
        4096));
    EXPECT_GT(chunks, 10);
    EXPECT_EQ(joined, payload.json());
    auto back = SyncPayload::decode(joined);
    ASSERT_OK(back);
    EXPECT_EQ(*back, payload);
}

TEST(SyncPayloadTest, ReadsOptionalNullAndUnknownMembers)
{
    struct Case {
        const char* name;
        std::string text;
        SyncPayload expected;
    };
    SyncPayload withCursors = sample();
    // The largest signed 64-bit number. Read by way of a double it would be rounded up to
    // 9223372036854775808 and no longer fit.
    withCursors.cursors = std::map<std::string, std::int64_t>{{"x", 9223372036854775807}};
    SyncPayload withBackup;
    withBackup.backupCreated = -3;
    // Unknown members stand before and after the registers and hold nested arrays and objects, so
    // the reader has to skip whole values to find its way back.
    const Case cases[] = {
        {"nulls are absent", R"({"cursors":null,"backupCreated":null,"registers":[)" + registerText + "]}", sample()},
        {"unknown members are passed over",
         R"({"future":{"a":[1,{"b":[]}],"c":"d"},"registers":[)" + registerText + R"(],"more":[[],{}],"x":1e5})",
         sample()},
        {"largest cursor", R"({"registers":[)" + registerText + R"(],"cursors":{"x":9223372036854775807}})",
         withCursors},
        {"restore file", R"({"backupCreated":-3,"registers":[]})", withBackup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = SyncPayload::decode(c.text);
        ASSERT_OK(read);
        EXPECT_EQ(*read, c.expected);
    }
}

TEST(SyncPayloadTest, RefusesWhatOurWritersNeverWrite)
{
    struct Case {
        const char* name;
        std::string text;
        DecodingError::Code code;
        const char* key;
    };
    // The key named is the innermost one, "x" for a bad cursor entry and not "cursors", and it is
    // empty when the top level itself is wrong. Null is refused for registers although it is
    // accepted for the optional members. A cursor of 1.0 is refused in spite of its whole value,
    // and 9223372036854775808 is one too many for 64 bits. The last case has a good register
    // first, so the error must come from the second, which lacks "i".
    const Case cases[] = {
        {"no registers", R"({"cursors":{}})", DecodingError::Code::keyNotFound, "registers"},
        {"registers null", R"({"registers":null})", DecodingError::Code::typeMismatch, "registers"},
        {"registers an object", R"({"registers":{}})", DecodingError::Code::typeMismatch, "registers"},
        {"a register that is no object", R"({"registers":[1]})", DecodingError::Code::typeMismatch, "registers"},
        {"registers twice", R"({"registers":[],"registers":[]})", DecodingError::Code::dataCorrupted, "registers"},
        {"cursor with a fraction", R"({"registers":[],"cursors":{"x":1.0}})", DecodingError::Code::typeMismatch, "x"},
        {"cursor beyond 64 bits", R"({"registers":[],"cursors":{"x":9223372036854775808}})",
         DecodingError::Code::typeMismatch, "x"},
        {"cursor twice", R"({"registers":[],"cursors":{"x":1,"x":2}})", DecodingError::Code::dataCorrupted, "x"},
        {"backup time as text", R"({"registers":[],"backupCreated":"1"})", DecodingError::Code::typeMismatch,
         "backupCreated"},
        {"top level array", R"([])", DecodingError::Code::typeMismatch, ""},
        {"a broken register", R"({"registers":[)" + registerText + R"(,{"e":"card"}]})",
         DecodingError::Code::keyNotFound, "i"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = SyncPayload::decode(c.text);
        ASSERT_FALSE(read.ok());
        const auto* error = read.error().as<DecodingError>();
        // Checked before the fields are read, and with the description printed, so an error of
        // another type is shown instead of crashing the test.
        ASSERT_NE(error, nullptr) << read.error().description();
        EXPECT_EQ(error->code, c.code) << read.error().description();
        EXPECT_EQ(error->key, c.key);
    }
    // Empty text, a document cut off, text after the end and a stray byte that is not UTF-8: each
    // fails as JSON, before the meaning of any member matters.
    for (const char* broken : {"", R"({"registers":[)", R"({"registers":[]} x)", "{\"registers\":[]}\xff"}) {
        SCOPED_TRACE(broken);
        auto read = SyncPayload::decode(broken);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<JsonError>()) << read.error().description();
    }
}

} // namespace syncPayloadTest
