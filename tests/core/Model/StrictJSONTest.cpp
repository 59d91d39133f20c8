/*
 * Runs texts through the strict JSON reader and compares the outcome with an expected error code
 * and detail. The helper sends every input both to the call that builds a tree and to the one that
 * just checks, and demands the same answer from the two. Faults in the text are reported as
 * invalid, while exceeded bounds on size, nesting, value count or string length are reported as
 * limit. The bounds are probed at the last accepted and the first refused amount, under a size
 * limit large enough not to interfere.
 */
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StrictJSON.h"
#include "tests/doubles/TestSupport.h"

#include <optional>

namespace strictJSONTest {

using namespace pelk;

namespace {

constexpr std::int64_t oneMiB = 1048576;

// Empty `detail` means the input must pass.
struct Case {
    const char* name;
    std::string input;
    // An empty code is what the helper takes as a pass; the detail is compared when a code is
    // present.
    std::optional<PortableError::Code> code;
    std::string detail;
};

void expectOutcome(const Case& c, std::int64_t limit = oneMiB)
{
    SCOPED_TRACE(c.name);
    auto result = StrictJSON::object(asBytes(c.input), limit);
    // The check without the tree answers the same.
    const Status checked = StrictJSON::check(asBytes(c.input), limit, StrictJSON::maximumValues);
    if (!c.code) {
        // The streamed text is evaluated only when the expectation fails, so error() is not called
        // on a successful result.
        EXPECT_TRUE(result.ok()) << result.error().description();
        EXPECT_TRUE(checked.ok()) << checked.error().description();
        return;
    }
    // A failed assertion leaves this helper before error() is read below, but not the calling
    // test, so the remaining rows still run.
    ASSERT_FALSE(result.ok());
    ASSERT_FALSE(checked.ok());
    for (const Error* failure : {&result.error(), &checked.error()}) {
        const auto* error = failure->as<PortableError>();
        ASSERT_NE(error, nullptr) << failure->description();
        EXPECT_EQ(error->code, *c.code);
        EXPECT_EQ(error->detail, c.detail);
    }
}

constexpr auto invalid = PortableError::Code::invalid;
constexpr auto limit = PortableError::Code::limit;

std::string nested(int arrays)
{
    return std::string(static_cast<std::size_t>(arrays), '[') + std::string(static_cast<std::size_t>(arrays), ']');
}

} // namespace

// The detail names what the scanner wanted at the point where it gave up. After the comma in [1,]
// it wants a value and reports a scalar, while after the comma in {"a":1,} it wants a key and
// reports a string. Running out of input where a value is due is reported as incomplete instead,
// as with {"a": and nothing after it.
TEST(StrictJSONTest, AcceptsAndRefusesByTheGrammarRules)
{
    const Case cases[] = {
        {"empty object", "{}", {}, ""},
        {"empty array with space", "[ \t\r\n ]", {}, ""},
        {"empty object with space", "{  }", {}, ""},
        {"object then line feed", "{\"a\":1}\n", {}, ""},
        {"scalars the scanner passes", "[1.5,-0,2e10,null,true,false,\"x\"]", {}, ""},
        {"same key in nested object", "{\"a\":{\"a\":1}}", {}, ""},
        {"escaped string", "[\"tab\\t quote\\\" \\u00e9 \\ud83d\\ude00\"]", {}, ""},
        {"non-ASCII string", "[\"caf\xC3\xA9\"]", {}, ""},
        {"empty input", "", invalid, "incomplete JSON"},
        {"only spaces", "    ", invalid, "incomplete JSON"},
        {"cut after colon", "{\"a\":", invalid, "incomplete JSON"},
        {"trailing letter", "{}x", invalid, "JSON trailing data"},
        {"second object", "{} {}", invalid, "JSON trailing data"},
        {"form feed after", "{}\f", invalid, "JSON trailing data"},
        {"byte-order mark before", "\xEF\xBB\xBF{}", invalid, "JSON scalar"},
        {"duplicate key", "{\"a\":1,\"a\":2}", invalid, "duplicate JSON key"},
        {"duplicate through escape", "{\"ab\":1,\"a\\u0062\":2}", invalid, "duplicate JSON key"},
        {"duplicate canonically equivalent", "{\"\xC3\xA9\":1,\"e\xCC\x81\":2}", invalid, "duplicate JSON key"},
        {"escaped spelling first", "{\"a\\u0062\":1,\"ab\":2}", invalid, "duplicate JSON key"},
        {"same key in sibling objects", "[{\"a\":1},{\"a\":1}]", {}, ""},
        {"same key in an inner and its outer object", "{\"a\":{\"x\":1,\"a\":2},\"x\":{}}", {}, ""},
        // A duplicate fails the text even when what follows it fails too.
        {"duplicate then cut short", "{\"a\":1,\"a\":2", invalid, "duplicate JSON key"},
        {"duplicate then a bad scalar", "{\"a\":1,\"a\":x}", invalid, "duplicate JSON key"},
        {"duplicate then an inner object's fault", "{\"a\":1,\"a\":{\"b\":tru}}", invalid, "duplicate JSON key"},
        {"duplicate of the outer object after an inner one", "{\"a\":{\"x\":1,\"y\":2},\"b\":1,\"a\":2}", invalid,
         "duplicate JSON key"},
        {"duplicate inside an inner object, outer cut short", "{\"o\":{\"k\":1,\"k\":2},\"p\":", invalid,
         "duplicate JSON key"},
        {"comma before bracket", "[1,]", invalid, "JSON scalar"},
        {"comma before brace", "{\"a\":1,}", invalid, "JSON string"},
        {"elements without comma", "[1 2]", invalid, "JSON array comma"},
        {"array cut short", "[1", invalid, "JSON array comma"},
        {"key without colon", "{\"a\" 1}", invalid, "JSON colon"},
        {"members without comma", "{\"a\":1 \"b\":2}", invalid, "JSON comma"},
        {"key then closing brace", "{\"a\":}", invalid, "JSON scalar"},
        {"unquoted key", "{a:1}", invalid, "JSON string"},
        {"literal cut short", "[tru]", invalid, "JSON scalar"},
        {"null cut short", "[nul]", invalid, "JSON scalar"},
        {"number then letter", "[12a]", invalid, "JSON scalar"},
        {"numbers joined by colon", "[1:2]", invalid, "JSON scalar"},
        {"leading zero", "[01]", invalid, "JSON scalar"},
        {"backslash at the very end", "[\"abc\\\"", invalid, "unterminated JSON string"},
        {"no closing quote", "{\"a", invalid, "unterminated JSON string"},
        {"unknown escape", "[\"\\q\"]", invalid, "JSON string escape"},
        {"raw control byte", "[\"a\x01\"]", invalid, "JSON string escape"},
        {"invalid UTF-8", "[\"\xC3\"]", invalid, "JSON string escape"},
        {"lone surrogate", "[\"\\ud800\"]", invalid, "JSON string escape"},
        {"top-level string", "\"text\"", invalid, "malformed JSON"},
        {"top-level number", " 42 ", invalid, "malformed JSON"},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(StrictJSONTest, SizeLimitIsCheckedBeforeScanning)
{
    // The text is 10 bytes long and passes with a limit of 10, so the limit is inclusive.
    const std::string text = "{\"k\":\"vv\"}";
    expectOutcome({"exactly the limit", text, {}, ""}, static_cast<std::int64_t>(text.size()));
    // One byte over fails on size alone, even though the text is broken too.
    expectOutcome({"one over", "{\"k\":\"v", limit, "JSON or entry index size"}, 6);
}

TEST(StrictJSONTest, NestingAndValueCountAreBounded)
{
    // With the depth bound at 32, 33 arrays pass and 34 fail, which fits a count that starts at 0
    // for the outermost one.
    expectOutcome({"33 arrays", nested(33), {}, ""});
    expectOutcome({"34 arrays", nested(34), limit, "JSON nesting or value count"});
    // Scanning reaches the repeated key before the 40 arrays behind it, so the earlier fault is
    // the one reported.
    expectOutcome(
        {"a duplicate before nesting too deep", "{\"a\":1,\"a\":" + nested(40) + "}", invalid, "duplicate JSON key"});
    // Hostile depth far beyond the limit fails fast without deep recursion.
    expectOutcome({"a million brackets", std::string(1000000, '['), limit, "JSON nesting or value count"}, 2 * oneMiB);
    // The object counterpart of the bracket case: 100,000 openings of 5 bytes make 500,000 bytes,
    // well inside the size limit, so nesting has to be what stops it.
    expectOutcome({"deep objects",
                   [] {
                       std::string s;
                       for (int i = 0; i < 100000; ++i)
                           s += "{\"a\":";
                       return s;
                   }(),
                   limit, "JSON nesting or value count"},
                  2 * oneMiB);

    auto numbers = [](int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i)
            s += i ? ",0" : "0";
        return s + "]";
    };
    // The array counts as a value too: 999,999 numbers make 1,000,000 values and pass, and one
    // more number goes over. The larger text is 2,000,001 bytes, so the 4 MiB size limit plays no
    // part.
    expectOutcome({"999,999 numbers", numbers(999999), {}, ""}, 4 * oneMiB);
    expectOutcome({"1,000,000 numbers", numbers(1000000), limit, "JSON nesting or value count"}, 4 * oneMiB);
}

TEST(StrictJSONTest, StringTokensAreBoundedAsWritten)
{
    // The token counts both quotes.
    const std::string fits = "[\"" + std::string(oneMiB - 2, 'x') + "\"]";
    // The two quotes and 1,048,574 letters add up to exactly 1,048,576 bytes, the longest token
    // accepted.
    expectOutcome({"1 MiB token", fits, {}, ""}, 2 * oneMiB);
    const std::string over = "[\"" + std::string(oneMiB - 1, 'x') + "\"]";
    expectOutcome({"1 MiB + 1 token", over, limit, "JSON string larger than 1 MiB"}, 2 * oneMiB);
    // Escapes that decode shorter do not help.
    std::string escaped = "[\"";
    // Every turn adds a backslash and an n, two bytes that decode to one. The loop ends after
    // 524,288 escapes, so the decoded text is about half the limit while the token as written is 2
    // bytes over it.
    while (escaped.size() <= oneMiB)
        escaped += "\\n";
    escaped += "\"]";
    expectOutcome({"escaped over", escaped, limit, "JSON string larger than 1 MiB"}, 2 * oneMiB);
    // A key is a string token too.
    const std::string key = "{\"" + std::string(oneMiB, 'k') + "\":1}";
    expectOutcome({"huge key", key, limit, "JSON string larger than 1 MiB"}, 2 * oneMiB);
}

TEST(StrictJSONTest, ReturnsTheParsedTree)
{
    auto value = StrictJSON::object(asBytes("{\"name\":\"caf\\u00e9\",\"list\":[1,2.5,null],\"n\":{}}"), oneMiB);
    ASSERT_OK(value);
    ASSERT_TRUE(value->is_object());
    // The tree holds decoded text: the escape in the input has become the two UTF-8 bytes of é.
    EXPECT_EQ((*value)["name"], "caf\xC3\xA9");
    EXPECT_EQ((*value)["list"].size(), 3u);
    EXPECT_TRUE((*value)["n"].is_object());

    auto array = StrictJSON::object(asBytes("[{\"a\":1}]"), oneMiB);
    ASSERT_OK(array);
    // Despite the method's name, a root array is accepted and comes back as an array.
    EXPECT_TRUE(array->is_array());
}

TEST(StrictJSONTest, LimitsMatchThePortableBounds)
{
    // Written as plain numbers so that a change to a constant fails here. In binary units the byte
    // bounds are 4 GiB per attachment, 64 MiB of JSON, 8 MiB of index, 256 GiB in total and 1 MiB
    // per string.
    EXPECT_EQ(PortableLimits::attachmentBytes, 4294967296);
    EXPECT_EQ(PortableLimits::jsonBytes, 67108864);
    EXPECT_EQ(PortableLimits::indexBytes, 8388608);
    EXPECT_EQ(PortableLimits::records, 20000);
    EXPECT_EQ(PortableLimits::totalBytes, 274877906944);
    EXPECT_EQ(PortableLimits::stringBytes, 1048576);
    EXPECT_EQ(PortableLimits::depth, 32);
}

} // namespace strictJSONTest
