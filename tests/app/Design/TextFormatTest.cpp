/*
 * Checks the two halves of the text formatting code: formatText, which puts arguments into a
 * format string, and textArgument, which turns a value into the QString such an argument is. The
 * first test is a table run through one loop, with format, arguments and expected text side by
 * side. The second calls textArgument once per kind of value.
 */
#include "app/Design/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace textFormatTest {

using namespace pelk;

TEST(TextFormatTest, FillsPlaceholders)
{
    // Nine digits still count as a position, so [%999999999$@] asks for an argument that is not
    // there and gives []. With ten digits the text is no placeholder and comes back unchanged.
    const struct {
        const char* format;
        std::vector<QString> arguments;
        const char* expected;
    } cases[] = {
        {"plain", {}, "plain"},
        {"", {"a"}, ""},
        {"%@ and %@", {"a", "b"}, "a and b"},
        {"%2$@ before %1$@", {"a", "b"}, "b before a"},
        {"%1$@, %1$@ again", {"a"}, "a, a again"},
        {"%lld of %@", {"5", "x"}, "5 of x"},
        {"%2$@ holds %1$lld", {"5", "x"}, "x holds 5"},
        // Positional placeholders leave the order of the others alone.
        {"%@ %2$@ %@", {"a", "b"}, "a b b"},
        {"100%% sure", {}, "100% sure"},
        {"%%@ stays", {"a"}, "%@ stays"},
        {"\u300C%@\u300D", {"\u540D\u524D"}, "\u300C\u540D\u524D\u300D"},
        // Arguments the text asks for but was not given read as empty.
        {"%@|%@|%@", {"a"}, "a||"},
        {"%3$@|%1$@", {"a"}, "|a"},
        {"%lld", {}, ""},
        {"[%999999999$@]", {"a"}, "[]"},
        // Anything else stays as written and takes no argument.
        {"%d %s %x then %@", {"a"}, "%d %s %x then a"},
        {"%0$@ %1$x %1$ %$@", {"a"}, "%0$@ %1$x %1$ %$@"},
        {"%1234567890$@", {"a"}, "%1234567890$@"},
        {"%ll %l", {"a"}, "%ll %l"},
        {"ends with %", {}, "ends with %"},
        {"%", {"a"}, "%"},
    };
    for (const auto& c : cases) {
        // Names the format in a failure, since all rows share one EXPECT_EQ.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected));
    }
}

TEST(TextFormatTest, ArgumentsOfEveryKindBecomeText)
{
    EXPECT_EQ(textArgument(QStringLiteral("text")), "text");
    // The two bytes C3 A9 must be read as UTF-8 and become the single letter é.
    EXPECT_EQ(textArgument("caf\xC3\xA9"), QString::fromUtf8("café"));
    EXPECT_EQ(textArgument(std::string("std")), "std");
    EXPECT_EQ(textArgument(std::string_view("view")), "view");
    EXPECT_EQ(textArgument(-42), "-42");
    EXPECT_EQ(textArgument(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    // This value does not fit a signed 64-bit integer, so a conversion through one would print -1.
    EXPECT_EQ(textArgument(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(textArgument(std::size_t(10)), "10");
    // Floating point: the shortest text that reads back as the same value.
    EXPECT_EQ(textArgument(0.1), "0.1");
    EXPECT_EQ(textArgument(1.5f), "1.5");
    EXPECT_EQ(textArgument(30.0), "30");
    EXPECT_EQ(textArgument(1.0 / 3.0), "0.3333333333333333");
}

} // namespace textFormatTest
