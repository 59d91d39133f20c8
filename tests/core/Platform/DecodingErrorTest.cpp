/*
 * Checks how JSON members are read into typed values and how failures are worded.
 * JsonMember::required and JsonMember::optional look a key up and hand its value to a reader such
 * as int64, uuid, base64 or boolean. A reader does not convert between JSON types, and its failure
 * comes back as a DecodingError. The exact descriptions are compared because callers show some of
 * them as they are.
 */
#include "core/Platform/DecodingError.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace decodingErrorTest {

using namespace pelk;

TEST(DecodingErrorTest, DescriptionsNameTheKeyOrAreTheDetail)
{
    EXPECT_EQ(Error(DecodingError::keyNotFound("lastSeq")).description(), "key not found: \"lastSeq\"");
    EXPECT_EQ(Error(DecodingError::typeMismatch("kind", "a string")).description(),
              "type mismatch at \"kind\": expected a string");
    // A corrupted value's description is its text alone, which callers show.
    EXPECT_EQ(Error(DecodingError::dataCorrupted("logDigests", "seq")).description(), "seq");
}

TEST(DecodingErrorTest, IntegersAreExactSixtyFourBitIntegers)
{
    // "over" is one more than the largest signed 64-bit value. "whole" and "exp" equal the
    // integers 2 and 1000 but are written as floating-point numbers, and that alone gets them
    // refused.
    const Json object = parseJson(R"({"max":9223372036854775807,"min":-9223372036854775808,"over":9223372036854775808,)"
                                  R"("whole":2.0,"exp":1e3,"text":"1","null":null})")
                            .value();
    EXPECT_EQ(JsonMember::required(object, "max", JsonMember::int64).valueOr(0), 9223372036854775807);
    // The smallest value is written as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal, and the minus sign would apply only after it.
    EXPECT_EQ(JsonMember::required(object, "min", JsonMember::int64).valueOr(0), -9223372036854775807 - 1);
    for (const char* key : {"over", "whole", "exp", "text"}) {
        SCOPED_TRACE(key);
        auto read = JsonMember::required(object, key, JsonMember::int64);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<DecodingError>(DecodingError::Code::typeMismatch));
        // The error names the member that failed, so a caller reading many keys can report which
        // one.
        EXPECT_EQ(read.error().as<DecodingError>()->key, key);
    }
    // Null counts as missing: required fails, optional gives nothing.
    EXPECT_TRUE(JsonMember::required(object, "null", JsonMember::int64)
                    .error()
                    .is<DecodingError>(DecodingError::Code::keyNotFound));
    // The result has two layers: the read succeeds, and the value inside it is nothing. A member
    // of the wrong type would be a failed read instead.
    auto absent = JsonMember::optional(object, "null", JsonMember::int64);
    ASSERT_OK(absent);
    EXPECT_EQ(*absent, std::nullopt);
    auto present = JsonMember::optional(object, "max", JsonMember::int64);
    ASSERT_OK(present);
    EXPECT_EQ(*present, 9223372036854775807);
}

TEST(DecodingErrorTest, TextReadersReportCorruptedValues)
{
    const Json object =
        parseJson(R"({"id":"6F1B0C3A-2D4E-4F60-9A7B-8C9D0E1F2A3B","bad":"6f1b0c3a","b64":"YWJj","junk":"Y"})").value();
    // The stored text is in upper case and lower() gives the other spelling, so the value does not
    // keep the case it was read in.
    EXPECT_EQ(JsonMember::required(object, "id", JsonMember::uuid).value().lower(),
              "6f1b0c3a-2d4e-4f60-9a7b-8c9d0e1f2a3b");
    EXPECT_EQ(JsonMember::required(object, "bad", JsonMember::uuid).error().description(), "not a UUID");
    EXPECT_EQ(JsonMember::required(object, "b64", JsonMember::base64).value(), toBytes("abc"));
    // One Base64 character carries 6 bits, too few for a byte.
    EXPECT_EQ(JsonMember::required(object, "junk", JsonMember::base64).error().description(), "not Base64");
}

TEST(DecodingErrorTest, BooleansAreJsonTrueAndFalseOnly)
{
    const Json object = parseJson(R"({"yes":true,"no":false,"one":1,"text":"true"})").value();
    EXPECT_TRUE(JsonMember::required(object, "yes", JsonMember::boolean).value());
    EXPECT_FALSE(JsonMember::required(object, "no", JsonMember::boolean).value());
    // Neither the number 1 nor the text "true" is taken as a Boolean.
    for (const char* key : {"one", "text"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(JsonMember::required(object, key, JsonMember::boolean).error().description(),
                  std::string("type mismatch at \"") + key + "\": expected a Boolean");
    }
}

} // namespace decodingErrorTest
