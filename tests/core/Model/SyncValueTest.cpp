/*
 * Checks the text form of a sync value, which is JSON narrowed to booleans, 64-bit integers,
 * strings, lists of strings and null. Values are encoded, compared with the expected text and
 * decoded back to an equal value. The other tests decode texts written by hand, to show which kind
 * is chosen and what is refused.
 */
#include "core/Model/SyncValue.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace syncValueTest {

using namespace pelk;

TEST(SyncValueTest, StoredTextOfEachKind)
{
    struct Case {
        SyncValue value;
        std::string text;
    };
    // Inner quotes are escaped, while the slash and the é are written as they are.
    const Case cases[] = {
        {SyncValue::boolean(true), "true"},
        {SyncValue::boolean(false), "false"},
        {SyncValue::integer(-42), "-42"},
        {SyncValue::integer(9223372036854775807), "9223372036854775807"},
        {SyncValue::string("a/b \"q\" é"), "\"a/b \\\"q\\\" é\""},
        {SyncValue::strings({"x", "y/z"}), "[\"x\",\"y/z\"]"},
        {SyncValue::strings({}), "[]"},
        {SyncValue::null(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.encode(), c.text);
        auto back = SyncValue::decode(c.text);
        ASSERT_OK(back);
        EXPECT_EQ(*back, c.value);
    }
}

TEST(SyncValueTest, DecodeTriesTheKindsInOrder)
{
    auto t = SyncValue::decode("true");
    ASSERT_OK(t);
    EXPECT_EQ(t->kind(), SyncValue::Kind::boolean);

    auto n = SyncValue::decode(" 7 ");
    ASSERT_OK(n);
    ASSERT_NE(n->asInt(), nullptr);
    EXPECT_EQ(*n->asInt(), 7);

    auto min = SyncValue::decode("-9223372036854775808");
    ASSERT_OK(min);
    EXPECT_EQ(*min->asInt(), std::numeric_limits<std::int64_t>::min());

    // A number counts as an integer by its value, not its spelling: 2.0 is whole and gives 2,
    // whereas 1.5 is refused below.
    auto whole = SyncValue::decode("2.0");
    ASSERT_OK(whole);
    EXPECT_EQ(*whole->asInt(), 2);

    // The quotes make this a string, so it must not be taken for the boolean.
    auto s = SyncValue::decode("\"true\"");
    ASSERT_OK(s);
    EXPECT_EQ(s->kind(), SyncValue::Kind::string);
    EXPECT_EQ(s->asBool(), nullptr);
}

TEST(SyncValueTest, TextThatIsNoRegisterValueFails)
{
    // The two long numbers lie one past either end of the 64-bit range. [1] and ["a", null] are
    // valid JSON but not lists made up of strings, and 1e400 is too large even for a double.
    for (const char* text : {"", "1.5", "9223372036854775808", "-9223372036854775809", "{}", "[1]", "[\"a\", null]",
                             "tru", "\"unterminated", "true false", "1e400"}) {
        SCOPED_TRACE(text);
        auto r = SyncValue::decode(text);
        EXPECT_FALSE(r.ok());
    }
}

} // namespace syncValueTest
