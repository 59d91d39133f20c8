/*
 * Pins the clock that orders sync changes: how it advances, how it is packed into one 64-bit
 * number, how it is written as text and JSON, and how far ahead of the wall clock it may be. The
 * high 48 bits hold milliseconds and the low 16 a counter, so comparing raw values compares time
 * first and counter second. Text and JSON share one strict spelling.
 */
#include "core/Sync/SyncHLC.h"

#include "core/Platform/DecodingError.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace syncHLCTest {

using namespace pelk;

TEST(SyncHLCTest, NextTakesTheLaterOfSuccessorAndWallClock)
{
    const auto at = [](std::int64_t ms, std::uint16_t counter) { return SyncHLC::fromMilliseconds(ms, counter); };
    struct Case {
        const char* name;
        SyncHLC previous;
        std::int64_t now;
        SyncHLC expected;
    };
    // The result is the greater of previous + 1 and now with counter 0. Adding 1 to the raw value
    // carries by itself: 1000 ms with counter 65535 becomes 1001 ms with counter 0. With previous
    // zero and now -5, the candidates are 1 and 0, so raw value 1 wins.
    const Case cases[] = {
        {"first tick", SyncHLC::zero, 1000, at(1000, 0)},
        {"same millisecond", at(1000, 7), 1000, at(1000, 8)},
        {"clock set back", at(1000, 7), 999, at(1000, 8)},
        {"clock moved on", at(1000, 7), 1001, at(1001, 0)},
        {"counter carries", at(1000, 65535), 1000, at(1001, 0)},
        {"negative now counts as 0", SyncHLC::zero, -5, SyncHLC(1)},
        {"negative now after a value", at(3, 4), std::numeric_limits<std::int64_t>::min(), at(3, 5)},
        // No value greater than all ones exists; wrapping to 0 would move the
        // clock back.
        {"all ones stays", SyncHLC(std::numeric_limits<std::uint64_t>::max()), 1000,
         SyncHLC(std::numeric_limits<std::uint64_t>::max())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncHLC next = SyncHLC::next(c.previous, c.now);
        EXPECT_EQ(next, c.expected);
        // Greater or equal, since the all-ones value stays where it is.
        EXPECT_GE(next, c.previous);
    }
}

TEST(SyncHLCTest, MillisecondsAndCounterMakeTheRawValue)
{
    // Negative milliseconds become 0, which leaves just the counter.
    EXPECT_EQ(SyncHLC::fromMilliseconds(-5, 3).rawValue(), 3u);
    const SyncHLC clock = SyncHLC::fromMilliseconds(1, 2);
    EXPECT_EQ(clock.rawValue(), 0x10002u);
    EXPECT_EQ(clock.milliseconds(), 1);
    EXPECT_EQ(clock.counter(), 2);
    // Only the low 48 bits of the milliseconds are kept.
    EXPECT_EQ(SyncHLC::fromMilliseconds((std::int64_t{1} << 48) + 9).milliseconds(), 9);
    // The fullest counter of one millisecond still sorts before the next millisecond.
    EXPECT_LT(SyncHLC::fromMilliseconds(1, 65535), SyncHLC::fromMilliseconds(2, 0));
}

TEST(SyncHLCTest, HexIsExactlySixteenLowerCaseDigits)
{
    EXPECT_EQ(SyncHLC::zero.hex(), "0000000000000000");
    EXPECT_EQ(SyncHLC::fromMilliseconds(1, 2).hex(), "0000000000010002");
    EXPECT_EQ(SyncHLC(0xfedcba9876543210u).hex(), "fedcba9876543210");

    EXPECT_EQ(SyncHLC::parseHex("0000000000000000"), SyncHLC::zero);
    EXPECT_EQ(SyncHLC::parseHex("ffffffffffffffff"), SyncHLC(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(SyncHLC::parseHex("0123456789abcdef"), SyncHLC(0x0123456789abcdefu));
    // Signs, a 0x prefix and leading blanks are what common number parsers would let pass. With a
    // single spelling per value, comparing the texts gives the same order as comparing the clocks.
    for (const char* refused :
         {"FFFFFFFFFFFFFFFF", "000000000001000A", "+000000000000001", "-000000000000001", "0x00000000000001",
          "000000000000000", "00000000000000000", " 000000000000001", "000000000000000g", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SyncHLC::parseHex(refused), std::nullopt);
    }
}

TEST(SyncHLCTest, JsonIsTheHexString)
{
    EXPECT_EQ(SyncHLC::fromMilliseconds(1, 2).toJson(), Json("0000000000010002"));
    auto read = SyncHLC::fromJson(Json("0000000000010002"), "h");
    ASSERT_OK(read);
    EXPECT_EQ(read->milliseconds(), 1);
    EXPECT_EQ(read->counter(), 2);

    auto refused = SyncHLC::fromJson(Json("00000000000G0002"), "h");
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(refused.error().is<DecodingError>(DecodingError::Code::dataCorrupted));
    EXPECT_EQ(refused.error().as<DecodingError>()->key, "h");
    EXPECT_EQ(refused.error().description(), "not a 16-digit lowercase hex stamp");

    // 65538 is 0x10002, the value read above from its hex string. As a JSON number it is still
    // refused, by type.
    auto number = SyncHLC::fromJson(Json(65538), "h");
    ASSERT_FALSE(number.ok());
    EXPECT_TRUE(number.error().is<DecodingError>(DecodingError::Code::typeMismatch));
}

TEST(SyncHLCTest, SkewLimitsBelongToTheMilderCase)
{
    const std::int64_t now = 1700000000000;
    // Counter 5 must not count toward the skew; otherwise the exact limits below would already
    // fall into the next class.
    const auto ahead = [&](std::int64_t ms) { return SyncClockSkew::of(SyncHLC::fromMilliseconds(now + ms, 5), now); };
    EXPECT_EQ(ahead(0), SyncClockSkew::fine);
    EXPECT_EQ(ahead(SyncClockSkew::warning), SyncClockSkew::fine);
    EXPECT_EQ(ahead(SyncClockSkew::warning + 1), SyncClockSkew::ahead);
    EXPECT_EQ(ahead(SyncClockSkew::refusal), SyncClockSkew::ahead);
    EXPECT_EQ(ahead(SyncClockSkew::refusal + 1), SyncClockSkew::refused);
    // A clock that lies behind is fine, here by a year; only running ahead is judged.
    EXPECT_EQ(ahead(-365LL * 86400000), SyncClockSkew::fine);
    // Five minutes, and below it 24 hours, in milliseconds.
    EXPECT_EQ(SyncClockSkew::warning, 300000);
    EXPECT_EQ(SyncClockSkew::refusal, 86400000);
    // A wall clock far before 1970 cannot overflow the difference.
    EXPECT_EQ(SyncClockSkew::of(SyncHLC::fromMilliseconds(5), std::numeric_limits<std::int64_t>::min()),
              SyncClockSkew::refused);
}

} // namespace syncHLCTest
