/*
 * Checks that text with broken UTF-8 comes out well formed, with valid text unchanged and an
 * absent optional still absent.
 */
#include "core/Portable/PortableText.h"

#include <gtest/gtest.h>

namespace portableTextTest {

using namespace pelk;

TEST(PortableTextTest, IllFormedSequencesBecomeOneReplacementEach)
{
    // U+FFFD in UTF-8. A valid but cut-off prefix such as E6 97 becomes one of these, while bytes
    // that cannot belong together, such as C0 AF, get one each.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"ASCII", "plain", "plain"},
        {"well-formed", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"lone lead at the end", "a\xC3", "a" + r},
        {"truncated three-byte",
         "\xE6\x97"
         "x",
         r + "x"},
        {"overlong", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"Latin-1 byte", "\xE9t\xE9", r + "t" + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortableText::wellFormed(c.in), c.out);
    }
    EXPECT_EQ(PortableText::optionalWellFormed(std::nullopt), std::nullopt);
}

} // namespace portableTextTest
